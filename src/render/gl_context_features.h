#pragma once
// What the current GL context offers beyond OpenGL 1.1: its version and its extensions, as
// the context reports them. Needs a current GL context.

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>

namespace tessary {

inline bool glVersionAtLeast(int major, int minor) {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) {
        return false;
    }
    char* end = nullptr;
    const long has = std::strtol(version, &end, 10);
    const long hasMinor = (end != nullptr && *end == '.') ? std::strtol(end + 1, nullptr, 10) : 0;
    return has > major || (has == major && hasMinor >= minor);
}

inline bool glHasExtension(const char* name) {
    const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (all == nullptr) {
        return false;
    }
    const std::size_t length = std::strlen(name);
    for (const char* at = std::strstr(all, name); at != nullptr; at = std::strstr(at + length, name)) {
        const bool starts = at == all || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends) {
            return true;
        }
    }
    return false;
}

}  // namespace tessary
