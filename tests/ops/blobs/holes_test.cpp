/*
 * Checks that FindHoles replaces an image by its holes and that FillHoles closes them, both
 * returning the number of holes. Drawn fixtures run with the parallel mode off and on and must
 * give the same pictures, counts and connectivity setting. Further tests cover the refusal of an
 * empty image and the limit that the pixel type sets on the number of holes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/blobs/holes.h"
#include "tests/ops/blobs/blob_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::Drawing;
using korv_test::Drawn;
using korv_test::ErrorOf;

namespace {
template <class Img>
class HolesTest : public ::testing::Test {};
TYPED_TEST_SUITE(HolesTest, korv_test::BlobImageClasses);

struct HoleCase {
    const char* what;
    Connected connected;
    std::vector<std::string> image, holes, filled;
    int count;
};

// A hole is a connected group of zero pixels that does not reach the image border, and the
// connectivity applies to these zeros. In the corner fixtures the zero at (0, 0) meets the inner
// zeros diagonally: eight-connected they belong to the outside, four-connected they form one hole
// of six pixels. Filled pixels become 1 whatever the object values around them.
const std::vector<HoleCase> kHoleCases = {
    {"no holes: a U open to the bottom", Connected::EightConnected, {"###", "#.#"}, {"...", "..."}, {"###", "#.#"}, 0},
    {"all background", Connected::FourConnected, {"...", "..."}, {"...", "..."}, {"...", "..."}, 0},
    {"all object", Connected::FourConnected, {"##", "##"}, {"..", ".."}, {"##", "##"}, 0},
    {"a ring against the border", Connected::EightConnected, {"###.", "#.#.", "###."}, {"....", ".#..", "...."},
     {"###.", "###.", "###."}, 1},
    {"reaching the border in one pixel is outside", Connected::FourConnected,
     {"#####", "#...#", "#...#", "##.##"}, {".....", ".....", ".....", "....."}, {"#####", "#...#", "#...#", "##.##"}, 0},
    {"touching outside at a corner, 8", Connected::EightConnected,
     {".####", "#...#", "#...#", "#####"}, {".....", ".....", ".....", "....."}, {".####", "#...#", "#...#", "#####"}, 0},
    {"touching outside at a corner, 4", Connected::FourConnected,
     {".####", "#...#", "#...#", "#####"}, {".....", ".###.", ".###.", "....."}, {".####", "#####", "#####", "#####"}, 1},
    {"NotConnected splits as 4", Connected::NotConnected,
     {".####", "#...#", "#...#", "#####"}, {".....", ".###.", ".###.", "....."}, {".####", "#####", "#####", "#####"}, 1},
    {"a blob inside a hole is no hole, its own hole is",
     Connected::EightConnected,
     {"#######", "#.....#", "#.###.#", "#.#.#.#", "#.###.#", "#.....#", "#######"},
     {".......", ".#####.", ".#...#.", ".#.#.#.", ".#...#.", ".#####.", "......."},
     {"#######", "#######", "#######", "#######", "#######", "#######", "#######"}, 2},
    {"object values are kept by filling", Connected::EightConnected, {"555", "5.5", "575"}, {"...", ".#.", "..."},
     {"555", "515", "575"}, 1},
};
}  // namespace

TYPED_TEST(HolesTest, FindAndFillOnFixtures) {
    for (const HoleCase& c : kHoleCases)
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            auto found = Drawn<TypeParam>(c.image);
            // Set to a fixed value so that the check below can tell whether the call's own
            // connectivity argument leaks into the image. The filled image covers the same rule
            // with its setting untouched.
            found.SetConnected(Connected::FourConnected);
            EXPECT_EQ(FindHoles(found, c.connected), c.count) << c.what;
            // The expected picture also goes through Drawn and Drawing, because '#' is read as 1
            // but written as '1'.
            EXPECT_EQ(Drawing(found), Drawing(Drawn<TypeParam>(c.holes))) << c.what;
            EXPECT_EQ(found.GetConnected(), Connected::FourConnected) << c.what;
            auto filled = Drawn<TypeParam>(c.image);
            EXPECT_EQ(FillHoles(filled, c.connected), c.count) << c.what;
            EXPECT_EQ(Drawing(filled), Drawing(Drawn<TypeParam>(c.filled))) << c.what;
            EXPECT_EQ(filled.GetConnected(), Connected::NotConnected) << c.what;
        }
}

TYPED_TEST(HolesTest, RefusesAnEmptyImage) {
    TypeParam img;
    // Each message must name the function that was called, also for FillHoles.
    EXPECT_EQ(ErrorOf([&] { FindHoles(img, Connected::EightConnected); }), "[FindHoles] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { FillHoles(img, Connected::EightConnected); }), "[FillHoles] image is not initialised");
}

TEST(HolesOverflow, HolesAreBoundedByTheLabelsOfTheType) {
    // One thread leaves the labels undivided, so the full Int8 range is available to the scan.
    korv_test::ThreadCount serial(1);
    for (int holes : {126, 127}) {
        // Three rows of ones with zeros at the odd columns of the middle row. For 126 holes the
        // width is 253 and the last zero is at column 251, so no hole touches the border or
        // another hole.
        Int8Image img(3, 2 * holes + 1);
        for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = 1;
        for (int i = 0; i < holes; ++i) img.PixelAt(2 * i + 1, 1) = 0;
        Int8Image before(img);
        if (holes == 126) {
            EXPECT_EQ(FillHoles(img, Connected::FourConnected), 126);
            EXPECT_EQ(korv_test::PixelsAsInts(img), std::vector<int>(img.NrPixels(), 1));
        } else {
            // 127 holes are refused although 127 is the largest Int8 value, so holes cannot use
            // every label.
            EXPECT_EQ(ErrorOf([&] { FindHoles(img, Connected::FourConnected); }),
                      "[LabelBlobs4] too many candidate components, advice: use Int16 or Int32Image");
            EXPECT_EQ(ErrorOf([&] { FillHoles(img, Connected::FourConnected); }),
                      "[LabelBlobs4] too many candidate components, advice: use Int16 or Int32Image");
            // Compared after both refusals, so neither call may have altered a pixel.
            EXPECT_TRUE(img == before);
        }
    }
}
