#pragma once
// Where the main window sits between runs: its size and position when not maximised, and
// whether it was maximised, kept in the settings' section "Window" beside the colours.
// Restored at start, fitted to the screens there are then (a screen may have gone).

#include <QList>
#include <QRect>
#include <optional>

class QWidget;

namespace tessary {

struct WindowPlacement {
    QRect normalGeometry;  // the window's own area, without the frame the desktop draws
    bool maximized = false;
};

// `wanted` moved and, if need be, shrunk onto one screen: the one whose available area it
// overlaps most, or the first (the primary) when it overlaps none. Empty areas are ignored;
// with none left, `wanted` comes back as it is.
QRect fitToScreens(const QRect& wanted, const QList<QRect>& availableAreas);

// The settings' placement, or nothing when none was written or it is unusable.
std::optional<WindowPlacement> readWindowPlacement();
void writeWindowPlacement(const WindowPlacement& placement);

WindowPlacement placementOf(const QWidget& window);
// Gives a window that is not shown yet the remembered placement, fitted to today's screens;
// when none is remembered, only shrinks it to the primary screen.
void restoreWindowPlacement(QWidget& window);

}  // namespace tessary
