#pragma once
// Runs a long command off the GUI thread, so that the window keeps repainting and answering
// while the command works. A command that is still running after a moment (the show delay,
// half a second) shows a modal CProgressDlg with its name, its bar and Cancel; Cancel asks
// the command to stop at its next check point, and the dialog closes when the command has
// ended, whichever way.
//
// While a command runs, input meant for the window (keys, clicks, wheel, drops, shortcuts)
// is dropped rather than kept for later: it went to a window that was busy, and replayed
// afterwards it would do what the user no longer expects. The dialog and any other window
// (a question over it) get their input as usual.
//
// The caller owns the rule of what the worker may touch: the work runs on another thread,
// so nothing it changes may be read by the GUI thread until run() has returned.

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "mesh/progress.h"
#include "ui/progress_dlg.h"

class QWidget;

namespace tessary {

// For tests: holds the worker at one point of its run until open() is called, so that a test
// can look at a running command (its dialog, the disabled menus) and cancel it there, without
// depending on how fast the machine is. Start holds before the work begins; FirstReport at
// the work's first report of progress, inside the operation, where a cancel is taken at the
// very next check point. The gate holds once; destroying it opens it.
class CommandGate {
public:
    enum class Point { Start, FirstReport };

    explicit CommandGate(Point point) : m_point(point) {}
    CommandGate(const CommandGate&) = delete;
    CommandGate& operator=(const CommandGate&) = delete;
    ~CommandGate() { open(); }

    void open();
    // Whether the worker came to the gate (it may have gone on since).
    bool reached() const;
    // The worker is at `point`: waits there while the gate is at that point and shut.
    void pass(Point point);

private:
    const Point m_point;
    mutable std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_bOpen = false;
    bool m_bReached = false;
};

// The gate the next commands pass; null for none (the default).
void setCommandGate(CommandGate* gate);

// How long, in milliseconds, a command runs before its dialog shows; tests set 0 so that it
// shows at once.
void setProgressShowDelay(int milliseconds);
int progressShowDelay();

class CommandRunner : public QObject {
public:
    // Called on the GUI thread around every command: the window disables its menus first
    // and brings them back after.
    struct Hooks {
        std::function<void()> begin;
        std::function<void()> end;
    };

    // `window` is the main window whose input is held back while a command runs; it is the
    // dialog's parent.
    explicit CommandRunner(QWidget* window);
    ~CommandRunner() override;
    CommandRunner(const CommandRunner&) = delete;
    CommandRunner& operator=(const CommandRunner&) = delete;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // Runs `work` on a worker thread with the progress it reports to, and returns its result
    // once it has ended; the GUI thread's events are processed meanwhile. An exception from
    // the work is thrown again here; OperationCancelled counts as a cancel and gives false.
    // Refused (false) while another command runs.
    bool run(const QString& title, const QString& label, const std::function<bool(Progress&)>& work);

    // Work that must stay on the GUI thread (it draws into the window's GL context) runs
    // here, with a bar and no Cancel once it has run for the show delay. At each report the
    // GUI thread's events are processed, input to the window dropped as above, and then
    // `afterEvents` runs (the caller makes its GL context current again).
    void runOnGuiThread(const QString& title, const QString& label, const std::function<void(Progress&)>& work,
                        const std::function<void()>& afterEvents);

    bool isRunning() const { return m_bRunning; }
    // Whether the running work can be asked to stop (work on the GUI thread cannot).
    bool isCancellable() const { return m_bRunning && m_bCancellable; }
    // Asks the running command to stop, as Cancel does.
    void requestCancel();
    // Whether the user asked the last command to stop (it may have ended before it could).
    bool lastRunCancelAsked() const { return m_bCancelAsked; }
    // Whether OperationCancelled ended the last command's work.
    bool lastRunCancelled() const { return m_bCancelled; }
    // Whether the running command's work has ended (run() returns once the GUI thread sees it).
    bool workEnded() const { return m_bWorkEnded.load(); }
    // The running command's title; empty when none runs.
    const QString& runningTitle() const { return m_title; }
    // The dialog of the running command (made at its start, shown after the delay).
    CProgressDlg* dialog() const { return m_dialog; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class WorkerProgress;
    class GuiThreadProgress;
    // Menus off and input held back; then both back.
    void begin(const QString& title, bool cancellable);
    void end();
    void showProgress();

    QWidget* m_window;
    Hooks m_hooks;
    std::unique_ptr<WorkerProgress> m_progress;
    CProgressDlg* m_dialog = nullptr;  // lives in run()
    QString m_title;
    bool m_bRunning = false;
    bool m_bCancellable = false;
    std::atomic<bool> m_bWorkEnded{false};
    bool m_bCancelAsked = false;
    bool m_bCancelled = false;
};

}  // namespace tessary
