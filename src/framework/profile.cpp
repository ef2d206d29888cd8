/*
 * Keeps one settings store for the whole process, in memory until setAppProfile puts another in
 * its place.
 */
#include "framework/profile.h"

#include <map>
#include <utility>

namespace tessary {
namespace {

class MemoryProfile final : public ProfileStore {
public:
    int getInt(const std::string& section, const std::string& entry, int defaultValue) const override {
        const auto it = values_.find({section, entry});
        return it == values_.end() ? defaultValue : it->second;
    }
    void writeInt(const std::string& section, const std::string& entry, int value) override {
        values_[{section, entry}] = value;
    }

private:
    std::map<std::pair<std::string, std::string>, int> values_;
};

// The static is built on the first call, so the store exists however early it is asked for.
std::unique_ptr<ProfileStore>& current() {
    static std::unique_ptr<ProfileStore> store = std::make_unique<MemoryProfile>();
    return store;
}

}  // namespace

ProfileStore& appProfile() { return *current(); }

// The caller gets the old store and may pass it back later to restore it. References taken from
// appProfile() before the swap live only as long as that pointer.
std::unique_ptr<ProfileStore> setAppProfile(std::unique_ptr<ProfileStore> store) {
    std::unique_ptr<ProfileStore> old = std::move(current());
    current() = store ? std::move(store) : std::make_unique<MemoryProfile>();
    return old;
}

}  // namespace tessary
