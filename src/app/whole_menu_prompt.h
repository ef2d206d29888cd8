#pragma once
// A menu item's status-bar prompt can be longer than the whole status bar: the reason a greyed
// command gives names the problems and the commands that show and mend them. Such a prompt is
// also shown whole, wrapped, in a tooltip beside the item while the pointer or the keyboard
// rests on it.
#include <functional>

class QMenu;
class QStatusBar;

// `room` gives the width in pixels the status bar has for a message once every pane that gives
// way to a long message has done so.
void showWholePromptsOf(QMenu* menu, const QStatusBar* bar, std::function<int()> room);
