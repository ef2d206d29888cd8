#pragma once
// The 3MF library's handles, released when they go out of scope, and its error messages.

#include <cstdio>
#include <string>

#include <Model/COM/NMR_DLLInterfaces.h>

namespace tessary::three_mf {

using Handle = NMR::PLib3MFBase*;
using Vertex = NMR::MODELMESHVERTEX;
using Triangle = NMR::MODELMESHTRIANGLE;
using Transform = NMR::MODELTRANSFORM;

// Owns one handle the library gave out.
class Owned {
public:
    Owned() = default;
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
    ~Owned() {
        if (handle_ != nullptr) {
            NMR::lib3mf_release(handle_);
        }
    }
    Handle get() const { return handle_; }
    // Where the library writes a new handle; whatever was held before is released.
    Handle* receive() {
        if (handle_ != nullptr) {
            NMR::lib3mf_release(handle_);
            handle_ = nullptr;
        }
        return &handle_;
    }

private:
    Handle handle_ = nullptr;
};

// The library's own words for why the last call on `instance` failed, or the bare code.
inline std::string lastError(Handle instance, int result) {
    DWORD code = 0;
    LPCSTR message = nullptr;
    if (instance != nullptr && NMR::lib3mf_getlasterror(instance, &code, &message) == 0 && message != nullptr &&
        *message != '\0') {
        return message;
    }
    char text[32];
    std::snprintf(text, sizeof text, "error 0x%08x", static_cast<unsigned>(result));
    return text;
}

}  // namespace tessary::three_mf
