/*
 * Checks NormaliseHue, which scores each pixel by how near its hue is to a reference: 1 for the
 * same hue, falling to 0 half way round the circle, and a caller's fixed value for pixels too dark
 * or too grey. Hand-worked cases run through ExpectHueCases for byte and 16-bit pixels.
 * ExpectEveryByteHue then compares a larger image with the rule written out plainly. Results are
 * compared exactly, so the expected values must be rounded as the code rounds them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "ops/spectral/hue_normalisation.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {

struct HueCase {
    int h, s, v;     // the pixel
    int reference;
    double want;     // before rounding to the destination's precision
};

template <class P, class R>
void ExpectHueCases(const std::vector<HueCase>& cases, int minValue, int minSaturation, float value) {
    using C = typename P::Channel;
    ColorImage<P> src(1, static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i)
        src.GetFirstPixelPtr()[i] = P(static_cast<C>(cases[i].h), static_cast<C>(cases[i].s), static_cast<C>(cases[i].v));
    // One reference per call, so every case runs alone against its own.
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Starts with the wrong shape, 3 x 1, so the size checks show that the call resizes it.
        // Only pixel i is compared, because the others are scored against a reference that is not
        // theirs.
        RealImage<R> dest(3, 1);
        // The minimum for value comes before the one for saturation, the reverse of their order in
        // the pixel.
        NormaliseHue<P, R>(src, static_cast<C>(cases[i].reference), static_cast<C>(minValue),
                           static_cast<C>(minSaturation), dest, value);
        ASSERT_EQ(dest.GetHeight(), 1);
        ASSERT_EQ(dest.GetWidth(), static_cast<int>(cases.size()));
        EXPECT_EQ(dest.GetFirstPixelPtr()[i], static_cast<R>(cases[i].want))
            << "hue " << cases[i].h << " reference " << cases[i].reference;
    }
}

}  // namespace

TEST(NormaliseHue, ScoresTheDistanceRoundTheHueCircle) {
    // Hue 129 against 0 differs by 129, more than 127, so the short way round is 255 - 129 = 126
    // and the score 1 - 126 / 127.
    const std::vector<HueCase> bytes{
        {40, 50, 50, 40, 1},  {127, 50, 50, 0, 0},  {128, 50, 50, 0, 0},
        {129, 50, 50, 0, 1 - 126.0f / 127.0f},  {5, 50, 50, 250, 1 - 10.0f / 127.0f},
        {0, 50, 50, 255, 1},  // the circle closes at 255: 0 and 255 are one hue
        {1, 50, 50, 255, 1 - 1.0f / 127.0f},
        {40, 9, 50, 40, -1},  // too grey
        {40, 50, 9, 40, -1},  // too dark
        {40, 10, 10, 40, 1},  // at both minimums still coloured
    };
    ExpectHueCases<HSV888Pixel, float>(bytes, 10, 10, -1.0f);
    std::vector<HueCase> bytesD = bytes;
    // These three fractions were worked out in float above; a double result needs them in double
    // to be equal. The indices follow the order of the list.
    bytesD[3].want = 1 - 126.0 / 127.0;
    bytesD[4].want = 1 - 10.0 / 127.0;
    bytesD[6].want = 1 - 1.0 / 127.0;
    ExpectHueCases<HSV888Pixel, double>(bytesD, 10, 10, -1.0f);

    // Here the circle closes at 32767: 32000 lies 767 from 0, and half way round is 16383.
    const std::vector<HueCase> wide{
        {32000, 5, 5, 0, 1 - 767.0 / 16383.0}, {16383, 5, 5, 0, 0}, {100, 5, 5, 100, 1},
        {100, -1, 5, 100, 0.25},  // signed comparison: -1 is below 0
    };
    ExpectHueCases<HSV161616Pixel, double>(wide, 0, 0, 0.25f);
}

TEST(NormaliseHue, MinimumsOfZeroScoreEveryBytePixel) {
    // An unsigned byte cannot be below 0, so -5 must not appear.
    ExpectHueCases<HSV888Pixel, float>({{10, 0, 0, 10, 1}, {0, 0, 0, 0, 1}}, 0, 0, -5.0f);
}

TEST(NormaliseHue, RefusesAnEmptySourceAndLeavesDest) {
    HSV888Image empty;
    FloatImage dest(2, 2);
    EXPECT_EQ(ErrorOf([&] { NormaliseHue<HSV888Pixel, float>(empty, 0, 0, 0, dest, 0.0f); }),
              "[NormaliseHue] src is not initialised");
    EXPECT_EQ(dest.GetWidth(), 2);
}

// Every byte hue against several references, saturations and values on both sides of the
// minimums, in an image wide enough for vector lanes and an odd remainder: each pixel as the
// plain rule gives it.
template <class R>
void ExpectEveryByteHue() {
    const int width = 256 * 3 + 5;
    HSV888Image src(4, width);
    // 7 is odd, so i * 7 passes through all 256 hues in every 256 pixels. Saturation cycles
    // through 8 to 12 and value through 9 to 11, around the minimum of 10.
    for (int i = 0; i < 4 * width; ++i)
        src.GetFirstPixelPtr()[i] = HSV888Pixel(static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(8 + i % 5),
                                                static_cast<std::uint8_t>(9 + i % 3));
    for (const int reference : {0, 1, 40, 127, 128, 200, 255}) {
        RealImage<R> dest;
        NormaliseHue<HSV888Pixel, R>(src, static_cast<std::uint8_t>(reference), 10, 10, dest, -0.5f);
        ASSERT_EQ(dest.NrPixels(), src.NrPixels());
        for (int i = 0; i < 4 * width; ++i) {
            const HSV888Pixel p = src.GetFirstPixelPtr()[i];
            R want = static_cast<R>(-0.5f);
            if (p.third >= 10 && p.second >= 10) {
                const int diff = std::abs(int{p.first} - reference);
                // The distance stays within 0..127: hue 200 against 0 gives 255 - 200 = 55.
                const int dist = diff <= 127 ? diff : 255 - diff;
                // The float case divides in float but subtracts in double before rounding back;
                // another order could change the last bit and break the exact comparison.
                if constexpr (std::is_same_v<R, float>) want = static_cast<R>(1.0 - static_cast<double>(dist / 127.0f));
                else want = static_cast<R>(1.0 - dist / 127.0);
            }
            ASSERT_EQ(dest.GetFirstPixelPtr()[i], want) << "pixel " << i << " reference " << reference;
        }
    }
}

TEST(NormaliseHue, EveryByteHueMatchesThePlainRule) {
    ExpectEveryByteHue<float>();
    ExpectEveryByteHue<double>();
}
