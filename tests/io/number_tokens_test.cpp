// The shared number grammar's length rule: a damaged file's endless "number" is refused
// before it is converted or copied, while any number an honest file writes still reads.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "io/number_tokens.h"
#include "support/child_process.h"

namespace tessary {
namespace {

TEST(NumberTokens, ATokenPastTheLengthLimitIsRefusedAsANumber) {
    // Underflowing (the slow path) but finite: read at the limit, refused past it.
    const std::string atLimit = "0." + std::string(kMaxNumberTokenLength - 3, '0') + "1";
    const std::string pastLimit = "0" + atLimit;
    float f = -1.0f;
    EXPECT_TRUE(parseCoordinate(atLimit, f));
    EXPECT_EQ(f, 0.0f);
    EXPECT_FALSE(parseCoordinate(pastLimit, f));
    EXPECT_FALSE(isDecimalToken(pastLimit));
    int i = 0;
    EXPECT_EQ(parseIntToken(std::string(kMaxNumberTokenLength - 1, '0') + "7", i), IntToken::Ok);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(parseIntToken(std::string(kMaxNumberTokenLength, '0') + "7", i), IntToken::NotAnInteger);
}

// A 64 MiB run of digits, parsed with 16 MiB of address space to spare: a copy of the token
// would not fit.
TEST(NumberTokens, AHugeTokenIsNotCopied) {
    if (!test::kCanLimitAddressSpace) {
        GTEST_SKIP() << "no address-space limit under the sanitizers";
    }
    const int status = test::runInChild([] {
        const std::string digits(std::size_t{64} << 20, '9');
        long pages = 0;
        if (FILE* f = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(f, "%ld", &pages) != 1) {
                pages = 0;
            }
            std::fclose(f);
        }
        const rlim_t limit = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (16 << 20);
        const rlimit r{limit, limit};
        if (setrlimit(RLIMIT_AS, &r) != 0) {
            return 10;
        }
        float f = 0.0f;
        return parseCoordinate(digits, f) ? 11 : 0;
    });
    EXPECT_EQ(status, 0) << "125: the token was copied (std::bad_alloc)";
}

}  // namespace
}  // namespace tessary
