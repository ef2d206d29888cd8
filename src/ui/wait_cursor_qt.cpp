#include "ui/wait_cursor_qt.h"

#include <QApplication>
#include <QCursor>

namespace tessary {

void QtWaitCursor::begin() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
void QtWaitCursor::end() { QApplication::restoreOverrideCursor(); }

}  // namespace tessary
