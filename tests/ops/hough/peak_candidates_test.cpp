// The fused candidate search of the best-fit searches against the local-maximum filter and the
// range extraction it replaces.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "core/mask.h"
#include "ops/filters/local_extremum_filters.h"
#include "ops/hough/peak_candidates.h"
#include "tests/ops/hough/hough_test_support.h"

using namespace QZ_Korvcore_V3;

namespace {
template <class Img>
class PeakCandidatesTest : public ::testing::Test {};
TYPED_TEST_SUITE(PeakCandidatesTest, korv_test::HoughOrdClasses);

template <class T>
XYCoordTab FilteredPositions(const NumImage<T>& acc, FixEdge edge, int minHits) {
    NumImage<T> peaks;
    LocalMaxFilter(acc, peaks, T{}, edge, Mask<int>(3, 3, 1, 1, std::vector<int>(9, 1)));
    XYCoordTab tab;
    if (!peaks.IsInitialised()) return tab;
    for (std::int32_t y = 0; y < peaks.GetHeight(); ++y)
        for (std::int32_t x = 0; x < peaks.GetWidth(); ++x) {
            const double v = static_cast<double>(peaks.PixelAt(x, y));
            if (v >= minHits && v <= static_cast<double>(std::numeric_limits<T>::max())) tab.push_back({x, y});
        }
    return tab;
}
}  // namespace

TYPED_TEST(PeakCandidatesTest, AgreesWithTheFilterAndTheExtraction) {
    using T = typename TypeParam::PixelType;
    std::uint32_t state = 11;
    for (const auto& [h, w] : {std::pair{9, 11}, {1, 7}, {6, 1}, {2, 2}, {3, 3}, {12, 5}}) {
        for (int round = 0; round < 4; ++round) {
            NumImage<T> acc(h, w);
            for (std::int64_t i = 0; i < acc.NrPixels(); ++i) {
                state = state * 1664525u + 1013904223u;
                int v = static_cast<int>((state >> 16) % 7);  // small values: many plateaus
                if (std::is_signed_v<T> && (state >> 8) % 5 == 0) v = -v;
                acc.GetFirstPixelPtr()[i] = static_cast<T>(v);
            }
            if constexpr (std::is_floating_point_v<T>) acc.GetFirstPixelPtr()[round] = std::numeric_limits<T>::quiet_NaN();
            for (FixEdge edge : {EdgeZero, EdgeExtend})
                for (int minHits : {-3, 0, 1, 4, 300}) {
                    const XYCoordTab fused = hough_detail::PeakPositions(acc, edge, minHits);
                    // The filter refuses zero edge strips wider than a thin image: all of it is
                    // edge, 0, which only a minHits of 0 or below lets pass.
                    if (edge == EdgeZero && (h < 3 || w < 3)) {
                        EXPECT_EQ(fused.size(), minHits <= 0 ? static_cast<std::size_t>(h * w) : 0u);
                        continue;
                    }
                    EXPECT_TRUE(fused == FilteredPositions(acc, edge, minHits))
                        << h << "x" << w << " edge " << edge << " minHits " << minHits << " round " << round;
                }
        }
    }
}

// A wide accumulator that is 0 but for lone peaks and a plateau at the edges of the runs of values
// the search passes over at once.
TYPED_TEST(PeakCandidatesTest, PeaksAtTheEdgesOfSkippedRunsAreFound) {
    using T = typename TypeParam::PixelType;
    NumImage<T> acc(5, 200);
    for (const int x : {1, 62, 63, 64, 65, 127, 128, 191, 192, 198, 199}) acc.PixelAt(x, 1 + x % 3) = T(9);
    acc.PixelAt(70, 2) = acc.PixelAt(71, 2) = T(5);
    for (FixEdge edge : {EdgeZero, EdgeExtend})
        for (int minHits : {1, 5, 9, 10})
            EXPECT_TRUE(hough_detail::PeakPositions(acc, edge, minHits) == FilteredPositions(acc, edge, minHits))
                << "edge " << edge << " minHits " << minHits;
}

// A row is passed over when no value of it reaches minHits: a lone peak anywhere in a wide row,
// in the whole vectors or in the rest behind them, keeps its row; NaN around it hides nothing.
TYPED_TEST(PeakCandidatesTest, ALonePeakKeepsItsRow) {
    using T = typename TypeParam::PixelType;
    for (const int x : {1, 31, 64, 100, 191, 192, 197, 198}) {
        for (const bool nanAround : {false, true}) {
            if (nanAround && !std::is_floating_point_v<T>) continue;
            NumImage<T> acc(4, 200);
            if (nanAround)
                for (std::int32_t c = 0; c < acc.GetWidth(); ++c) acc.PixelAt(c, 2) = std::numeric_limits<T>::quiet_NaN();
            acc.PixelAt(x, 2) = T(9);
            for (FixEdge edge : {EdgeZero, EdgeExtend}) {
                const XYCoordTab found = hough_detail::PeakPositions(acc, edge, 9);
                EXPECT_TRUE(found == FilteredPositions(acc, edge, 9)) << "x " << x << " edge " << edge;
                ASSERT_EQ(found.size(), 1u) << "x " << x << " edge " << edge << " NaN " << nanAround;
                EXPECT_EQ(found[0].x, x);
            }
        }
    }
}
