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

// The token in quotes for a message: at most 40 characters, unprintable bytes as '?'.
std::string quotedToken(std::string_view token);

}  // namespace tessary
