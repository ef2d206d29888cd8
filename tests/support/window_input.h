#pragma once
// Mouse input sent straight to a widget, as the window system would deliver it: a press holds
// its button, a move carries the held buttons only, a release holds none.

#include <QEvent>
#include <QPointF>

class QWidget;

namespace tessary::test {

void sendMouse(QWidget* widget, QEvent::Type type, Qt::MouseButton button, QPointF at,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Press at `from`, one move to `to`, release there.
void drag(QWidget* widget, Qt::MouseButton button, QPointF from, QPointF to,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A left click: press and release at one place.
void click(QWidget* widget, QPointF at);
// One wheel turn of `angle` eighths of a degree.
void wheel(QWidget* widget, QPointF at, int angle);

}  // namespace tessary::test
