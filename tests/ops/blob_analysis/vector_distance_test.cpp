/*
 * Checks the transform that gives each pixel the offset to its nearest zero pixel, as a complex
 * number with dx real and dy imaginary. Small images drawn from text go through it, and the
 * offsets, turned into text, are compared with expected rows. An uninitialised source must be
 * refused.
 */
#include <gtest/gtest.h>

#include <complex>
#include <string>
#include <vector>

#include "ops/blob_analysis/vector_distance.h"
#include "tests/ops/blob_analysis/blob_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;

namespace {
// The offsets of the transform as "(dx,dy)" texts, row by row.
std::vector<std::string> OffsetsOf(const std::vector<std::string>& rows) {
    const auto src = korv_test::DrawnLabels<ByteImage>(rows);
    ComplexDoubleImage dest;
    VectorDistanceT(src, dest);
    std::vector<std::string> out;
    for (int y = 0; y < dest.GetHeight(); ++y) {
        std::string line;
        for (int x = 0; x < dest.GetWidth(); ++x) {
            const auto z = dest.PixelAt(x, y);
            line += "(" + std::to_string(static_cast<int>(z.real())) + "," + std::to_string(static_cast<int>(z.imag())) + ")";
        }
        out.push_back(line);
    }
    return out;
}
}  // namespace

TEST(VectorDistance, OffsetsToTheNearestZeroPixel) {
    struct Case { const char* what; std::vector<std::string> rows; std::vector<std::string> offsets; };
    // In the row tie, x = 2 has zeros two away on both sides and takes (2,0), not (-2,0). Without
    // a zero pixel the offsets are (0,0), just as on a zero pixel itself.
    const Case cases[] = {
        {"zero centre", {"111", "1.1", "111"}, {"(1,1)(0,1)(-1,1)", "(1,0)(0,0)(-1,0)", "(1,-1)(0,-1)(-1,-1)"}},
        {"column tie: the zero above", {".", "1", "1", "1", "."}, {"(0,0)", "(0,-1)", "(0,-2)", "(0,1)", "(0,0)"}},
        {"row tie: the column further right", {".111."}, {"(0,0)(-1,0)(2,0)(1,0)(0,0)"}},
        {"corners", {".11", "111", "11."}, {"(0,0)(-1,0)(0,2)", "(0,-1)(1,1)(0,1)", "(2,0)(1,0)(0,0)"}},
        {"no zero pixel", {"11", "11"}, {"(0,0)(0,0)", "(0,0)(0,0)"}},
    };
    for (const Case& c : cases) EXPECT_EQ(OffsetsOf(c.rows), c.offsets) << c.what;
}

TEST(VectorDistance, RefusesAnEmptySource) {
    const ByteImage empty;
    // Already sized, so the refusal can only concern the source.
    ComplexFloatImage dest(2, 2);
    EXPECT_EQ(korv_test::ErrorOf([&] { VectorDistanceT(empty, dest); }), "[VectorDistanceT] src is not initialised");
}
