#pragma once
// Integers kept between runs, by section and entry (the colour settings). Whoever reads or
// writes settings is handed the store: the window's is over the user's settings file, the
// command line's snapshot reads the same, and tests give one in memory.

#include <map>
#include <string>
#include <utility>

namespace tessary {

class ProfileStore {
public:
    virtual ~ProfileStore() = default;
    virtual int getInt(const std::string& section, const std::string& entry, int defaultValue) const = 0;
    virtual void writeInt(const std::string& section, const std::string& entry, int value) = 0;
};

// A store that forgets everything at exit: for a view or a picture made without the user's
// settings (tests, tools).
class MemoryProfileStore final : public ProfileStore {
public:
    int getInt(const std::string& section, const std::string& entry, int defaultValue) const override {
        const auto found = m_values.find({section, entry});
        return found == m_values.end() ? defaultValue : found->second;
    }
    void writeInt(const std::string& section, const std::string& entry, int value) override {
        m_values[{section, entry}] = value;
    }

private:
    std::map<std::pair<std::string, std::string>, int> m_values;
};

inline int GetProfileInt(const ProfileStore& profile, const std::string& section, const std::string& entry,
                         int defaultValue) {
    return profile.getInt(section, entry, defaultValue);
}
inline void WriteProfileInt(ProfileStore& profile, const std::string& section, const std::string& entry, int value) {
    profile.writeInt(section, entry, value);
}

}  // namespace tessary
