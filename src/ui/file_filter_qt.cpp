/*
 * Splits the classic filter at its bars into pairs of name and patterns, then rebuilds each pair
 * as one bracketed Qt entry.
 */
#include "ui/file_filter_qt.h"

#include <QStringList>

namespace tessary {

namespace {

QString patternsOf(const QString& field) {
    QStringList patterns;
    for (const QString& raw : field.split(';', Qt::SkipEmptyParts)) {
        const QString p = raw.trimmed();
        if (p == "*.*" || p == "*") {
            patterns << "*";
            continue;
        }
        // "*.Jpg" gives "*.jpg *.JPG *.Jpg"; for "*.bmp" the third variant equals the first and is
        // dropped.
        for (const QString& variant : {p.toLower(), p.toUpper(), p}) {
            if (!patterns.contains(variant)) {
                patterns << variant;
            }
        }
    }
    return patterns.join(' ');
}

// "Windows Bitmaps (*.bmp)" -> "Windows Bitmaps": Qt reads the patterns from the brackets.
QString bareName(const QString& name) {
    const int open = name.lastIndexOf('(');
    // A name without a bracket, or starting with its last one, is kept whole.
    return (open > 0 ? name.left(open) : name).trimmed();
}

}  // namespace

QString qtFileFilter(const std::string& classicFilter) {
    const QStringList fields = QString::fromStdString(classicFilter).split('|');
    QStringList filters;
    // The i + 1 bound keeps the pattern lookup in range, so a last name without patterns is
    // dropped.
    for (int i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].isEmpty()) {
            break;  // the closing "||"
        }
        filters << bareName(fields[i]) + " (" + patternsOf(fields[i + 1]) + ")";
    }
    return filters.join(";;");
}

}  // namespace tessary
