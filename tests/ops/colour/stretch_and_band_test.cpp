#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "ops/colour/contrast_stretch_3channels.h"
#include "ops/multichannel/mc_get_chan.h"
#include "tests/support/error_text.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

TEST(ContrastStretch3Channels, OneJointMapForAllThreeChannels) {
    RGB888Image image(1, 2);
    image.GetFirstPixelPtr()[0] = RGB888Pixel(10, 20, 30);
    image.GetFirstPixelPtr()[1] = RGB888Pixel(50, 40, 20);
    image.GetFirstPixelPtr()[0].pad = 99;
    ContrastStretch3Channels(image, 0, 255);
    // (v - 10) x 255 / 40 + 0.5, truncated.
    EXPECT_EQ(image.GetFirstPixelPtr()[0], RGB888Pixel(0, 64, 128));
    EXPECT_EQ(image.GetFirstPixelPtr()[1], RGB888Pixel(255, 191, 64));
    EXPECT_EQ(image.GetFirstPixelPtr()[0].pad, 99);
}

TEST(ContrastStretch3Channels, SixteenBitMaximumStartsAtZero) {
    // All values negative: the maximum is taken as 0, so -4 maps to 0 and 0 would map to 255.
    RGB161616Image image(1, 1);
    image.GetFirstPixelPtr()[0] = RGB161616Pixel(-4, -2, -4);
    ContrastStretch3Channels(image, 0, 255);
    EXPECT_EQ(image.GetFirstPixelPtr()[0], RGB161616Pixel(0, 128, 0));
}

TEST(ContrastStretch3Channels, ExtremesAnywhereInALongImage) {
    // The extremes in different channels of pixels far apart, one in the loop's last lanes.
    struct Case {
        std::int64_t lowAt, highAt;
    };
    for (const Case c : {Case{997, 5}, Case{0, 1000}, Case{640, 639}}) {
        RGB888Image image(1, 1001);
        RGB888Pixel* p = image.GetFirstPixelPtr();
        for (std::int64_t i = 0; i < 1001; ++i) p[i] = RGB888Pixel(100, 110, 120);
        p[c.lowAt].third = 20;
        p[c.highAt].first = 220;
        ContrastStretch3Channels(image, 0, 200);
        // (v - 20) x 200 / 200 + 0.5, truncated: v - 20.
        EXPECT_EQ(p[c.lowAt].third, 0) << c.lowAt;
        EXPECT_EQ(p[c.highAt].first, 200) << c.highAt;
        EXPECT_EQ(p[500], RGB888Pixel(80, 90, 100));
    }
}

TEST(ContrastStretch3Channels, OneValueStaysAndErrorsComeFirst) {
    RGB888Image flat(2, 2);
    for (int i = 0; i < 4; ++i) flat.GetFirstPixelPtr()[i] = RGB888Pixel(7, 7, 7);
    ContrastStretch3Channels(flat, 0, 255);
    EXPECT_EQ(flat.GetFirstPixelPtr()[3], RGB888Pixel(7, 7, 7));

    EXPECT_EQ(ErrorOf<std::exception>([&] { ContrastStretch3Channels(flat, 10, 9); }), "[ContrastStretch3Channels] high < low");
    HSV161616Image empty;
    EXPECT_EQ(ErrorOf<std::exception>([&] { ContrastStretch3Channels(empty, 0, 1); }),
              "[ContrastStretch3Channels] image is not initialised");
}

TEST(MCGetChan, TakesOneBandAtTheLogicalWidth) {
    Int16Image image(2, 6);  // 3 bands, logical width 2
    image.SetNrChans(3);
    for (int i = 0; i < 12; ++i) image.GetFirstPixelPtr()[i] = static_cast<short>(i);
    Int16Image band;
    MCGetChan(image, band, 2);
    ASSERT_EQ(band.GetHeight(), 2);
    ASSERT_EQ(band.GetWidth(), 2);
    EXPECT_EQ(band.GetNrChans(), 1);
    const short expected[] = {2, 5, 8, 11};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(band.GetFirstPixelPtr()[i], expected[i]);
}

