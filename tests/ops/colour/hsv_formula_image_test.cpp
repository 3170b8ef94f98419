// The 8-bit HSV image conversions and YUV to RGB against the per-pixel rules over every input:
// all 2^24 RGB, HSV and YUV triples, each as one 4096 x 4096 image, and an image whose rows end
// inside a vector, on all threads and on one. The fourth byte of every result is 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "ops/colour/color_space_conversion.h"
#include "tests/ops/parallel_mode.h"

using namespace QZ_Korvcore_V3;

namespace {

// Pixel i holds the triple k = i * 40503 mod 2^24 as (k >> 16, k >> 8, k) & 255: an odd factor
// makes the 2^24 pixels of a 4096 x 4096 image every triple once, and spreads a small image's.
template <class Img>
Img Triples(int height, int width) {
    Img img(height, width);
    auto* p = img.GetFirstPixelPtr();
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(img.NrPixels()); ++i) {
        const std::uint32_t k = (i * 40503u) & 0xFFFFFFu;
        p[i] = typename Img::PixelType(static_cast<std::uint8_t>(k >> 16), static_cast<std::uint8_t>(k >> 8),
                                       static_cast<std::uint8_t>(k));
    }
    return img;
}

template <class P>
std::string HsvTripleText(const P& p) {
    return "(" + std::to_string(p.first) + "," + std::to_string(p.second) + "," + std::to_string(p.third) + ")";
}

// Every pixel of dest against rule(src pixel), stopping at the first difference.
template <class SrcImg, class DestImg, class Rule>
void ExpectEveryPixelByRule(const SrcImg& src, const DestImg& dest, Rule rule) {
    ASSERT_EQ(dest.NrPixels(), src.NrPixels());
    const auto* s = src.GetFirstPixelPtr();
    const auto* d = dest.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < src.NrPixels(); ++i) {
        const auto expected = rule(s[i]);
        if (!(d[i] == expected) || d[i].pad != 0) {
            FAIL() << HsvTripleText(s[i]) << " gives " << HsvTripleText(d[i]) << " pad " << +d[i].pad << ", not "
                   << HsvTripleText(expected);
        }
    }
}

struct HsvImageSize {
    int height, width;
};
constexpr HsvImageSize kHsvImageSizes[] = {{4096, 4096}, {3, 37}};

// dest, filled with 0xFF bytes first, after convert(src, dest): every pixel is rule(source
// pixel) with a fourth byte of 0, on all threads and on one.
template <class SrcImg, class DestImg, class Convert, class Rule>
void ExpectImagesFollowThePixelRule(Convert convert, Rule rule) {
    for (const HsvImageSize size : kHsvImageSizes) {
        const SrcImg src = Triples<SrcImg>(size.height, size.width);
        for (bool parallel : {true, false}) {
            SCOPED_TRACE(std::to_string(size.height) + " x " + std::to_string(size.width) +
                         (parallel ? ", all threads" : ", one thread"));
            korv_test::ParallelMode mode(parallel);
            DestImg dest(size.height, size.width);
            std::memset(static_cast<void*>(dest.GetFirstPixelPtr()), 0xFF,
                        static_cast<std::size_t>(dest.NrPixels()) * sizeof(typename DestImg::PixelType));
            convert(src, dest);
            ExpectEveryPixelByRule(src, dest, rule);
        }
    }
}

TEST(HsvFormulaImages, EveryRGBTripleGivesThePixelRule) {
    ExpectImagesFollowThePixelRule<RGB888Image, HSV888Image>(ConvertRGB888ToHSVImage, ConvertRGB888ToHSV888Pixel);
}

TEST(HsvFormulaImages, EveryHSVTripleGivesThePixelRule) {
    ExpectImagesFollowThePixelRule<HSV888Image, RGB888Image>(ConvertHSV888ToRGB888Image, ConvertHSV888ToRGB888Pixel);
}

TEST(HsvFormulaImages, EveryYUVTripleGivesThePixelRule) {
    ExpectImagesFollowThePixelRule<YUV888Image, RGB888Image>(ConvertYUV888ToRGB888Image, ConvertYUV888ToRGB888Pixel);
}

}  // namespace
