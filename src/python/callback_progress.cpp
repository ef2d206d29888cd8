#include "python/callback_progress.h"

namespace tessary::python {

namespace py = pybind11;

void CallbackProgress::onProgress(double fraction) {
    if (stopped_) {
        return;
    }
    {
        py::gil_scoped_acquire gil;
        try {
            // Signals reach Python's handlers only on the main thread; elsewhere this is a no-op.
            if (PyErr_CheckSignals() != 0) {
                throw py::error_already_set();
            }
            if (!callable_.is_none()) {
                callable_(fraction);
            }
            return;
        } catch (py::error_already_set& e) {
            // Kept as this thread's pending exception until the command has returned.
            e.restore();
            stopped_ = true;
        }
    }
    requestCancel();
    // Reports come from check points, which may throw a cancel: this one stops here.
    throw OperationCancelled{};
}

void CallbackProgress::raiseIfStopped() const {
    if (stopped_) {
        throw py::error_already_set();
    }
}

}  // namespace tessary::python
