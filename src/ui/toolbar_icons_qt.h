#pragma once
// Pictures of the toolbar buttons: the style's own where it has one, small drawn ones
// otherwise, so the toolbar looks the same with or without an icon theme.

#include <QIcon>

class QStyle;

namespace tessary {

QIcon toolbarIcon(unsigned commandId, QStyle* style);
// The application's icon: a cube of refined faces, as the desktop shows the program.
QIcon applicationIcon();

}  // namespace tessary
