#include "io/number_tokens.h"

#include <locale.h>
#include <bit>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace tessary {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

locale_t cLocale() {
    // Made once, on first use, and kept for the life of the process. It holds strtof_l to a
    // decimal point whatever locale is set.
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

}  // namespace

IntToken parseIntToken(std::string_view t, int& out) {
    if (t.empty() || t.size() > kMaxNumberTokenLength) {
        return IntToken::NotAnInteger;
    }
    const std::size_t i = (t[0] == '+' || t[0] == '-') ? 1 : 0;
    if (i == t.size()) {
        return IntToken::NotAnInteger;
    }
    for (std::size_t k = i; k < t.size(); ++k) {
        if (!isDigit(t[k])) {
            return IntToken::NotAnInteger;
        }
    }
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    const auto res = std::from_chars(first, t.data() + t.size(), out);
    if (res.ec == std::errc::result_out_of_range) {
        return IntToken::TooLarge;
    }
    return res.ec == std::errc() && res.ptr == t.data() + t.size() ? IntToken::Ok : IntToken::NotAnInteger;
}

bool isDecimalToken(std::string_view t) {
    if (t.size() > kMaxNumberTokenLength) {
        return false;
    }
    std::size_t i = 0;
    const std::size_t n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-')) {
        ++i;
    }
    std::size_t intDigits = 0;
    while (i < n && isDigit(t[i])) {
        ++i;
        ++intDigits;
    }
    std::size_t fracDigits = 0;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && isDigit(t[i])) {
            ++i;
            ++fracDigits;
        }
    }
    if (intDigits == 0 && fracDigits == 0) {
        return false;
    }
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-')) {
            ++i;
        }
        std::size_t expDigits = 0;
        while (i < n && isDigit(t[i])) {
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) {
            return false;
        }
    }
    return i == n;
}

namespace {

// Most coordinates have few digits, and are read in one pass here. Returns false (out
// untouched) when the token is not of the simple form [+-]?digits[.digits] or needs the
// general conversion.
//
// Up to 8 digits: m x 10^-s with m <= 2^24 and s <= 10 are two floats held exactly, and one
// IEEE division rounds the exact quotient correctly, as strtof does.
//
// Up to 15 digits (m < 2^53, s <= 22): m and 10^s are doubles held exactly, so the division
// gives the double nearest the exact value x. Rounding that double to float gives strtof's
// float unless the double lies exactly halfway between two floats: every such halfway point
// is itself a double, so when the double is not one, x and the double are on the same side
// of every halfway point. The halfway case, rare, goes to the general conversion.
// Reads the longest [+-]?digits[.digits] prefix of [p, end) and returns where it stops, or
// nullptr (out untouched) when that prefix holds no digit or needs the general conversion.
const char* scanShortDecimal(const char* p, const char* end, float& out) {
    static constexpr float kPow10f[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr int kMostDigits = 15;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) {
        ++p;
    }
    std::uint64_t m = 0;
    int digits = 0;
    int scale = 0;
    while (p < end && isDigit(*p)) {
        m = m * 10 + static_cast<std::uint64_t>(*p - '0');
        ++p;
        if (++digits > kMostDigits) {
            return nullptr;
        }
    }
    if (p < end && *p == '.') {
        ++p;
        while (p < end && isDigit(*p)) {
            m = m * 10 + static_cast<std::uint64_t>(*p - '0');
            ++p;
            ++scale;
            if (++digits > kMostDigits) {
                return nullptr;
            }
        }
    }
    if (digits == 0) {
        return nullptr;
    }
    if (m <= (1u << 24) && scale <= 10) {
        const float v = static_cast<float>(m) / kPow10f[scale];
        out = negative ? -v : v;
        return p;
    }
    const double d = static_cast<double>(m) / kPow10[scale];
    // The 29 bits a float drops from a double's 52-bit fraction: exactly the top one set is
    // a halfway point. Every quotient here is a normal float or zero.
    const std::uint64_t dropped = std::bit_cast<std::uint64_t>(d) & ((std::uint64_t{1} << 29) - 1);
    if (dropped == (std::uint64_t{1} << 28)) {
        return nullptr;
    }
    const auto v = static_cast<float>(d);
    out = negative ? -v : v;
    return p;
}

// The whole token of that form, out untouched otherwise.
bool parseShortDecimal(std::string_view t, float& out) {
    const char* end = t.data() + t.size();
    float value = 0;
    const char* stop = scanShortDecimal(t.data(), end, value);
    if (stop == nullptr || stop != end) {
        return false;
    }
    out = value;
    return true;
}

}  // namespace

const char* scanSimpleCoordinate(const char* p, const char* end, float& out) {
    return scanShortDecimal(p, end, out);
}

bool parseCoordinate(std::string_view t, float& out) {
    if (t.size() > kMaxNumberTokenLength) {
        return false;
    }
    if (parseShortDecimal(t, out)) {
        return true;
    }
    if (!isDecimalToken(t)) {
        return false;
    }
    const char* first = t.data() + (t[0] == '+' ? 1 : 0);
    const char* last = t.data() + t.size();
    const auto res = std::from_chars(first, last, out, std::chars_format::general);
    if (res.ec == std::errc() && res.ptr == last) {
        return std::isfinite(out);
    }
    if (res.ec != std::errc::result_out_of_range) {
        return false;
    }
    // Overflow fails; underflow rounds towards zero as strtof does.
    const std::string copy(t);
    errno = 0;
    out = strtof_l(copy.c_str(), nullptr, cLocale());
    return std::isfinite(out);
}

std::string quotedToken(std::string_view token) {
    constexpr std::size_t kShown = 40;
    std::string s;
    for (char c : token.substr(0, kShown)) {
        const auto u = static_cast<unsigned char>(c);
        s += (u >= 0x20 && u < 0x7f) ? c : '?';
    }
    // The cut counts bytes, not letters.
    if (token.size() > kShown) {
        s += "...";
    }
    return "\"" + s + "\"";
}

}  // namespace tessary
