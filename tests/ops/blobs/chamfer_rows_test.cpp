#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/blobs/distance_transform.h"
#include "tests/ops/blobs/blob_test_support.h"

using namespace QZ_Korvcore_V3;

namespace {
template <class Img>
class ChamferRowsTest : public ::testing::Test {};
TYPED_TEST_SUITE(ChamferRowsTest, korv_test::BlobImageClasses);

// The two-mask transform pixel by pixel, straight from its definition: cells by their place in
// the mask, sums wrapping in the pixel type.
template <class T>
void PlainChamferPass(std::vector<T>& p, int h, int w, const Mask<int>& m, bool forward) {
    const int y0 = m.orgY, y1 = h - m.height + m.orgY, x0 = m.orgX, x1 = w - m.width + m.orgX;
    auto visit = [&](int y, int x) {
        T& pixel = p[static_cast<std::size_t>(y) * w + x];
        if (pixel == 0) return;
        bool any = false;
        T best = 0;
        for (int cy = 0; cy < m.height; ++cy)
            for (int cx = 0; cx < m.width; ++cx) {
                const int weight = m.values[static_cast<std::size_t>(cy) * m.width + cx];
                if (weight == 0) continue;
                const T under = p[static_cast<std::size_t>(y + cy - m.orgY) * w + (x + cx - m.orgX)];
                const T sum = static_cast<T>(static_cast<unsigned>(under) + static_cast<unsigned>(static_cast<T>(weight)));
                if (!any || sum < best) best = sum;
                any = true;
            }
        if (any && (forward || best < pixel)) pixel = best;
    };
    if (forward) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) visit(y, x);
    } else {
        for (int y = y1; y >= y0; --y)
            for (int x = x1; x >= x0; --x) visit(y, x);
    }
}

// Zeros with probability 1 - density, other pixels any value of the type (all 8-bit values
// occur), so sums wrap and signed pixels compare below zero.
template <class Img>
Img RandomObjects(int h, int w, double density, std::uint32_t seed) {
    using T = typename Img::PixelType;
    Img img(h, w);
    std::mt19937 gen(seed);
    std::bernoulli_distribution on(density);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        const auto v = static_cast<T>(gen() >> 3);
        img.GetFirstPixelPtr()[i] = on(gen) ? (v != 0 ? v : T(1)) : T(0);
    }
    return img;
}

template <class Img>
void ExpectPlainResult(const Img& src, const Mask<int>& forward, const Mask<int>& backward, const std::string& what) {
    using T = typename Img::PixelType;
    const int h = src.GetHeight(), w = src.GetWidth();
    std::vector<T> expected(src.GetFirstPixelPtr(), src.GetFirstPixelPtr() + src.NrPixels());
    PlainChamferPass(expected, h, w, forward, true);
    PlainChamferPass(expected, h, w, backward, false);
    Img img = src;
    DistanceT(img, forward, backward);
    const std::vector<T> got(img.GetFirstPixelPtr(), img.GetFirstPixelPtr() + img.NrPixels());
    if (got == expected) return;
    std::size_t i = 0;
    while (got[i] == expected[i]) ++i;
    ADD_FAILURE() << what << " " << h << "x" << w << ": first difference at x " << i % w << " y " << i / w
                  << ": " << +got[i] << " instead of " << +expected[i];
}

struct MaskPair {
    const char* what;
    Mask<int> forward, backward;
};

std::vector<MaskPair> EuclideanPairs() {
    std::vector<MaskPair> pairs;
    const struct { EDTMask mask; double precision, ydivx; const char* what; } kinds[] = {
        {EDTMask::EDTMask3x3, 10, 1, "3x3"},   {EDTMask::EDTMask5x5, 10, 1, "5x5"},
        {EDTMask::EDTMask7x7, 10, 1, "7x7"},   {EDTMask::EDTMask5x5, 10, 2, "5x5 ydivx 2"},
        {EDTMask::EDTMask7x7, 300, 1, "7x7 weights past 8 bits"},
    };
    for (const auto& k : kinds) {
        MaskPair pair{k.what, {}, {}};
        EuclideanDistanceMasks(k.mask, k.precision, k.ydivx, pair.forward, pair.backward);
        pairs.push_back(pair);
    }
    return pairs;
}

