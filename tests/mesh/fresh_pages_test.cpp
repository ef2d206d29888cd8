#include "mesh/fresh_pages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace tessary {
namespace {

// Arrays on both sides of the size from which pages are populated first: growing keeps
// what was there, and filling gives the value everywhere, as the plain operations do.
TEST(FreshPages, GrowingKeepsTheValuesAndFillingSetsThemAll) {
    for (const std::size_t count : {std::size_t{1000}, std::size_t{3} << 20}) {
        SCOPED_TRACE(count);
        std::vector<std::uint64_t> values(count / 3);
        std::iota(values.begin(), values.end(), std::uint64_t{7});
        reserveFresh(values, count);
        ASSERT_GE(values.capacity(), count);
        ASSERT_EQ(values.size(), count / 3);
        EXPECT_EQ(values.front(), 7U);
        EXPECT_EQ(values.back(), 7U + count / 3 - 1);
        const auto* room = values.data();
        reserveFresh(values, count / 2);
        EXPECT_EQ(values.data(), room) << "room that is there is kept";

        std::vector<std::uint64_t> filled(5, 1);
        assignFresh(filled, count, std::uint64_t{42});
        ASSERT_EQ(filled.size(), count);
        EXPECT_EQ(std::count(filled.begin(), filled.end(), 42U), static_cast<std::ptrdiff_t>(count));
    }
}

}  // namespace
}  // namespace tessary