TEST(MCGetChan, RefusalsInTheirOrder) {
    ByteImage image(1, 4);
    image.SetNrChans(2);
    ByteImage band;
    EXPECT_EQ(ErrorOf<std::exception>([&] { MCGetChan(image, band, 2); }), "[MCGetChan] chan must be in [0..nrBands-1]");
    EXPECT_EQ(ErrorOf<std::exception>([&] { MCGetChan(image, band, -1); }), "[MCGetChan] chan must be in [0..nrBands-1]");
    EXPECT_EQ(ErrorOf<std::exception>([&] { MCGetChan(image, image, 5); }), "[MCGetChan] image and chan are the same image");
    ByteImage empty;
    EXPECT_EQ(ErrorOf<std::exception>([&] { MCGetChan(empty, band, 0); }), "[MCGetChan] image is not initialised");
}

// The joint stretch of three channels, pixel by pixel from its definition: extremes searched
// from 255 / 32767 down and from 0 up over the three channels, each value then mapped by
// (v - min) x (high - low) / (max - min) + 0.5 + low, truncated to the channel.
template <class P>
void JointStretchReference(ColorImage<P>& image, int low, int high) {
    using Channel = typename P::Channel;
    int lo = sizeof(Channel) == 1 ? 255 : 32767, hi = 0;
    P* p = image.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < image.NrPixels(); ++i)
        for (const int v : {int(p[i].first), int(p[i].second), int(p[i].third)}) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    if (lo == hi) return;
    const double step = (double(high) - double(low)) / (double(hi) - double(lo));
    auto map = [&](Channel& c) { c = NumericCast<Channel>(double(int(c) - lo) * step + 0.5 + double(low)); };
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) {
        map(p[i].first);
        map(p[i].second);
        map(p[i].third);
    }
}

template <class Img>
class JointStretchTest : public ::testing::Test {};
using JointStretchClasses = ::testing::Types<RGB888Image, HSV888Image, YUV161616Image, RGB161616Image>;
TYPED_TEST_SUITE(JointStretchTest, JointStretchClasses);

// Every 8-bit value (the fourth byte kept whatever it holds), random 16-bit values of both signs,
// a maximum below zero, ranges that overflow the channel, and pixel counts that end inside a
// vector block.
TYPED_TEST(JointStretchTest, MatchesThePixelDefinition) {
    using P = typename TypeParam::PixelType;
    using Channel = typename P::Channel;
    struct Range {
        int low, high;
    };
    const Range ranges[] = {{0, 255}, {20, 219}, {-1000, 70000}, {5, 5}};
    std::mt19937 random(3);
    for (const int pixels : {1031, 16, 7})
        for (const bool negative : {false, true})
            for (const Range r : ranges) {
                TypeParam image(1, pixels);
                auto* bytes = reinterpret_cast<std::uint8_t*>(image.GetFirstPixelPtr());
                for (std::size_t i = 0; i < sizeof(P) * static_cast<std::size_t>(pixels); ++i)
                    bytes[i] = static_cast<std::uint8_t>(sizeof(P) == 4 ? (i * 7 + 3) : random());
                if (negative && sizeof(Channel) == 2)
                    for (std::int64_t i = 0; i < pixels; ++i) image.GetFirstPixelPtr()[i].second = static_cast<Channel>(-(i % 300) - 1);
                TypeParam expected = image;
                JointStretchReference(expected, r.low, r.high);
                ContrastStretch3Channels(image, r.low, r.high);
                EXPECT_TRUE(korv_test::SameBytes(image, expected)) << pixels << " " << r.low << ".." << r.high;
            }
}

// Images of several reduction blocks, on one thread and on several: the extremes lie in
// different blocks, away from the first.
TYPED_TEST(JointStretchTest, SameOnOneAndOnSeveralThreads) {
    using P = typename TypeParam::PixelType;
    std::mt19937 random(11);
    TypeParam image(5, 13001);
    auto* bytes = reinterpret_cast<std::uint8_t*>(image.GetFirstPixelPtr());
    for (std::size_t i = 0; i < sizeof(P) * static_cast<std::size_t>(image.NrPixels()); ++i)
        bytes[i] = static_cast<std::uint8_t>(random() % 64 + 64);
    image.GetFirstPixelPtr()[40000].second = 3;
    image.GetFirstPixelPtr()[61234].third = 250;
    TypeParam expected = image;
    JointStretchReference(expected, 10, 240);
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        TypeParam got = image;
        ContrastStretch3Channels(got, 10, 240);
        EXPECT_TRUE(korv_test::SameBytes(got, expected)) << parallel;
    }
}

}  // namespace

