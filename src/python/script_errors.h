#pragma once
// The exceptions a script sees: Refused (a command that cannot run on this mesh, with the
// reason the window gives), ReadError (a file or arrays that make no mesh, with the reader's
// message and line) and WriteError (a file that could not be written; the old one stays).

#include <string>

#include <pybind11/pybind11.h>

namespace tessary::python {

// Defines the classes in `module`; once, when it is imported.
void defineErrors(pybind11::module_& module);

// Each sets the Python exception and throws, for pybind11 to hand it on.
[[noreturn]] void raiseRefused(const std::string& reason, const std::string& code);
// `readerText` is what the document reports: "line N: message", or a message without a line.
[[noreturn]] void raiseReadError(const std::string& path, const std::string& readerText);
[[noreturn]] void raiseWriteError(const std::string& path, const std::string& message);

}  // namespace tessary::python
