/*
 * Groups a count's digits by the default locale, clearing the option that would omit the
 * separators, and leaves the C locale to groupedCount.
 */
#include "ui/readable_number.h"

#include <QLocale>

#include "document/mesh_status_text.h"

namespace tessary {

std::string readableCount(long long n) {
    QLocale locale;
    if (locale.language() == QLocale::C) {
        return groupedCount(n);
    }
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(n).toStdString();
}

}  // namespace tessary
