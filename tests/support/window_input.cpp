/*
 * Builds Qt mouse and wheel events and delivers them with sendEvent, so the widget's handlers have
 * run by the time a call returns and no event loop is needed.
 */
#include "support/window_input.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

namespace tessary::test {

void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPointF at,
               Qt::KeyboardModifiers modifiers) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // In Qt a move names no button as its cause. A left drag thus sends left with left held, none
    // with left held, then left with none held.
    const Qt::MouseButton changed = type == QEvent::MouseMove ? Qt::NoButton : button;
    QMouseEvent event(type, at, widget->mapToGlobal(at), changed, held, modifiers);
    QApplication::sendEvent(widget, &event);
}

void drag(QWidget* widget, Qt::MouseButton button, QPointF from, QPointF to, Qt::KeyboardModifiers modifiers) {
    sendMouse(widget, QEvent::MouseButtonPress, button, from, modifiers);
    sendMouse(widget, QEvent::MouseMove, button, to, modifiers);
    sendMouse(widget, QEvent::MouseButtonRelease, button, to, modifiers);
}

void click(QWidget* widget, QPointF at) {
    sendMouse(widget, QEvent::MouseButtonPress, Qt::LeftButton, at);
    sendMouse(widget, QEvent::MouseButtonRelease, Qt::LeftButton, at);
}

void wheel(QWidget* widget, QPointF at, int angle) {
    // The pixel delta stays empty, so a widget has to read the angle delta; 120 is one notch of a
    // common mouse wheel.
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &event);
}

}  // namespace tessary::test
