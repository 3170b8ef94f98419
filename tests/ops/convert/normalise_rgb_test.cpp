/*
 * Checks NormaliseRGB, which works in place: each channel is divided by the pixel's channel sum,
 * and each plane is then stretched over the image to 0..255. The tests compare pixels as text and
 * also cover planes without a range, the fourth byte and images that are refused.
 */
#include <gtest/gtest.h>

#include "ops/convert/normalise_rgb.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Row;
using korv_test::Text;
using korv_test::Values;

namespace {
template <class Img>
std::vector<std::string> Texts(const Img& img) {
    std::vector<std::string> texts;
    for (const auto& p : Values(img)) texts.push_back(Text(p));
    return texts;
}
using Strings = std::vector<std::string>;
}  // namespace

TEST(NormaliseRGB, PureColoursStayPure) {
    auto img = Row<RGB888Image>({{255, 0, 0}, {0, 0, 255}});
    NormaliseRGB(img);
    EXPECT_EQ(Texts(img), (Strings{"(255,0,0)", "(0,0,255)"}));
}

TEST(NormaliseRGB, ConstantPlanesAreNotStretched) {
    // Red is 200/200 = 1 in both pixels, so the plane has no range to stretch and keeps the plain
    // quotient 1 instead of 255.
    auto img = Row<RGB888Image>({{200, 0, 0}, {200, 0, 0}});
    NormaliseRGB(img);
    EXPECT_EQ(Texts(img), (Strings{"(1,0,0)", "(1,0,0)"}));
}

TEST(NormaliseRGB, EachChannelStretchedOnItsOwn) {
    // Chromaticities: R 1/4, 1/2, 0 -> 127, 255, 0; G 1/4, 1/4, 0.5 -> 0, 0, 255; B 1/2, 1/4, 1/2 -> 255, 0, 255.
    auto img = Row<RGB161616Image>({{10, 10, 20}, {20, 10, 10}, {0, 30, 30}});
    NormaliseRGB(img);
    EXPECT_EQ(Texts(img), (Strings{"(127,0,255)", "(255,0,0)", "(0,255,255)"}));
}

TEST(NormaliseRGB, FourthByteKeepsItsValue) {
    auto img = Row<RGB888Image>({{255, 0, 0}, {0, 0, 255}});
    img.GetFirstPixelPtr()[0].pad = 7;
    NormaliseRGB(img);
    EXPECT_EQ(img.GetFirstPixelPtr()[0].pad, 7);
}

TEST(NormaliseRGB, ZeroSumFailsAndLeavesTheImage) {
    // The pixel that fails comes second, so an unchanged first pixel shows that nothing is written
    // before the whole image has passed.
    auto img = Row<RGB888Image>({{1, 2, 3}, {0, 0, 0}});
    EXPECT_EQ(ErrorOf([&] { NormaliseRGB(img); }),
              "[NormaliseRGB] can not perform operator on image with pixels with value (0,0,0)");
    EXPECT_EQ(Texts(img), (Strings{"(1,2,3)", "(0,0,0)"}));

    // The sum decides, not the single channels: 5 - 5 + 0 is zero as well.
    auto signedImg = Row<RGB161616Image>({{5, -5, 0}, {1, 1, 1}});
    EXPECT_EQ(ErrorOf([&] { NormaliseRGB(signedImg); }),
              "[NormaliseRGB] can not perform operator on image with pixels with value (0,0,0)");
    EXPECT_EQ(Texts(signedImg), (Strings{"(5,-5,0)", "(1,1,1)"}));
}

TEST(NormaliseRGB, UninitialisedImage) {
    RGB888Image empty;
    EXPECT_EQ(ErrorOf([&] { NormaliseRGB(empty); }), "[NormaliseRGB] src is not initialised");
}
