#pragma once
// What a command run from Python reports to: the caller's progress callable, called with the
// fraction done (0..1) on the thread that called the command, at the command's check points.
// The command runs without the interpreter lock; each report takes it back for the moment of
// the call. A pending Ctrl+C (KeyboardInterrupt), or any exception the callable raises, stops
// the command right there, as a cancel at that check point does: the document stays as it
// was, and the exception is raised once the command has returned.

#include <pybind11/pybind11.h>

#include "mesh/progress.h"

namespace tessary::python {

class CallbackProgress final : public Progress {
public:
    // `callable` may be None: then only Ctrl+C is listened for.
    explicit CallbackProgress(pybind11::object callable) : callable_(std::move(callable)) {}
    ~CallbackProgress() = default;

    // Raises the exception that stopped the command, if one did. Needs the interpreter lock.
    void raiseIfStopped() const;

protected:
    void onProgress(double fraction) override;

private:
    pybind11::object callable_;
    bool stopped_ = false;
};

}  // namespace tessary::python
