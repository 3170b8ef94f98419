// The 8-bit RATS sums, computed without the edge image, against the edge operators themselves:
// the magnitude rule over every pair of 8-bit derivatives, and the threshold and edge sum (and
// the local selection's tile sums) of Sobel, the cleared magnitudes and plain sums, on one
// thread and on several.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "base/numeric_cast.h"
#include "ops/edges/edge_pixels.h"
#include "ops/edges/gradient_operators.h"
#include "ops/ordinal/select_replace.h"
#include "ops/rats/rats_byte_sums.h"
#include "ops/rats/robust_threshold.h"
#include "tests/ops/parallel_mode.h"
#include "tests/ops/rats/byte_magnitude_lanes.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class T>
void ExpectEveryByteMagnitudeAsTheRule() {
    int wrong = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const T ty = static_cast<T>(y), tx = static_cast<T>(x);
            const std::int32_t got = rats_detail::ByteMagnitude<T>(ty, tx);
            if (got != edge_detail::Magnitude(ty, tx) && ++wrong < 5)
                ADD_FAILURE() << "y " << int(ty) << " x " << int(tx) << ": " << got << " against "
                              << int(edge_detail::Magnitude(ty, tx));
        }
    EXPECT_EQ(wrong, 0);
}

// The same over every pair in the vector kernel's lanes, the derivatives given on the bits, at
// the target the process runs.
template <class T>
void ExpectEveryByteMagnitudeLaneAsTheRule() {
    int wrong = 0;
    for (int y = 0; y < 256; ++y) {
        std::int32_t got[256];
        std::fill_n(got, 256, -1000);
        if (!rats_test::MagnitudeLanes<T>(y, got)) return;
        for (int x = 0; x < 256; ++x) {
            const T ty = static_cast<T>(y), tx = static_cast<T>(x);
            if (got[x] != edge_detail::Magnitude(ty, tx) && ++wrong < 5)
                ADD_FAILURE() << "lanes: y " << int(ty) << " x " << int(tx) << ": " << got[x] << " against "
                              << int(edge_detail::Magnitude(ty, tx));
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(RatsByteSums, MagnitudeOfEveryPairOfDerivativesFollowsTheRule) {
    ExpectEveryByteMagnitudeAsTheRule<unsigned char>();
    ExpectEveryByteMagnitudeAsTheRule<char>();
    ExpectEveryByteMagnitudeLaneAsTheRule<unsigned char>();
    ExpectEveryByteMagnitudeLaneAsTheRule<char>();
}

// The plain reference: the Sobel magnitude image, [0, minEdge] cleared, then the sums.
template <class T>
std::pair<double, T> RatsByteReference(const OrdImage<T>& image, T minEdge) {
    OrdImage<T> edges, direction;
    Sobel(image, edges, direction, GradientMagnitude, T(100), T(0));
    SetSelectedToValue(edges, T(0), minEdge, T(0));
    double weighted = 0, edgeSum = 0;
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) {
        weighted += double(image.GetFirstPixelPtr()[i]) * double(edges.GetFirstPixelPtr()[i]);
        edgeSum += double(edges.GetFirstPixelPtr()[i]);
    }
    return {edgeSum, edgeSum > 0 ? NumericCast<T>(weighted / edgeSum) : T(0)};
}

template <class Img>
void ExpectRatsAsTheEdgeImage() {
    using T = typename Img::PixelType;
    struct Size {
        int height, width;
    };
    // Widths about the 64-lane blocks, the split of long rows and the folding of lane sums too.
    const Size sizes[] = {{1, 1},  {1, 40},  {40, 1},  {2, 2},   {3, 70},  {97, 131}, {64, 300},
                          {5, 15}, {4, 16},  {6, 17},  {2, 33},  {9, 47},  {3, 63},   {4, 64},
                          {5, 65}, {3, 127}, {2, 129}, {2, 16385}, {520, 520}};
    std::mt19937 gen(5);
    for (const Size& size : sizes) {
        Img image(size.height, size.width);
        T* p = image.GetFirstPixelPtr();
        // Random bytes, and in the larger images smooth stretches (small derivatives) too.
        for (std::int64_t i = 0; i < image.NrPixels(); ++i)
            p[i] = static_cast<T>(i % 300 < 150 ? gen() : (i % 300) / 7 + gen() % 3);
        for (int minEdge : {0, 3, 40, 120}) {
            const auto [wantSum, wantThreshold] = RatsByteReference<T>(image, static_cast<T>(minEdge));
            for (bool parallel : {false, true}) {
                const korv_test::ParallelMode mode(parallel);
                const std::string where = std::to_string(size.height) + "x" + std::to_string(size.width) +
                                          " minEdge " + std::to_string(minEdge) + (parallel ? " parallel" : "");
                T threshold = 7;
                if (!(wantSum > 0)) {
                    EXPECT_EQ(korv_test::ErrorOf([&] { RATS(image, static_cast<T>(minEdge), threshold); }),
                              "[RATS] can not find specified edges")
                        << where;
                    EXPECT_EQ(threshold, 7) << where;
                    continue;
                }
                EXPECT_EQ(RATS(image, static_cast<T>(minEdge), threshold), wantSum) << where;
                EXPECT_EQ(int(threshold), int(wantThreshold)) << where;
            }
        }
    }
}

TEST(RatsByteSums, ThresholdAndEdgeSumAsFromTheEdgeImage) {
    ExpectRatsAsTheEdgeImage<ByteImage>();
    ExpectRatsAsTheEdgeImage<Int8Image>();
}

// The local selection's finest tiles: per tile the plain sums over the cleared edge image.
template <class Img>
void ExpectTileSumsAsTheEdgeImage() {
    using T = typename Img::PixelType;
    struct Case {
        int side, tilesPerSide;
    };
    // Tiles narrower than, as wide as and wider than a 64-lane block, and cut across blocks.
    const Case cases[] = {{2, 2}, {40, 8}, {96, 32}, {64, 2}, {130, 2}, {256, 4}, {200, 8}};
    std::mt19937 gen(11);
    for (const Case& c : cases) {
        Img image(c.side, c.side);
        T* p = image.GetFirstPixelPtr();
        for (std::int64_t i = 0; i < image.NrPixels(); ++i)
            p[i] = static_cast<T>(i % 500 < 200 ? gen() : (i % 500) / 9 + gen() % 4);
        const int tileSide = c.side / c.tilesPerSide;
        for (int minEdge : {1, 3, 40, 120}) {
            OrdImage<T> edges, direction;
            Sobel(image, edges, direction, GradientMagnitude, T(100), T(0));
            SetSelectedToValue(edges, T(0), static_cast<T>(minEdge), T(0));
            for (bool parallel : {false, true}) {
                const korv_test::ParallelMode mode(parallel);
                const auto got = rats_detail::ByteTileSums(image, static_cast<T>(minEdge), c.tilesPerSide);
                ASSERT_EQ(got.size(), std::size_t(c.tilesPerSide) * std::size_t(c.tilesPerSide));
                for (int k = 0; k < c.tilesPerSide * c.tilesPerSide; ++k) {
                    double weighted = 0, edgeSum = 0;
                    for (int y = k / c.tilesPerSide * tileSide; y < (k / c.tilesPerSide + 1) * tileSide; ++y)
                        for (int x = k % c.tilesPerSide * tileSide; x < (k % c.tilesPerSide + 1) * tileSide; ++x) {
                            weighted += double(image.PixelAt(x, y)) * double(edges.PixelAt(x, y));
                            edgeSum += double(edges.PixelAt(x, y));
                        }
                    const std::string where = std::to_string(c.side) + " in " + std::to_string(c.tilesPerSide) +
                                              " tile " + std::to_string(k) + " minEdge " + std::to_string(minEdge) +
                                              (parallel ? " parallel" : "");
                    EXPECT_EQ(double(got[std::size_t(k)].weighted), weighted) << where;
                    EXPECT_EQ(double(got[std::size_t(k)].edges), edgeSum) << where;
                }
            }
        }
    }
}

TEST(RatsByteSums, TileSumsAsFromTheEdgeImage) {
    ExpectTileSumsAsTheEdgeImage<ByteImage>();
    ExpectTileSumsAsTheEdgeImage<Int8Image>();
}

}  // namespace
