#include "ui/wait_cursor_qt.h"

#include <QApplication>
#include <QCursor>

#include "framework/wait_cursor.h"

namespace tessary {

namespace {

void beginWait() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
void endWait() { QApplication::restoreOverrideCursor(); }

}  // namespace

void installQtWaitCursor() { setWaitCursorHandlers(&beginWait, &endWait); }

}  // namespace tessary
