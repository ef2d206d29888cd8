/*
 * Defines the exception classes by running Python source inside the module, then raises them from
 * C++. Each raise function looks its class up by name in the imported tessary module, calls it to
 * build an instance, and hands both to one helper that sets the Python error and throws. So
 * defineErrors must have run first, and the caller must hold the interpreter lock.
 */
#include "python/script_errors.h"

#include <cctype>

#include <pybind11/eval.h>

namespace tessary::python {

namespace py = pybind11;

namespace {

// Written in Python, so that they are plain exception classes with their fields.
const char* const kErrorClasses = R"(
class Refused(Exception):
    """A command that cannot run on this mesh now; the document is unchanged.

    str(error) and error.reason give the reason in the window's words ("Needs a closed
    triangle mesh"); error.code names it for a script to test ("not_closed", "not_triangles",
    "already_triangles", "not_regular", "no_faces", "no_mesh", "target_out_of_range",
    "coordinate_out_of_range", "nothing_to_undo", "nothing_to_redo", or "not_run" when the
    command stopped for another reason, such as memory, given in the reason).
    """

    def __init__(self, reason, code):
        super().__init__(reason)
        self.reason = reason
        self.code = code


class ReadError(Exception):
    """A file (or arrays) that makes no mesh; error.message is the reader's message, error.line
    the line of the file it names (None when it names none), error.path the file."""

    def __init__(self, path, message, line):
        where = "line %d: " % line if line else ""
        super().__init__("Cannot open %s: %s%s" % (path, where, message) if path else where + message)
        self.path = path
        self.message = message
        self.line = line


class WriteError(OSError):
    """A file that could not be written; a file that was there before is left as it was."""

    def __init__(self, path, message):
        super().__init__(message)
        self.path = path
        self.message = message


class IncompleteWarning(RuntimeWarning):
    """A command that ran but could not do all that was asked (a decimation that stopped
    above its target); the message says how far it got."""
)";

// The lookup goes through the import system at each call, so no Python reference is kept between
// calls.
py::object errorClass(const char* name) {
    return py::module_::import("tessary").attr(name);
}

[[noreturn]] void raise(const py::object& cls, const py::object& instance) {
    PyErr_SetObject(cls.ptr(), instance.ptr());
    // The constructor takes over the pending Python error, so the error has to be set before this
    // line.
    throw py::error_already_set();
}

}  // namespace

void defineErrors(py::module_& module) {
    // With the module's dictionary as globals, the class statements bind their names as attributes
    // of the module, where errorClass finds them.
    py::exec(kErrorClasses, module.attr("__dict__"));
}

void raiseRefused(const std::string& reason, const std::string& code) {
    const py::object cls = errorClass("Refused");
    raise(cls, cls(reason, code));
}

void raiseReadError(const std::string& path, const std::string& readerText) {
    // The document joins the two as "line N: message".
    std::string message = readerText;
    py::object line = py::none();
    const std::string prefix = "line ";
    const auto colon = readerText.find(": ");
    // Searching back from position 0 matches only at the start of the text. The colon must lie
    // past the prefix, so "line : x", which has no digits, stays whole.
    if (readerText.rfind(prefix, 0) == 0 && colon != std::string::npos && colon > prefix.size()) {
        const std::string digits = readerText.substr(prefix.size(), colon - prefix.size());
        bool allDigits = true;
        for (const char c : digits) {
            allDigits = allDigits && std::isdigit(static_cast<unsigned char>(c)) != 0;
        }
        if (allDigits) {
            line = py::int_(std::stol(digits));
            message = readerText.substr(colon + 2);
        }
    }
    const py::object cls = errorClass("ReadError");
    raise(cls, cls(path, message, line));
}

void raiseWriteError(const std::string& path, const std::string& message) {
    const py::object cls = errorClass("WriteError");
    raise(cls, cls(path, message));
}

}  // namespace tessary::python
