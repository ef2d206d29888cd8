#pragma once
// The user's profile over QSettings: organisation "Quillworks", application "Tessary", in the
// user's configuration folder. Sections are groups, entries are keys, values are integers.

#include <memory>

#include "framework/profile.h"

namespace tessary {

inline constexpr const char* kProfileOrganization = "Quillworks";
inline constexpr const char* kProfileApplication = "Tessary";

std::unique_ptr<ProfileStore> makeQtProfileStore();

}  // namespace tessary
