#pragma once
// Integers kept between runs, by section and entry (the colour settings, the light). The
// window installs a store over the user's settings file; without one (the command-line
// tool, core tests) an in-memory store answers, so every caller can read and write freely.

#include <memory>
#include <string>

namespace tessary {

class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    virtual int getInt(const std::string& section, const std::string& entry, int defaultValue) const = 0;
    virtual void writeInt(const std::string& section, const std::string& entry, int value) = 0;
};

// The store in use; never null.
ProfileStore& appProfile();
// Installs `store` (null restores the in-memory store). Returns the store it replaces.
std::unique_ptr<ProfileStore> setAppProfile(std::unique_ptr<ProfileStore> store);

inline int GetProfileInt(const std::string& section, const std::string& entry, int defaultValue) {
    return appProfile().getInt(section, entry, defaultValue);
}
inline void WriteProfileInt(const std::string& section, const std::string& entry, int value) {
    appProfile().writeInt(section, entry, value);
}

}  // namespace tessary
