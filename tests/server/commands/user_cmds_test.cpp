/*
 * Checks per-channel arithmetic on tiny 16-bit images with hand-computed results: gains applied to
 * an RGB image in place, and a raw image scaled to a target value in a separate RGB image.
 */
#include <gtest/gtest.h>

#include "server/user_cmds.h"

namespace {

using namespace QZ_Korvcore_V3;

TEST(MultiplyChannels, TruncatesTowardZeroAndKeepsTheLow16Bits) {
    RGB161616Image image(1, 2);
    // -7 and 7 tell truncation from rounding down, which would turn -3.5 into -4.
    image.GetFirstPixelPtr()[0] = RGB161616Pixel(-7, 100, 30000);
    image.GetFirstPixelPtr()[1] = RGB161616Pixel(7, -100, 1);
    MultiplyChannels(image, 0.5, 1.99, 2.0);
    // -3.5 -> -3; 199 -> 199; 60000 -> -5536 (no saturation).
    EXPECT_EQ(image.GetFirstPixelPtr()[0], RGB161616Pixel(-3, 199, -5536));
    EXPECT_EQ(image.GetFirstPixelPtr()[1], RGB161616Pixel(3, -199, 2));
}

TEST(WhiteBalanceRawImage, EqualMeansGetOnlyTheTargetScaling) {
    Int16Image raw(4, 4);
    // A constant image gives each channel the mean 100, so each gain is 250 / 100 = 2.5.
    for (std::int64_t i = 0; i < raw.NrPixels(); ++i) raw.GetFirstPixelPtr()[i] = 100;
    RGB161616Image dest;
    WhiteBalanceRawImage(raw, dest, XYCoord{0, 0}, HeightWidth(2, 2), 250, CFAType::BayerGB);
    ASSERT_EQ(dest.GetHeight(), 4);  // the whole raw image, not the window
    ASSERT_EQ(dest.GetWidth(), 4);
    for (std::int64_t i = 0; i < dest.NrPixels(); ++i) {
        EXPECT_EQ(dest.GetFirstPixelPtr()[i], RGB161616Pixel(250, 250, 250)) << i;
    }
}

TEST(WhiteBalanceRawImage, AWindowOutsideTheImageFailsInROI) {
    Int16Image raw(4, 4);
    RGB161616Image dest;
    // The window starts at 10, beyond the 4 by 4 image.
    EXPECT_THROW(WhiteBalanceRawImage(raw, dest, XYCoord{10, 10}, HeightWidth(2, 2), 250, CFAType::BayerGB), std::exception);
}

}  // namespace
