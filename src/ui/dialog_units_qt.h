#pragma once
// Dialog units: a dialog laid out in them keeps its proportions with any font. One
// horizontal unit is a quarter of the font's average character width, one vertical unit an
// eighth of its height, the average width measured over the 52 Latin letters.

#include <QFontMetrics>
#include <QSize>

namespace tessary {

QSize dialogUnitsToPixels(const QFontMetrics& metrics, int horizontalUnits, int verticalUnits);

}  // namespace tessary
