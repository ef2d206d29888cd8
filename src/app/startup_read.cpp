#include "app/startup_read.h"

#include <QFile>
#include <QFileInfo>
#include <chrono>
#include <memory>
#include <system_error>

#include "io/mesh_file_format.h"

namespace tessary {

namespace {

// Steps of the bar that the waiting thread passes the read's fraction on in.
constexpr std::uint64_t kRelaySteps = 1000;
// How often the waiting thread looks whether a cancel was asked of it while the read gives
// no news; short enough that Cancel feels immediate.
constexpr auto kCancelLook = std::chrono::milliseconds(30);

}  // namespace

void StartupRead::Tracker::onProgress(double fraction) {
    m_read.m_fraction.store(fraction);
    m_read.m_changed.notify_all();
}

StartupRead::StartupRead(const QString& path) : m_absolutePath(QFileInfo(path).absoluteFilePath()) {
    try {
        m_thread = std::thread([this] { read(); });
    } catch (const std::system_error&) {
        // No thread to be had (near a memory limit): read now, before the window.
        read();
    }
}

StartupRead::~StartupRead() {
    m_tracker.requestCancel();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::unique_ptr<StartupRead> StartupRead::fromCommandLine(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            continue;
        }
        // 3MF and scene files are read by a forked child; a fork while the toolkit is still
        // starting (loading its plugins, connecting to the display) could leave the child a
        // lock held by a thread it does not have. Those files are smaller anyway: they wait
        // for the window.
        const auto format = meshFileFormatFromName(argv[i]);
        if (format == MeshFileFormat::ThreeMf || format == MeshFileFormat::Scene) {
            return nullptr;
        }
        return std::make_unique<StartupRead>(QFile::decodeName(argv[i]));
    }
    return nullptr;
}

void StartupRead::read() {
    OpenedFile result = CTessaryDoc::readFile(QFile::encodeName(m_absolutePath).toStdString(), m_tracker);
    {
        std::lock_guard lock(m_mutex);
        m_result = std::move(result);
        m_bEnded = true;
    }
    m_changed.notify_all();
}

OpenedFile StartupRead::take(Progress& progress) {
    progress.beginPhase(0.0, 1.0, kRelaySteps);
    std::unique_lock lock(m_mutex);
    while (!m_bEnded) {
        m_changed.wait_for(lock, kCancelLook);
        if (progress.cancelRequested()) {
            // The read stops at its next check point and ends as cancelled.
            m_tracker.requestCancel();
            continue;
        }
        lock.unlock();
        try {
            progress.advance(static_cast<std::uint64_t>(m_fraction.load() * static_cast<double>(kRelaySteps)));
        } catch (const OperationCancelled&) {
            m_tracker.requestCancel();
        }
        lock.lock();
    }
    return std::move(m_result);
}

}  // namespace tessary
