// Coordinates must come out as the very floats strtof makes of them, whichever path reads them.
#include "io/number_tokens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace tessary {
namespace {

// The C library's float for the token, as bits, so that -0 and 0 differ.
std::uint32_t strtofBits(const std::string& token) {
    return std::bit_cast<std::uint32_t>(std::strtof(token.c_str(), nullptr));
}

// Through parseCoordinate, and read straight from a line wherever the one-pass scan takes
// the whole token.
void expectAsStrtof(const std::string& token) {
    float parsed = 12345.0f;
    ASSERT_TRUE(parseCoordinate(token, parsed)) << token;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(parsed), strtofBits(token)) << token;
    const std::string line = token + " 7";
    float scanned = 12345.0f;
    if (scanSimpleCoordinate(line.data(), line.data() + line.size(), scanned) == line.data() + token.size()) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(scanned), strtofBits(token)) << token << " scanned";
    }
}

// The scan stops where the simple form ends, and takes nothing without a digit.
TEST(ParseCoordinate, ScanStopsWhereTheSimpleFormEnds) {
    struct Case {
        const char* text;
        std::ptrdiff_t stop;  // -1: nothing taken
    };
    for (const Case& c : {Case{"12.5 3", 4}, Case{"-0.25\n", 5}, Case{"1.5e3", 3}, Case{"7,5", 1}, Case{"3.", 2},
                          Case{"-", -1}, Case{".", -1}, Case{"x1", -1}, Case{"1234567890123456", -1}}) {
        const std::string text = c.text;
        float value = 99.0f;
        const char* end = scanSimpleCoordinate(text.data(), text.data() + text.size(), value);
        EXPECT_EQ(end == nullptr ? -1 : end - text.data(), c.stop) << c.text;
        if (end == nullptr) {
            EXPECT_EQ(value, 99.0f) << c.text << ": untouched";
        }
    }
}

TEST(ParseCoordinate, RoundsHardCasesAsStrtof) {
    const char* const cases[] = {
        // halfway between two floats, written exactly: ties go to the even float
        "16777217",
        "16777219",
        "-16777217",
        "33554434",
        "16777217.0",
        "8388608.5",
        "8388609.5",
        // just off a halfway point, on either side
        "16777217.000001",
        "16777216.999999",
        "16777217.00000001",
        "16777216.99999999",
        "8388608.50000001",
        "8388608.49999999",
        // nine digits in every position of the point
        "0.123456789",
        "-0.987654321",
        "1.23456789",
        "12.3456789",
        "123.456789",
        "1234.56789",
        "12345.6789",
        "123456.789",
        "1234567.89",
        "12345678.9",
        "123456789",
        "999999999",
        "0.999999999",
        "-0.000000001",
        ".123456789",
        "123456789.",
        "+0.333333333",
        // zeros keep their sign; leading zeros count as digits
        "-0.000000000",
        "0.000000000",
        "-0",
        "000000000000001",
        "0.00000000000001",
        // the largest and smallest the short paths take, and the first ones past them
        "999999999999999",
        "0.999999999999999",
        "9999999999999999",
        "0.9999999999999999",
        "0.000000000000001",
        "1e-15",
        "3.4028235e38",
        "1.17549435e-38",
        "1.4e-45",
        // a float's exact decimal value, and a digit more or less
        "0.100000001490116119384765625",
        "0.1000000014901161",
        "0.10000000149011612",
        "0.300000011920928955078125",
        "0.30000001192092896",
    };
    for (const char* token : cases) {
        expectAsStrtof(token);
    }
}

TEST(ParseCoordinate, RoundsRandomNineDigitNumbersAsStrtof) {
    std::mt19937_64 random(20261229);
    std::uniform_int_distribution<std::uint64_t> mantissa(0, 999999999);
    std::uniform_int_distribution<int> point(0, 9);
    for (int i = 0; i < 200000; ++i) {
        std::string digits = std::to_string(mantissa(random));
        digits.insert(0, 9 - digits.size(), '0');
        const int p = point(random);
        std::string token = (i % 2 == 0 ? "" : "-") + digits.substr(0, p) + "." + digits.substr(p);
        expectAsStrtof(token);
    }
}

// Decimals a few units of their last digit from a halfway point between two floats: some
// of them round to the very double of that halfway point, where a double rounded once more
// to float would go the wrong way.
TEST(ParseCoordinate, RoundsNumbersNearHalfwayPointsAsStrtof) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> mantissa(1.0f, 2.0f);
    std::uniform_int_distribution<int> exponent(-12, 19);
    char text[64];
    for (int i = 0; i < 100000; ++i) {
        const float f = std::ldexp(mantissa(random), exponent(random));
        const double halfway = (static_cast<double>(f) + std::nextafter(f, 3.0e38f)) / 2.0;
        const int intDigits = static_cast<int>(std::floor(std::log10(halfway))) + 1;
        const int fraction = std::max(0, 15 - intDigits - i % 3);
        std::snprintf(text, sizeof text, "%.*f", fraction, halfway);
        expectAsStrtof(text);
    }
}

TEST(ParseCoordinate, RefusesWhatIsNotAFiniteDecimal) {
    for (const char* token : {"", "-", ".", "1.2.3", "1e", "nan", "inf", "1e39", "-1e39", "0x10", "12a", "1 2"}) {
        float parsed = 0.0f;
        EXPECT_FALSE(parseCoordinate(token, parsed)) << token;
    }
    float parsed = 0.0f;
    EXPECT_FALSE(parseCoordinate(std::string_view{}, parsed)) << "the empty view past the last word";
}

}  // namespace
}  // namespace tessary