namespace {
// The stretch of every channel value written out: the joint extremes (8-bit channels searched
// from 255/0, 16-bit ones from 32767/0), then (v - min) x step + 0.5 + low truncated and kept in
// the channel's low bits.
template <class P>
void ExpectStretchOfEveryChannel(const ColorImage<P>& before, int low, int high) {
    using C = typename P::Channel;
    int min = sizeof(C) == 1 ? 255 : 32767, max = 0;
    const P* b = before.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < before.NrPixels(); ++i)
        for (int v : {int(b[i].first), int(b[i].second), int(b[i].third)}) min = std::min(min, v), max = std::max(max, v);
    ColorImage<P> img(before);
    ContrastStretch3Channels(img, low, high);
    const double step = (double(high) - double(low)) / (double(max) - double(min));
    const auto map = [&](C v) {
        return min == max ? v : static_cast<C>(static_cast<std::int32_t>(double(v - min) * step + 0.5 + double(low)));
    };
    const P* a = img.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < before.NrPixels(); ++i) {
        ASSERT_EQ(a[i].first, map(b[i].first)) << "pixel " << i;
        ASSERT_EQ(a[i].second, map(b[i].second)) << "pixel " << i;
        ASSERT_EQ(a[i].third, map(b[i].third)) << "pixel " << i;
        if constexpr (sizeof(P) == 4) {
            ASSERT_EQ(a[i].pad, b[i].pad) << "pixel " << i;
        }
    }
}
}  // namespace

// Random channel values (and pad bytes, which take no part and are kept) at sizes no multiple
// of a vector, narrow and wide 16-bit ranges, negative 16-bit values, on one thread and on all.
TEST(ContrastStretch3Channels, EveryChannelAsTheRuleAtOddSizes) {
    const std::pair<int, int> sizes[] = {{1, 1}, {3, 37}, {301, 517}};
    const std::pair<int, int> ranges16[] = {{-300, -100}, {-32768, 32767}, {1000, 1255}, {0, 256}};
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        std::mt19937 random(21);
        for (const auto& [h, w] : sizes) {
            SCOPED_TRACE(std::to_string(h) + "x" + std::to_string(w) + (parallel ? " all threads" : " one thread"));
            std::uniform_int_distribution<int> byte(0, 255), inner(40, 200);
            RGB888Image bytes(h, w), narrowBytes(h, w);
            for (std::int64_t i = 0; i < bytes.NrPixels(); ++i) {
                RGB888Pixel& p = bytes.GetFirstPixelPtr()[i];
                p = RGB888Pixel(byte(random), byte(random), byte(random));
                p.pad = static_cast<std::uint8_t>(byte(random));
                RGB888Pixel& q = narrowBytes.GetFirstPixelPtr()[i];
                q = RGB888Pixel(inner(random), inner(random), inner(random));
                q.pad = static_cast<std::uint8_t>(i % 2 == 0 ? 0 : 255);
            }
            ExpectStretchOfEveryChannel(bytes, 0, 255);
            ExpectStretchOfEveryChannel(narrowBytes, 10, 250);
            for (const auto& [lo, hi] : ranges16) {
                std::uniform_int_distribution<int> draw(lo, hi);
                RGB161616Image wide(h, w);
                for (std::int64_t i = 0; i < wide.NrPixels(); ++i)
                    wide.GetFirstPixelPtr()[i] = RGB161616Pixel(static_cast<std::int16_t>(draw(random)),
                                                                static_cast<std::int16_t>(draw(random)),
                                                                static_cast<std::int16_t>(draw(random)));
                ExpectStretchOfEveryChannel(wide, 0, 255);
                ExpectStretchOfEveryChannel(wide, -1000, 70000);
            }
        }
    }
}
