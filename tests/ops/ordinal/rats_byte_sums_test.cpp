// The 8-bit RATS sums, computed without the edge image, against the edge operators themselves:
// the magnitude rule over every pair of 8-bit derivatives, and the threshold and edge sum of
// Sobel, the cleared magnitudes and plain sums, on one thread and on several.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "core/base/numeric_cast.h"
#include "ops/edges/edge_pixels.h"
#include "ops/edges/gradient_operators.h"
#include "ops/ordinal/rats/rats_edges.h"
#include "ops/ordinal/rats/robust_threshold.h"
#include "ops/ordinal/select_replace.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;

namespace {

// The loops visit all 65536 pairs of byte patterns. For char, the cast turns 128..255 into
// -128..-1, so the same loops cover the signed derivatives.
template <class T>
void ExpectEveryByteMagnitudeAsTheRule() {
    int wrong = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const T ty = static_cast<T>(y), tx = static_cast<T>(x);
            const std::int32_t got = rats_detail::ByteMagnitude<T>(ty, tx);
            // The count goes up at every mismatch, but only the first four are printed; the final
            // check reports the total.
            if (got != edge_detail::Magnitude(ty, tx) && ++wrong < 5)
                ADD_FAILURE() << "y " << int(ty) << " x " << int(tx) << ": " << got << " against "
                              << int(edge_detail::Magnitude(ty, tx));
        }
    EXPECT_EQ(wrong, 0);
}

#ifdef KORV_RATS_LANES
// The same over every pair in 16 lanes, the derivatives given as their values in T.
template <class T>
void ExpectEveryByteMagnitudeLaneAsTheRule() {
    int wrong = 0;
    for (int y = 0; y < 256; ++y)
        for (int x0 = 0; x0 < 256; x0 += 16) {
            // The aligned 512-bit load and store need addresses on a 64-byte boundary and may
            // fault without the alignas.
            alignas(64) std::int32_t ys[16], xs[16], got[16];
            // Casting to T before widening gives each lane the signed value where T is signed: 200
            // is stored as -56 for char.
            for (int k = 0; k < 16; ++k) ys[k] = static_cast<T>(y), xs[k] = static_cast<T>(x0 + k);
            _mm512_store_si512(got, rats_detail::ByteMagnitudes<T>(_mm512_load_si512(ys), _mm512_load_si512(xs)));
            for (int k = 0; k < 16; ++k) {
                const T ty = static_cast<T>(ys[k]), tx = static_cast<T>(xs[k]);
                if (got[k] != edge_detail::Magnitude(ty, tx) && ++wrong < 5)
                    ADD_FAILURE() << "lanes: y " << int(ty) << " x " << int(tx) << ": " << got[k] << " against "
                                  << int(edge_detail::Magnitude(ty, tx));
            }
        }
    EXPECT_EQ(wrong, 0);
}
#endif

TEST(RatsByteSums, MagnitudeOfEveryPairOfDerivativesFollowsTheRule) {
    ExpectEveryByteMagnitudeAsTheRule<unsigned char>();
    ExpectEveryByteMagnitudeAsTheRule<char>();
#ifdef KORV_RATS_LANES
    ExpectEveryByteMagnitudeLaneAsTheRule<unsigned char>();
    ExpectEveryByteMagnitudeLaneAsTheRule<char>();
#endif
}

// The plain reference: the Sobel magnitude image, [0, minEdge] cleared, then the sums.
template <class T>
std::pair<double, T> RatsByteReference(const OrdImage<T>& image, T minEdge) {
    OrdImage<T> edges, direction;
    Sobel(image, edges, direction, GradientMagnitude, T(100), T(0));
    SetSelectedToValue(edges, T(0), minEdge, T(0));
    // The threshold is the mean pixel value weighted by edge magnitude: pixels 10 and 20 with
    // edges 1 and 3 give 70 / 4 = 17.5 before the cast. All terms are integers far below 2^53 in
    // total, so the sums are exact in any order.
    double weighted = 0, edgeSum = 0;
    for (std::int64_t i = 0; i < image.NrPixels(); ++i) {
        weighted += double(image.GetFirstPixelPtr()[i]) * double(edges.GetFirstPixelPtr()[i]);
        edgeSum += double(edges.GetFirstPixelPtr()[i]);
    }
    // The zero threshold only avoids dividing by zero when no edge is left; the caller does not
    // compare it in that case.
    return {edgeSum, edgeSum > 0 ? NumericCast<T>(weighted / edgeSum) : T(0)};
}

template <class Img>
void ExpectRatsAsTheEdgeImage() {
    using T = typename Img::PixelType;
    struct Size {
        int height, width;
    };
    // Widths about the 16-lane blocks too.
    const Size sizes[] = {{1, 1}, {1, 40}, {40, 1}, {2, 2}, {3, 70},  {97, 131},
                          {64, 300}, {5, 15}, {4, 16}, {6, 17}, {2, 33}, {9, 47}};
    // The seed is fixed, so failures repeat. The generator runs on from one size to the next, so
    // changing the list of sizes changes the pixels of the images after it.
    std::mt19937 gen(5);
    for (const Size& size : sizes) {
        Img image(size.height, size.width);
        // Smooth stretches start at pixel index 150 and hold values from 21 to 44, so images of up
        // to 150 pixels are purely random.
        T* p = image.GetFirstPixelPtr();
        // Random bytes, and in the larger images smooth stretches (small derivatives) too.
        for (std::int64_t i = 0; i < image.NrPixels(); ++i)
            p[i] = static_cast<T>(i % 300 < 150 ? gen() : (i % 300) / 7 + gen() % 3);
        // 0 clears nothing but zero magnitudes, and 120 still fits the signed 8-bit type, whose
        // maximum is 127.
        for (int minEdge : {0, 3, 40, 120}) {
            const auto [wantSum, wantThreshold] = RatsByteReference<T>(image, static_cast<T>(minEdge));
            for (bool parallel : {false, true}) {
                const korv_test::ParallelMode mode(parallel);
                const std::string where = std::to_string(size.height) + "x" + std::to_string(size.width) +
                                          " minEdge " + std::to_string(minEdge) + (parallel ? " parallel" : "");
                // 7 is a marker: when the call is refused, it must still be there afterwards.
                T threshold = 7;
                if (!(wantSum > 0)) {
                    EXPECT_EQ(korv_test::ErrorOf([&] { RATS(image, static_cast<T>(minEdge), threshold); }),
                              "[RATS] can not find specified edges")
                        << where;
                    EXPECT_EQ(threshold, 7) << where;
                    continue;
                }
                // Exact equality is meant, serial and parallel alike, because sums of whole
                // numbers this small do not round.
                EXPECT_EQ(RATS(image, static_cast<T>(minEdge), threshold), wantSum) << where;
                // The casts to int make a failure print numbers instead of characters.
                EXPECT_EQ(int(threshold), int(wantThreshold)) << where;
            }
        }
    }
}

TEST(RatsByteSums, ThresholdAndEdgeSumAsFromTheEdgeImage) {
    ExpectRatsAsTheEdgeImage<ByteImage>();
    ExpectRatsAsTheEdgeImage<Int8Image>();
}

}  // namespace
