#pragma once
// A document as a script holds it. Commands run with the interpreter lock released, so that
// other threads (other documents) go on meanwhile; one document runs one command at a time,
// and a second thread that calls it waits for the first to finish.

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

#include <pybind11/pybind11.h>

#include "document/tessary_doc.h"
#include "python/callback_progress.h"

namespace tessary::python {

class ScriptDocument {
public:
    ScriptDocument() = default;
    ScriptDocument(const ScriptDocument&) = delete;
    ScriptDocument& operator=(const ScriptDocument&) = delete;

    // Runs `work(doc, reporter)` without the interpreter lock, the command reporting to
    // `reporter`, which calls `progress` (a callable or None); raises what stopped it (see
    // CallbackProgress). Needs the lock on entry.
    template <typename Work>
    auto run(const pybind11::object& progress, Work&& work) {
        CallbackProgress listener(progress);
        auto result = locked([&](CTessaryDoc& doc) {
            doc.clearCommandMessage();
            return work(doc, listener);
        });
        listener.raiseIfStopped();
        return result;
    }

    // Reads or changes the document without a command's progress, under the same rules.
    template <typename Work>
    auto locked(Work&& work) {
        refuseReentry();
        pybind11::gil_scoped_release nogil;
        std::lock_guard<std::mutex> lock(busy_);
        const Owner owner(owner_);
        return work(doc_);
    }

private:
    // Marks the thread inside the document for as long as it is there.
    struct Owner {
        explicit Owner(std::atomic<std::thread::id>& owner) : owner_(owner) { owner_ = std::this_thread::get_id(); }
        ~Owner() { owner_ = std::thread::id(); }
        std::atomic<std::thread::id>& owner_;
    };
    // A progress callable that calls its own document would wait for itself.
    void refuseReentry() const;

    CTessaryDoc doc_;
    std::mutex busy_;
    std::atomic<std::thread::id> owner_{};
};

}  // namespace tessary::python