// Masks of the general form: some give the row kernel cells it must read before the pass
// changes them (the origin, the rest of the row ahead, rows below, an origin off the centre),
// others reach back along the row further than one pixel or not at all and take the plain loop.
std::vector<MaskPair> GeneralPairs() {
    return {
        {"origin and the row ahead", Mask<int>(3, 3, 1, 1, {3, 2, 3, 1, 5, 1, 0, 0, 0}),
         Mask<int>(3, 3, 1, 1, {0, 0, 0, 1, 5, 1, 3, 2, 3})},
        {"rows on both sides", Mask<int>(3, 3, 1, 1, {3, 2, 3, 4, 0, 0, 0, 7, 9}),
         Mask<int>(3, 3, 1, 1, {9, 7, 0, 0, 0, 4, 3, 2, 3})},
        {"origin off the centre", Mask<int>(2, 3, 2, 1, {1, 2, 3, 0, 2, 0}), Mask<int>(2, 3, 0, 0, {0, 2, 0, 3, 2, 1})},
        {"two steps back", Mask<int>(3, 5, 2, 1, {0, 3, 2, 3, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         Mask<int>(3, 5, 2, 1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 6, 0, 3, 2, 3, 0})},
        {"both steps back", Mask<int>(3, 5, 2, 1, {0, 3, 2, 3, 0, 6, 2, 0, 0, 0, 0, 0, 0, 0, 0}),
         Mask<int>(3, 5, 2, 1, {0, 0, 0, 0, 0, 0, 0, 0, 2, 6, 0, 3, 2, 3, 0})},
        {"no step back", Mask<int>(3, 3, 1, 1, {3, 2, 3, 0, 0, 0, 0, 0, 0}), Mask<int>(3, 3, 1, 1, {0, 0, 0, 0, 0, 0, 3, 2, 3})},
        {"only the step back", Mask<int>(1, 3, 1, 0, {1, 0, 0}), Mask<int>(1, 3, 1, 0, {0, 0, 1})},
    };
}
}  // namespace

// Every row width up to 70 and around 128, with a few heights, one row and one column.
TYPED_TEST(ChamferRowsTest, MatchesThePlainTransformOnEveryWidth) {
    std::vector<MaskPair> pairs = EuclideanPairs();
    for (MaskPair& pair : GeneralPairs()) pairs.push_back(pair);
    std::vector<std::pair<int, int>> sizes;
    for (int w = 1; w <= 70; ++w)
        for (int h : {1, 2, 7, 12}) sizes.emplace_back(h, w);
    for (int w : {127, 128, 129})
        for (int h : {1, 9}) sizes.emplace_back(h, w);
    for (int h : {2, 30, 70}) sizes.emplace_back(h, 1);
    std::uint32_t seed = 1;
    for (const MaskPair& pair : pairs)
        for (const auto& [h, w] : sizes)
            for (double density : {0.6, 0.97}) {
                const auto src = RandomObjects<TypeParam>(h, w, density, seed++);
                ExpectPlainResult(src, pair.forward, pair.backward, pair.what);
            }
}

// Rows of about 2048 pixels, with two rows of a mask about 4 KB apart, and vector loops with tails.
TYPED_TEST(ChamferRowsTest, MatchesThePlainTransformOnWideRows) {
    std::uint32_t seed = 100;
    for (const MaskPair& pair : EuclideanPairs())
        for (int w : {2047, 2048, 2049}) {
            auto src = korv_test::RandomBinary<TypeParam>(12, w, 0.99, seed++);
            ExpectPlainResult(src, pair.forward, pair.backward, pair.what);
            src = RandomObjects<TypeParam>(12, w, 0.9, seed++);
            ExpectPlainResult(src, pair.forward, pair.backward, pair.what);
        }
}
