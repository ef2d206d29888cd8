/*
 * Runs commands in two ways. run() starts a worker thread and spins a local event loop until the
 * worker posts its quit, while runOnGuiThread() calls the work directly and pumps events at its
 * progress reports. Both are bracketed by begin() and end(), which switch the hooks, the busy
 * cursor and the application-wide event filter on and off. The worker touches the dialog only
 * through calls queued to the GUI thread, and its result is read after the thread has been joined.
 */
#include "ui/command_runner_qt.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <exception>
#include <system_error>
#include <thread>

#include "ui/progress_dlg.h"

namespace tessary {

namespace {

std::atomic<CommandGate*> g_gate{nullptr};
std::atomic<int> g_showDelay{500};

// The pointer is loaded once, so the null test and the call see the same gate even if another
// thread replaces it in between.
void passGate(CommandGate::Point point) {
    if (CommandGate* gate = g_gate.load()) {
        gate->pass(point);
    }
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TabletPress:
        case QEvent::TabletMove:
        case QEvent::TabletRelease:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::NativeGesture:
        case QEvent::InputMethod:
            return true;
        default:
            return false;
    }
}

}  // namespace

void CommandGate::open() {
    {
        std::lock_guard lock(m_mutex);
        m_bOpen = true;
    }
    // Notified after the mutex is released, so a woken worker does not at once block on it again.
    m_opened.notify_all();
}

bool CommandGate::reached() const {
    std::lock_guard lock(m_mutex);
    return m_bReached;
}

void CommandGate::pass(Point point) {
    if (point != m_point) {
        return;
    }
    std::unique_lock lock(m_mutex);
    m_bReached = true;
    // The predicate covers spurious wake-ups and a gate opened before the worker arrives. The open
    // flag is not cleared again, so later passes go straight through.
    m_opened.wait(lock, [this] { return m_bOpen; });
}

void setCommandGate(CommandGate* gate) {
    g_gate.store(gate);
}

void setProgressShowDelay(int milliseconds) {
    g_showDelay.store(milliseconds);
}
int progressShowDelay() {
    return g_showDelay.load();
}

// Reports from the worker reach the dialog as one queued update at a time: the GUI thread
// reads the latest fraction when it gets there, however many reports came meanwhile.
class CommandRunner::WorkerProgress final : public Progress {
public:
    explicit WorkerProgress(CommandRunner& runner) : m_runner(runner) {}
    ~WorkerProgress() = default;

    // One object serves every run, so its state has to start over before the new worker is
    // launched.
    void restart() {
        reset();
        m_bFirstReport = true;
        m_latest.store(0.0);
    }

protected:
    void onProgress(double fraction) override {
        if (m_bFirstReport) {
            m_bFirstReport = false;
            passGate(CommandGate::Point::FirstReport);
        }
        m_latest.store(fraction);
        // Only the report that turns the flag from false to true posts an update. If 0.1, 0.2 and
        // 0.3 are reported before the GUI thread gets round to it, one call is queued and it shows
        // 0.3.
        if (!m_bUpdatePosted.exchange(true)) {
            QMetaObject::invokeMethod(
                &m_runner,
                [this] {
                    // The flag is cleared before the fraction is read. In the opposite order, a
                    // report landing between the two steps would find the flag still set, post
                    // nothing, and its fraction would not be shown.
                    m_bUpdatePosted.store(false);
                    // An update still queued when run() has finished finds a null dialog here and
                    // does nothing.
                    if (CProgressDlg* dialog = m_runner.m_dialog; dialog != nullptr) {
                        dialog->setFraction(m_latest.load());
                    }
                },
                Qt::QueuedConnection);
        }
    }

private:
    CommandRunner& m_runner;
    bool m_bFirstReport = true;  // touched by the worker only
    std::atomic<double> m_latest{0.0};
    std::atomic<bool> m_bUpdatePosted{false};
};

// The bar of work on the GUI thread: shown once the work has run for the show delay, then
// brought up to date, with the events processed, at each report.
class CommandRunner::GuiThreadProgress final : public Progress {
public:
    GuiThreadProgress(QWidget* window, const QString& title, const QString& label,
                      const std::function<void()>& afterEvents)
        : m_window(window), m_title(title), m_label(label), m_afterEvents(afterEvents) {
        m_clock.start();
    }
    ~GuiThreadProgress() = default;

    void close() {
        if (m_dialog) {
            m_dialog->finish();
            m_dialog.reset();
        }
    }

protected:
    void onProgress(double fraction) override {
        // The delay is tested only when a report comes in. With a delay of 500 ms and reports at
        // 300 and 700 ms, the second one creates the bar; work that makes no report shows none.
        if (!m_dialog && m_clock.elapsed() >= progressShowDelay()) {
            m_dialog = std::make_unique<CProgressDlg>(m_window, m_title, m_label, CProgressDlg::Cancel::NotOffered);
            m_dialog->setWindowModality(Qt::ApplicationModal);
            m_dialog->show();
        }
        if (m_dialog) {
            m_dialog->setFraction(fraction);
            // The work occupies the GUI thread, so without this call the bar would not repaint
            // while the work goes on.
            QCoreApplication::processEvents();
            if (m_afterEvents) {
                m_afterEvents();
            }
        }
    }

private:
    QWidget* m_window;
    QString m_title;
    QString m_label;
    std::function<void()> m_afterEvents;
    QElapsedTimer m_clock;
    std::unique_ptr<CProgressDlg> m_dialog;
};

