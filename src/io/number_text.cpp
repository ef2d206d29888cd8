/*
 * Turns numbers into text with std::to_chars in a stack buffer and appends it to the caller's
 * string; the format functions do the same into a new string.
 */
#include "io/number_text.h"

#include <charconv>
#include <cmath>

namespace tessary {

namespace {

// to_chars prints infinities and NaNs as "inf"/"nan" with a sign, as printf does on glibc.
void appendChars(std::string& out, double value, std::chars_format fmt, int precision) {
    // The largest double has 309 digits before the point, so with sign and point up to 201
    // decimals fit.
    char buf[512];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, fmt, precision);
    out.append(buf, res.ptr);
}

}  // namespace

void appendGeneral6(std::string& out, double value) {
    appendChars(out, value, std::chars_format::general, 6);
}

// A tiny negative value keeps its sign: -0.0000001 with 6 decimals gives "-0.000000".
void appendFixed(std::string& out, double value, int decimals) {
    if (!std::isfinite(value)) {
        appendChars(out, value, std::chars_format::general, 6);
        return;
    }
    appendChars(out, value, std::chars_format::fixed, decimals);
}

void appendInt(std::string& out, long long value) {
    // The longest long long takes 20 characters, sign included.
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

std::string formatGeneral6(double value) {
    std::string s;
    appendGeneral6(s, value);
    return s;
}

std::string formatFixed(double value, int decimals) {
    std::string s;
    appendFixed(s, value, decimals);
    return s;
}

}  // namespace tessary
