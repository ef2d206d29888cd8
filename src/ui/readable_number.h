#pragma once
// Counts as the user reads them in the window's own texts: grouped the way the user's locale
// groups digits ("4.147.200" in German), and with commas where the locale has no grouping of
// its own (the C locale), as the status bar's counts are.

#include <string>

namespace tessary {

std::string readableCount(long long n);

}  // namespace tessary
