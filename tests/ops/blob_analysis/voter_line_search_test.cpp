#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/blob_analysis/voter_line_search.h"
#include "ops/hough/hough_find.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;

namespace {

template <class Img>
class VoterLineSearchTest : public ::testing::Test {};
TYPED_TEST_SUITE(VoterLineSearchTest, korv_test::IntImageClasses);

// Binary images of 1s for the searches: a few strokes and specks, every other pixel 0 or a value
// that does not vote (2).
template <class Img>
Img VoterImage(int kind) {
    using T = typename Img::PixelType;
    switch (kind) {
        case 0: {  // the outline of a turned box, and a speck of non-voting pixels
            Img img(40, 60);
            for (int t = 0; t < 40; ++t) {
                img.PixelAt(5 + t, 8 + t / 5) = 1;
                img.PixelAt(3 + t / 5, 10 + t * 3 / 4) = 1;
                img.PixelAt(10 + t, 37 - t / 6) = 1;
            }
            img.PixelAt(50, 20) = img.PixelAt(51, 20) = 2;
            return img;
        }
        case 1: {  // scattered pixels
            Img img(31, 47);
            std::uint32_t state = 12345;
            for (int i = 0; i < 120; ++i) {
                state = state * 1664525u + 1013904223u;
                img.PixelAt(static_cast<std::int32_t>((state >> 8) % 47), static_cast<std::int32_t>((state >> 20) % 31)) = 1;
            }
            return img;
        }
        case 2: {  // one long row: 300 votes in one cell, past what 8-bit counts hold
            Img img(3, 300);
            for (int x = 0; x < 300; ++x) img.PixelAt(x, 1) = 1;
            return img;
        }
        default: {  // no voter at all
            Img img(5, 6);
            img.PixelAt(2, 3) = T(2);
            return img;
        }
    }
}

LineVoters VotersOf(const auto& img) {
    LineVoters v;
    for (std::int32_t y = 0; y < img.GetHeight(); ++y)
        for (std::int32_t x = 0; x < img.GetWidth(); ++x)
            if (img.PixelAt(x, y) == 1) v.xs.push_back(x), v.ys.push_back(y);
    return v;
}

std::string LinesText(const std::vector<HTLineResult>& lines, const HLParams& p) {
    std::string text;
    char buf[200];
    for (const HTLineResult& l : lines) {
        std::snprintf(buf, sizeof buf, "(%a %a %d)", l.r, l.phi, l.hits);
        text += buf;
    }
    std::snprintf(buf, sizeof buf, " params %a %a %a %a %a %a", p.minR, p.maxR, p.deltaR, p.minPhi, p.maxPhi,
                  p.deltaPhi);
    return text + buf;
}

template <class F>
std::string Outcome(F&& f) {
    try {
        return f();
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace

// Bit for bit what FindBestLines gives on the image: lines, hits and the adjusted parameters,
// over windows anywhere in the searchable range, single-angle and single-distance ranges,
// counts that wrap, and the refusals.
TYPED_TEST(VoterLineSearchTest, SameAsTheImageSearch) {
    using T = typename TypeParam::PixelType;
    constexpr double pi = std::numbers::pi;
    struct Search {
        HLParams params;
        int nrLines;
        double minRDistance, minPhiDistance;
        int minHits;
    };
    const Search searches[] = {
        {{0, 80, 1, -0.3, 0.3, 0.01}, 2, 5, 0.5, 3},
        {{0, 80, 1, pi / 2 - 0.4, pi / 2 + 0.4, 0.01}, 2, 5, 0.5, 3},
        {{0, 100, 1, -pi / 2, -pi / 2 + 0.2, 0.01}, 1, 5, 0.5, 1},
        {{0, 100, 1, pi - 0.2, pi, 0.01}, 3, 2, 0.1, 2},
        {{0, 90, 1, 0.7, 0.7, 0.01}, 2, 5, 0.5, 1},        // one angle: its step becomes 1
        {{4, 4, 0.5, -0.5, 0.5, 0.05}, 2, 1, 0.2, 1},      // one distance: its step becomes 1
        {{2.5, 60, 0.75, 1.0, 2.2, 0.003}, 4, 3, 0.3, 4},  // steps and a start that are not whole
        {{1.5, 70, 0.25, -0.3, 0.3, 0.01}, 2, 3, 0.5, 2},  // a step that is a power of two, below 1
        {{0.5, 90, 4, pi / 2 - 0.4, pi / 2, 0.01}, 2, 5, 0.5, 1},  // and above 1
        {{0, 400, 1, 1.5, 1.65, 0.01}, 1, 5, 0.5, 0},      // the long row: counts past 255
        {{0, 80, 1, -2.0, 0.3, 0.01}, 2, 5, 0.5, 3},       // refused: minPhi < -pi/2
        {{0, 80, 0, -0.3, 0.3, 0.01}, 2, 5, 0.5, 3},       // refused: deltaR <= 0
    };
    for (int kind = 0; kind <= 3; ++kind) {
        const TypeParam img = VoterImage<TypeParam>(kind);
        const LineVoters voters = VotersOf(img);
        for (const Search& s : searches)
        for (const bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            SCOPED_TRACE("image " + std::to_string(kind) + " window " + std::to_string(s.params.minPhi) + " " +
                         std::to_string(s.params.maxPhi) + (parallel ? " parallel" : " serial"));
            HLParams ours = s.params, theirs = s.params;
            EXPECT_EQ(Outcome([&] {
                          return LinesText(FindBestLinesOfVoters<T>(voters, ours, s.nrLines, s.minRDistance,
                                                                    s.minPhiDistance, s.minHits),
                                           ours);
                      }),
                      Outcome([&] {
                          return LinesText(FindBestLines(img, theirs, s.nrLines, s.minRDistance, s.minPhiDistance,
                                                         s.minHits),
                                           theirs);
                      }));
        }
    }
}

namespace {

// A filled rectangle turned by `degrees` about (cx, cy), its half sides a and b, of which only
// the inner boundary votes (a pixel of the rectangle with a 4-neighbour outside it); `noise` of
// 1000 boundary pixels move one pixel outwards or go missing.
struct Shape {
    const char* name;
    std::int32_t height, width;
    double degrees, cx, cy, a, b;
    int noise;
};

template <class Img>
Img BoundaryOf(const Shape& s) {
    const double alpha = s.degrees * std::numbers::pi / 180.0, ux = std::cos(alpha), uy = std::sin(alpha);
    auto inside = [&](std::int32_t x, std::int32_t y) {
        if (x < 0 || y < 0 || x >= s.width || y >= s.height) return false;
        const double dx = x - s.cx, dy = y - s.cy;
        return std::fabs(dx * ux + dy * uy) <= s.a && std::fabs(-dx * uy + dy * ux) <= s.b;
    };
    Img img(s.height, s.width);
    std::uint32_t state = 777;
    for (std::int32_t y = 0; y < s.height; ++y)
        for (std::int32_t x = 0; x < s.width; ++x) {
            if (!inside(x, y) ||
                (inside(x - 1, y) && inside(x + 1, y) && inside(x, y - 1) && inside(x, y + 1)))
                continue;
            state = state * 1664525u + 1013904223u;
            const std::uint32_t roll = (state >> 8) % 1000;
            if (static_cast<int>(roll) >= s.noise) img.PixelAt(x, y) = 1;
            else if (roll % 2 == 0 && x + 1 < s.width) img.PixelAt(x + 1, y) = 1;  // else missing
        }
    return img;
}

// The voting pixels of one row, n of them from x = 2: every length of the vector loops' tails.
LineVoters RowOfVoters(int n) {
    LineVoters v;
    for (int x = 0; x < n; ++x) v.xs.push_back(2 + x), v.ys.push_back(5);
    return v;
}

}  // namespace

// The searches the corner finder makes on a rectangle's boundary: windows of 0.1 about each
// side's normal and their mirrors half a turn away, bit for bit what the image search gives,
// on shapes whose boundaries put runs of votes in one cell, alternate between two, tie.
TYPED_TEST(VoterLineSearchTest, RectangleBoundariesAsTheImageSearch) {
    using T = typename TypeParam::PixelType;
    constexpr double pi = std::numbers::pi;
    const Shape shapes[] = {
        {"upright", 40, 50, 0, 24.5, 19.5, 18, 11, 0},          // equal sides tie
        {"square", 41, 41, 0, 20, 20, 12, 12, 0},               // all four sides tie
        {"turned 10", 90, 110, 10, 55, 45, 42, 24, 0},
        {"turned 10 noisy", 90, 110, 10, 55, 45, 42, 24, 150},
        {"turned 30", 80, 80, 30, 40, 40, 30, 15, 0},
        {"turned 45", 70, 70, 45, 35, 35, 22, 22, 60},
        {"turned -20 thin", 60, 100, -20, 50, 30, 40, 3, 0},
        {"turned 80 noisy", 100, 70, 80, 35, 50, 40, 20, 300},
        {"speck", 6, 6, 0, 2.5, 2.5, 1, 1, 0},
    };
    for (const Shape& shape : shapes) {
        const TypeParam img = BoundaryOf<TypeParam>(shape);
        const LineVoters voters = VotersOf(img);
        const double theta = shape.degrees * pi / 180.0;
        const double maxR = std::hypot(shape.height, shape.width);
        for (double centre : {theta + pi / 2, theta, theta - pi / 2, theta + pi}) {
            // Into the searchable range, the window whole.
            while (centre > pi - 0.1) centre -= pi;
            while (centre < -pi / 2 + 0.1) centre += pi;
            for (const bool parallel : {false, true}) {
                korv_test::ParallelMode mode(parallel);
                SCOPED_TRACE(std::string(shape.name) + " centre " + std::to_string(centre) +
                             (parallel ? " parallel" : " serial"));
                const HLParams window{0.0, maxR, 1.0, centre - 0.1, centre + 0.1, 0.01};
                HLParams ours = window, theirs = window;
                EXPECT_EQ(LinesText(FindBestLinesOfVoters<T>(voters, ours, 2, 3, 0.2, 1), ours),
                          LinesText(FindBestLines(img, theirs, 2, 3, 0.2, 1), theirs));
            }
        }
    }
}

// Every count of voters a vector loop can leave over, each voter in its own cell or in runs of
// one cell, and a row partly outside the distance range.
TEST(VoterLineSearch, EveryTailOfTheVoterLoops) {
    std::vector<int> counts;
    for (int n = 1; n <= 70; ++n) counts.push_back(n);
    for (int n : {127, 128, 129}) counts.push_back(n);
    struct Window {
        HLParams params;
        const char* what;
    };
    const Window windows[] = {
        {{0, 200, 1, -0.05, 0.05, 0.01}, "a cell per voter"},
        {{0, 200, 1, 1.5, 1.64, 0.01}, "runs in one cell"},
        {{20, 60, 1, -0.05, 0.05, 0.01}, "votes outside the range"},
    };
    for (const int n : counts) {
        Int32Image img(8, 2 + n);
        for (int x = 0; x < n; ++x) img.PixelAt(2 + x, 5) = 1;
        const LineVoters voters = RowOfVoters(n);
        for (const Window& w : windows) {
            SCOPED_TRACE(std::to_string(n) + " voters, " + w.what);
            HLParams ours = w.params, theirs = w.params;
            EXPECT_EQ(LinesText(FindBestLinesOfVoters<int>(voters, ours, 3, 2, 0.05, 1), ours),
                      LinesText(FindBestLines(img, theirs, 3, 2, 0.05, 1), theirs));
        }
    }
}
