#include "ui/wait_cursor_qt.h"

#include <QApplication>
#include <QCursor>
#include <QThread>

namespace tessary {

namespace {

// A command run off the GUI thread shows its progress dialog instead; the cursor belongs to
// the GUI thread alone.
bool onGuiThread() {
    return qApp != nullptr && QThread::currentThread() == qApp->thread();
}

}  // namespace

void QtWaitCursor::begin() {
    if (onGuiThread()) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
}

void QtWaitCursor::end() {
    if (onGuiThread()) {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace tessary
