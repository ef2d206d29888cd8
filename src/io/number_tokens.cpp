#include "io/number_tokens.h"

#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <locale.h>

namespace tessary {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

locale_t cLocale() {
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

// Most coordinates have few digits: m x 10^e with m < 2^24 and |e| <= 10 are two floats held
// exactly, and one IEEE multiplication or division then rounds the exact value correctly, as
// strtof does. Returns false (out untouched) when the token is not of that simple form.
bool parseShortDecimal(std::string_view t, float& out) {
    static constexpr float kPow10[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    std::size_t i = 0;
    const std::size_t n = t.size();
    const bool negative = n > 0 && t[0] == '-';
    if (n > 0 && (t[0] == '+' || t[0] == '-')) {
        ++i;
    }
    std::uint32_t m = 0;
    int digits = 0;
    int scale = 0;
    while (i < n && isDigit(t[i])) {
        m = m * 10 + static_cast<std::uint32_t>(t[i] - '0');
        ++i;
        if (++digits > 8) {
            return false;
        }
    }
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && isDigit(t[i])) {
            m = m * 10 + static_cast<std::uint32_t>(t[i] - '0');
            ++i;
            ++scale;
            if (++digits > 8) {
                return false;
            }
        }
    }
    if (i != n || digits == 0 || m > (1u << 24) || scale > 10) {
        return false;
    }
    float v = static_cast<float>(m) / kPow10[scale];
    out = negative ? -v : v;
    return true;
}

}  // namespace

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
    if (token.size() > kShown) {
        s += "...";
    }
    return "\"" + s + "\"";
}

}  // namespace tessary
