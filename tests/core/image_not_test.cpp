/*
 * Checks the logical not of 16-bit images, which gives a new image holding 1 where the source is 0
 * and 0 elsewhere. Small hand-written rows pin the rule, and larger images run it both on the
 * calling thread and on all threads, since the split of the work must not show in the result. The
 * threading choice sits in process-wide settings, so a test that changes them has to put them
 * back.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/image_not.h"
#include "parallel/mcp_calib.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {
Int16Image Row(std::initializer_list<short> values) {
    Int16Image image(1, static_cast<int>(values.size()));
    int x = 0;
    for (short v : values) image.PixelAt(x++, 0) = v;
    return image;
}
}  // namespace

TEST(ImageNot, ZeroBecomesOneEverythingElseZero) {
    const Int16Image src = Row({0, 1, -5, 32767, -32768, 0});
    const Int16Image result = !src;
    EXPECT_EQ(result, Row({1, 0, 0, 0, 0, 1}));
    EXPECT_EQ(src, Row({0, 1, -5, 32767, -32768, 0}));  // the source is left alone
}

TEST(ImageNot, ConnectivityFlips) {
    const struct { Connected in, out; } cases[] = {
        {Connected::EightConnected, Connected::FourConnected}, {Connected::FourConnected, Connected::EightConnected}, {Connected::NotConnected, Connected::NotConnected}};
    for (const auto& c : cases) {
        Int16Image src(2, 3);
        src.SetConnected(c.in);
        const Int16Image result = !src;
        EXPECT_EQ(result.GetConnected(), c.out) << c.in;
        EXPECT_EQ(result.GetHeight(), 2);
        EXPECT_EQ(result.GetWidth(), 3);
    }
}

TEST(ImageNot, SameResultOnOneThreadAndInParallel) {
    Int16Image src(300, 301);
    // The values run from -3 to 3 and are 0 exactly where x * y leaves remainder 3 by 7, so zeros
    // and both signs are spread over the image.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 301; ++x) src.PixelAt(x, y) = static_cast<short>((x * y) % 7 - 3);
    const MCPCalib saved = mcpCalib;
    mcpCalib.autoMultiCore = true;
    mcpCalib.calibTab[OpCode::OperatorImageNot].best = 0.0;  // calling thread alone
    const Int16Image single = !src;
    mcpCalib.autoMultiCore = false;  // all threads
    const Int16Image parallel = !src;
    mcpCalib = saved;
    EXPECT_EQ(single, parallel);
    EXPECT_EQ(single.PixelAt(0, 0), 0);  // (0 * 0) % 7 - 3 = -3
    EXPECT_EQ(single.PixelAt(3, 1), 1);  // 3 % 7 - 3 = 0
}

TEST(ImageNot, EmptyImageGivesEmptyImage) {
    const Int16Image empty;
    const Int16Image result = !empty;
    EXPECT_FALSE(result.IsInitialised());
}

// Random values with the edges and zeros mixed in, at sizes no multiple of a vector's width, on
// the calling thread and shared among the team, beside the rule applied pixel by pixel.
TEST(ImageNot, EveryPixelAsTheRuleAtOddSizes) {
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 37}, {517, 519}};
    // The generator runs on through both modes and all sizes, so the two modes see different
    // values; each result is held against the rule, not against the other mode.
    std::mt19937 random(5);
    std::uniform_int_distribution<int> draw(-32768, 32767);
    const short edges[] = {0, 1, -1, -32768, 32767, 0, 0};
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (const auto& [h, w] : sizes) {
            SCOPED_TRACE(std::to_string(h) + "x" + std::to_string(w) + (parallel ? " all threads" : " one thread"));
            Int16Image src(h, w);
            short* p = src.GetFirstPixelPtr();
            // Every third pixel steps through the seven edges: pixels 0, 15, 18 and 21 are 0,
            // which random draws would seldom give.
            for (std::int64_t i = 0; i < src.NrPixels(); ++i)
                p[i] = i % 3 == 0 ? edges[(i / 3) % 7] : static_cast<short>(draw(random));
            const Int16Image result = !src;
            for (std::int64_t i = 0; i < src.NrPixels(); ++i)
                ASSERT_EQ(result.GetFirstPixelPtr()[i], p[i] == 0 ? 1 : 0) << "pixel " << i;
        }
    }
}