CommandRunner::CommandRunner(QWidget* window) : m_window(window), m_progress(std::make_unique<WorkerProgress>(*this)) {}

CommandRunner::~CommandRunner() = default;

// Work that cannot be cancelled leaves the asked flag false. For the rest this is only a request:
// the work may still finish normally, and run() then returns its result.
void CommandRunner::requestCancel() {
    if (isCancellable()) {
        m_bCancelAsked = true;
        m_progress->requestCancel();
    }
}

void CommandRunner::showProgress() {
    if (CProgressDlg* dialog = m_dialog; dialog != nullptr && !dialog->isVisible()) {
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
    }
}

void CommandRunner::begin(const QString& title, bool cancellable) {
    m_bRunning = true;
    m_bCancellable = cancellable;
    m_bCancelAsked = false;
    m_bCancelled = false;
    m_title = title;
    if (m_hooks.begin) {
        m_hooks.begin();
    }
    qApp->installEventFilter(this);
    // Busy, yet the dialog's Cancel can still be clicked.
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
}

void CommandRunner::end() {
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
    m_title.clear();
    // Cleared before the end hook, so a hook that asks isRunning() already gets false.
    m_bRunning = false;
    if (m_hooks.end) {
        m_hooks.end();
    }
}

void CommandRunner::runOnGuiThread(const QString& title, const QString& label,
                                   const std::function<void(Progress&)>& work,
                                   const std::function<void()>& afterEvents) {
    // A nested call becomes part of the command already running. Going through begin() and end()
    // again would lift the outer command's event filter and mark it as ended while it still works.
    if (m_bRunning) {
        work(noProgress());
        return;
    }
    begin(title, false);
    GuiThreadProgress progress(m_window, title, label, afterEvents);
    try {
        work(progress);
    } catch (...) {
        // The same clean-up as on the normal path, needed before the exception leaves; otherwise
        // the runner would stay marked as running and keep dropping the window's input.
        progress.close();
        end();
        throw;
    }
    progress.close();
    end();
}

// False can mean refused, cancelled, or that the work itself returned false; lastRunCancelled()
// tells a cancel from a plain failure.
bool CommandRunner::run(const QString& title, const QString& label, const std::function<bool(Progress&)>& work) {
    if (m_bRunning) {
        return false;
    }
    begin(title, true);
    m_bWorkEnded.store(false);
    m_progress->restart();

    CProgressDlg dialog(m_window, title, label);
    m_dialog = &dialog;
    connect(&dialog, &CProgressDlg::cancelRequested, this, [this] { requestCancel(); });
    QTimer showTimer;
    showTimer.setSingleShot(true);
    connect(&showTimer, &QTimer::timeout, this, [this] { showProgress(); });
    showTimer.start(progressShowDelay());

    QEventLoop loop;
    bool result = false;
    bool cancelled = false;
    std::exception_ptr failure;
    // Every exception is caught here, since one escaping a thread's function would terminate the
    // program. The outcome goes into run()'s locals, captured by reference, so run() must not
    // return before this has finished.
    const auto runWork = [&] {
        try {
            passGate(CommandGate::Point::Start);
            result = work(*m_progress);
        } catch (const OperationCancelled&) {
            cancelled = true;
        } catch (...) {
            failure = std::current_exception();
        }
        m_bWorkEnded.store(true);
        // Queued, so that it is seen by the loop even when the work ends before it starts.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    };
    std::thread worker;
    try {
        worker = std::thread(runWork);
    } catch (const std::system_error&) {
        // Near a memory limit no thread may start: the work runs here, without a live window.
        runWork();
    }
    // Events are handled here until the queued quit arrives; this is what keeps the window
    // painting and Cancel clickable.
    loop.exec();
    // The loop can end while the worker is still returning from its last call, so the join comes
    // before the results are read or the locals go away. If no thread was started, there is
    // nothing to join.
    if (worker.joinable()) {
        worker.join();
    }

    showTimer.stop();
    // The dialog is a local of this function, so the pointer is cleared before it can dangle.
    m_dialog = nullptr;
    dialog.finish();
    m_bCancelled = cancelled;
    end();
    // Rethrown only after end(), so the caller handles the error with menus, cursor and input
    // restored.
    if (failure) {
        std::rethrow_exception(failure);
    }
    return result && !cancelled;
}

bool CommandRunner::eventFilter(QObject* watched, QEvent* event) {
    if (!m_bRunning || !isUserInput(event->type())) {
        return false;
    }
    bool toWindow = false;
    // Input can be delivered to a QWindow as well as to a widget, so both forms are matched. For a
    // child widget, window() gives its top-level window, which makes input to any control inside
    // the main window count too.
    if (watched->isWidgetType()) {
        toWindow = static_cast<QWidget*>(watched)->window() == m_window;
    } else if (watched->isWindowType()) {
        toWindow = static_cast<QWindow*>(watched) == m_window->windowHandle();
    }
    if (!toWindow) {
        return false;
    }
    // An accepted override keeps the key from being tried as a shortcut; the key itself is
    // then dropped like every other input to the busy window.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
    }
    return true;
}

}  // namespace tessary
