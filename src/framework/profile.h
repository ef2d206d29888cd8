#pragma once
// Integers kept between runs, by section and entry (the colour settings). Whoever reads or
// writes settings is handed the store: the window's is over the user's settings file, the
// command line's snapshot reads the same, and tests give one in memory.

#include <string>

namespace tessary {

class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    virtual int getInt(const std::string& section, const std::string& entry, int defaultValue) const = 0;
    virtual void writeInt(const std::string& section, const std::string& entry, int value) = 0;
};

inline int GetProfileInt(const ProfileStore& profile, const std::string& section, const std::string& entry,
                         int defaultValue) {
    return profile.getInt(section, entry, defaultValue);
}
inline void WriteProfileInt(ProfileStore& profile, const std::string& section, const std::string& entry, int value) {
    profile.writeInt(section, entry, value);
}

}  // namespace tessary
