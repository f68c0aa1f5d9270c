// The walk over a row's changed spans that the present and the background's
// restore share: every run of set bits comes out once, left to right, and a
// run that crosses from the first word into the second stays one run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace {

// The runs as "first-end" pairs, found one bit at a time.
std::string runsBitByBit(uint64_t low, uint64_t high)
{
    std::string runs;
    int first = -1;
    for (int span = 0; span <= 128; span++) {
        const bool set = span < 64 ? (low >> span & 1) != 0 : span < 128 && (high >> (span - 64) & 1) != 0;
        if (set && first < 0)
            first = span;
        if (!set && first >= 0) {
            runs += std::to_string(first) + "-" + std::to_string(span) + " ";
            first = -1;
        }
    }
    return runs;
}

std::string runsWalked(uint64_t low, uint64_t high)
{
    std::string runs;
    forSpanRuns(low, high,
                [&](int first, int end) { runs += std::to_string(first) + "-" + std::to_string(end) + " "; });
    return runs;
}

TEST(spanRuns, EveryRunComesOutOnceLeftToRight)
{
    const uint64_t lastSpans = (uint64_t(1) << (PLATFORM_SPANS - 64)) - 1;
    const struct {
        const char *what;
        uint64_t low, high;
        const char *runs;
    } cases[] = {
        {"nothing changed", 0, 0, ""},
        {"the first span", 1, 0, "0-1 "},
        {"the last span", 0, uint64_t(1) << (PLATFORM_SPANS - 65), "79-80 "},
        {"a run across the two words", uint64_t(3) << 62, 7, "62-67 "},
        {"the first word ends a run", uint64_t(1) << 63, 0, "63-64 "},
        {"the second word starts one", 0, 1, "64-65 "},
        {"the whole row", ~uint64_t(0), lastSpans, "0-80 "},
        {"only the second word", 0, lastSpans, "64-80 "},
        {"runs apart in both words", 0x0F00000000000F01ull, 0x8001ull, "0-1 8-12 56-60 64-65 79-80 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(runsWalked(c.low, c.high), c.runs);
        EXPECT_EQ(runsBitByBit(c.low, c.high), c.runs);
    }
}

TEST(spanRuns, AlternatingAndShiftedPatternsMatchABitByBitWalk)
{
    // Every shift of a few patterns puts their runs' edges on each side of
    // the word boundary in turn.
    const uint64_t patterns[] = {0x5555555555555555ull, 0x3333333333333333ull, 0x0F0F0F0F0F0F0F0Full, 0xFFull, 1};
    const uint64_t lastSpans = (uint64_t(1) << (PLATFORM_SPANS - 64)) - 1;
    for (uint64_t pattern : patterns) {
        for (int shift = 0; shift < 64; shift++) {
            const uint64_t low = pattern << shift;
            const uint64_t high = (shift == 0 ? 0 : pattern >> (64 - shift)) & lastSpans;
            SCOPED_TRACE(testing::Message() << std::hex << pattern << " shifted by " << std::dec << shift);
            EXPECT_EQ(runsWalked(low, high), runsBitByBit(low, high));
        }
    }
}

}  // namespace
