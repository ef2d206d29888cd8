#pragma once
// Number formatting for files and messages. Never follows the user's locale: a decimal comma
// in a mesh file corrupts it for every other tool.

#include <string>

namespace tessary {

// printf's %g with six significant digits ("0.5", "0.333333", "2", "-0", "1e-07").
void appendGeneral6(std::string& out, double value);
// printf's %.Nf.
void appendFixed(std::string& out, double value, int decimals);
void appendInt(std::string& out, long long value);

std::string formatGeneral6(double value);
std::string formatFixed(double value, int decimals);

}  // namespace tessary
