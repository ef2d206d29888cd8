#pragma once
// The file named on the command line, read on a thread of its own from the first moment of
// the process, while the toolkit starts and the window is made and shown: by the time the
// window is up, much of a large file has been read. The window then takes the result through
// its usual open (the bar and Cancel, the message for a file that does not read), so the
// document ends up as any open leaves it.
//
// The read touches nothing of the toolkit, only the file and the mesh it builds.

#include <QString>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "document/tessary_doc.h"
#include "mesh/progress.h"

namespace tessary {

class StartupRead {
public:
    // Starts reading `path`; it is kept as an absolute path, as the open compares it.
    explicit StartupRead(const QString& path);
    // A read nobody took is stopped at its next check point and waited for.
    ~StartupRead();
    StartupRead(const StartupRead&) = delete;
    StartupRead& operator=(const StartupRead&) = delete;

    // The file a program started as `argv` names: its first argument that is no option.
    // Null when there is none, or when it is a file read in a child process (3MF, scenes),
    // which waits for the window. The toolkit may yet claim that argument as an option's value;
    // the open then finds another path and reads afresh.
    static std::unique_ptr<StartupRead> fromCommandLine(int argc, char** argv);

    const QString& absolutePath() const { return m_absolutePath; }

    // Waits for the read to end on the calling thread, which runs the open's work: how far
    // the read is shows on `progress`, and a cancel asked of `progress` stops the read. The
    // result is what CTessaryDoc::readFile gives (cancelled after a cancel). Once only.
    OpenedFile take(Progress& progress);

private:
    // Where the read stands, for the thread that waits on it to pass on.
    class Tracker final : public Progress {
    public:
        explicit Tracker(StartupRead& read) : m_read(read) {}
        ~Tracker() = default;

    protected:
        void onProgress(double fraction) override;

    private:
        StartupRead& m_read;
    };

    void read();

    QString m_absolutePath;
    Tracker m_tracker{*this};
    std::atomic<double> m_fraction{0.0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_bEnded = false;
    OpenedFile m_result;
    std::thread m_thread;
};

}  // namespace tessary
