#include "ui/dialog_units_qt.h"

#include <QString>

namespace tessary {

QSize dialogUnitsToPixels(const QFontMetrics& metrics, int horizontalUnits, int verticalUnits) {
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average rounded to the nearest pixel, as dialog templates have always measured it.
    const int averageWidth = (letters / 26 + 1) / 2;
    const int height = metrics.height();
    return {(horizontalUnits * averageWidth + 2) / 4, (verticalUnits * height + 4) / 8};
}

}  // namespace tessary
