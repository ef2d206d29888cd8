#pragma once
// The number grammar shared by the mesh readers. Numbers never follow the user's locale.
//
// An integer is [+-]?[0-9]+; a coordinate is a decimal number
// [+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]+)? rounded to the nearest 32-bit float
// exactly as strtof rounds. The words nan and inf are not decimal numbers, and a value
// beyond the float range is refused rather than stored as infinity.
//
// No honest file writes a number of more than a few dozen characters, while a damaged one may
// hold a "number" of a gigabyte: a token longer than kMaxNumberTokenLength is refused before
// anything is converted or copied.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessary {

inline constexpr std::size_t kMaxNumberTokenLength = 4096;

enum class IntToken {
    Ok,
    NotAnInteger,  // not [+-]?[0-9]+
    TooLarge,      // an integer, but outside the 32-bit range
};

IntToken parseIntToken(std::string_view token, int& out);
inline bool parseInt(std::string_view token, int& out) {
    return parseIntToken(token, out) == IntToken::Ok;
}

bool isDecimalToken(std::string_view token);

// False unless the token is a decimal number whose float is finite.
bool parseCoordinate(std::string_view token, float& out);

// The common case of parseCoordinate read straight from the text, for parsers that would
// otherwise cut the token first: the longest [+-]?digits[.digits] prefix of [p, end), with
// the float parseCoordinate gives for a token of just that prefix. Returns where the prefix
// ends, or nullptr (out untouched) when the prefix holds no digit or needs the general
// conversion; a prefix that stops before the token ends says nothing about the token.
const char* scanSimpleCoordinate(const char* p, const char* end, float& out);

// The token in quotes for a message: at most 40 characters, unprintable bytes as '?'.
std::string quotedToken(std::string_view token);

}  // namespace tessary
