/*
 * Throws if the stored owner is the calling thread; other threads pass on to the mutex.
 */
#include "python/script_document.h"

namespace tessary::python {

void ScriptDocument::refuseReentry() const {
    if (owner_.load() == std::this_thread::get_id()) {
        throw std::runtime_error("the document is running a command: its progress callable cannot use it");
    }
}

}  // namespace tessary::python
