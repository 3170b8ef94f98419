/*
 * Checks operator! on Int16Image: a pixel of 0 becomes 1 and other values become 0, the source
 * keeps its pixels, four- and eight-connectedness change places, and the result does not depend on
 * the number of threads. Row builds one-row images, which are then compared whole with ==.
 */
#include <gtest/gtest.h>

#include "ops/multicore/image_not.h"
#include "parallel/mcp_calib.h"

using namespace QZ_Korvcore_V3;

namespace {
Int16Image Row(std::initializer_list<short> values) {
    // The constructor takes the height first, whereas PixelAt takes x first.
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
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 301; ++x) src.PixelAt(x, y) = static_cast<short>((x * y) % 7 - 3);
    // mcpCalib is global, so it is copied here and put back before the expectations run; otherwise
    // the changed settings would carry over into later tests.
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
