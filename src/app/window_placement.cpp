/*
 * Carries a window's rectangle and maximised flag from one run to the next through QSettings. On
 * the way out, placementOf takes them from the window and writeWindowPlacement stores them; on the
 * way in, restoreWindowPlacement reads them back, fits the rectangle to the screens present and
 * applies it. The stored group is the only link between the two directions, so reader and writer
 * must agree on its keys.
 */
#include "app/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "ui/profile_qt.h"

namespace tessary {

namespace {

constexpr const char* kWindowGroup = "Window";

// Shared area in square pixels, 0 when the rectangles do not meet. The width is widened before the
// multiplication, as two sides near the coordinate limit would overflow an int.
long long overlap(const QRect& a, const QRect& b) {
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : static_cast<long long>(common.width()) * common.height();
}

// Far beyond any screen: a value past it was not written by us.
constexpr int kCoordinateLimit = 1 << 20;

}  // namespace

QRect fitToScreens(const QRect& wanted, const QList<QRect>& availableAreas) {
    const QRect* best = nullptr;
    long long bestOverlap = -1;
    for (const QRect& area : availableAreas) {
        if (area.isEmpty()) {
            continue;
        }
        const long long o = overlap(wanted, area);
        // Strictly greater, so the earlier area wins a tie. When the window touches no screen
        // every overlap is 0 and the first non-empty area stays chosen, which is why the order of
        // the list matters.
        if (best == nullptr || o > bestOverlap) {
            best = &area;
            bestOverlap = o;
        }
    }
    if (best == nullptr) {
        return wanted;
    }
    const QRect& area = *best;
    QRect fitted(wanted.topLeft(),
                 QSize(std::min(wanted.width(), area.width()), std::min(wanted.height(), area.height())));
    // QRect::right() is left + width - 1, hence the + 1. On an area from 0 to 1919 a window 800
    // wide may start at 1120 at most, so a wanted left of 1500 becomes 1120. The size was cut to
    // the area first, which keeps the upper bound from falling below the lower one, as std::clamp
    // requires.
    fitted.moveLeft(std::clamp(fitted.left(), area.left(), area.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), area.top(), area.bottom() - fitted.height() + 1));
    return fitted;
}

std::optional<WindowPlacement> readWindowPlacement() {
    QSettings settings(kProfileOrganization, kProfileApplication);
    settings.beginGroup(kWindowGroup);
    bool ok[4] = {};
    const int left = settings.value(QStringLiteral("Left")).toInt(&ok[0]);
    const int top = settings.value(QStringLiteral("Top")).toInt(&ok[1]);
    const int width = settings.value(QStringLiteral("Width")).toInt(&ok[2]);
    const int height = settings.value(QStringLiteral("Height")).toInt(&ok[3]);
    if (!(ok[0] && ok[1] && ok[2] && ok[3]) || width <= 0 || height <= 0 || width > kCoordinateLimit ||
        height > kCoordinateLimit || std::abs(left) > kCoordinateLimit || std::abs(top) > kCoordinateLimit) {
        return std::nullopt;
    }
    WindowPlacement placement;
    placement.normalGeometry = QRect(left, top, width, height);
    // Unlike the four numbers, a missing flag does not void the placement; it counts as not
    // maximised.
    placement.maximized = settings.value(QStringLiteral("Maximized"), false).toBool();
    return placement;
}

void writeWindowPlacement(const WindowPlacement& placement) {
    QSettings settings(kProfileOrganization, kProfileApplication);
    settings.beginGroup(kWindowGroup);
    settings.setValue(QStringLiteral("Left"), placement.normalGeometry.left());
    settings.setValue(QStringLiteral("Top"), placement.normalGeometry.top());
    settings.setValue(QStringLiteral("Width"), placement.normalGeometry.width());
    settings.setValue(QStringLiteral("Height"), placement.normalGeometry.height());
    settings.setValue(QStringLiteral("Maximized"), placement.maximized);
}

WindowPlacement placementOf(const QWidget& window) {
    WindowPlacement placement;
    placement.maximized = window.isMaximized();
    // A maximised window remembers the size it goes back to, not the screen's.
    placement.normalGeometry = placement.maximized ? window.normalGeometry() : window.geometry();
    // An empty rectangle would be refused by readWindowPlacement at the next start, so the current
    // geometry stands in for it.
    if (placement.normalGeometry.isEmpty()) {
        placement.normalGeometry = window.geometry();
    }
    return placement;
}

void restoreWindowPlacement(QWidget& window) {
    const auto placement = readWindowPlacement();
    // The primary screen first: a window that is on no screen any more goes there.
    QList<QRect> areas;
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr) {
        areas << primary->availableGeometry();
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            areas << screen->availableGeometry();
        }
    }
    if (!placement) {
        // The start-up size, no larger than the screen; the desktop chooses the place.
        if (!areas.isEmpty()) {
            window.resize(window.size().boundedTo(areas.first().size()));
        }
        return;
    }
    window.setGeometry(fitToScreens(placement->normalGeometry, areas));
    // Set after the geometry, so that the fitted rectangle is what the window goes back to; the
    // flag is added to the state bits already there.
    if (placement->maximized) {
        window.setWindowState(window.windowState() | Qt::WindowMaximized);
    }
}

}  // namespace tessary
