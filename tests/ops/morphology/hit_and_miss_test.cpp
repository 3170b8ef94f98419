/*
 * Checks hit-and-miss, thinning, thickening and the skeleton on hand-drawn images by their pixels,
 * their connectivity or their error text. Two complementary masks drive most cases: as hit and
 * miss they find isolated pixels, and swapped they find holes of one pixel. Thinning takes the
 * marked pixels away from the source, and thickening adds them. These 3 x 3 masks must fit into
 * the image, so pixels on the frame are not marked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/morphology/hit_and_miss.h"
#include "tests/ops/morphology/morphology_test_support.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_morph_test::FromRows;
using korv_morph_test::ToRows;
using korv_test::ErrorOf;

namespace {

template <class Img>
class PatternMorphologyTest : public ::testing::Test {};
TYPED_TEST_SUITE(PatternMorphologyTest, korv_morph_test::IntImageClasses);

// A position is marked when the set cells of the hit mask all lie on 1s and those of the miss mask
// all on background. The two masks therefore must not share a set cell, since no pixel could
// satisfy both.
const Mask<int> kCentre(3, 3, 1, 1, {0, 0, 0, 0, 1, 0, 0, 0, 0});
const Mask<int> kRing(3, 3, 1, 1, {1, 1, 1, 1, 0, 1, 1, 1, 1});

TYPED_TEST(PatternMorphologyTest, IsolatedPixelsAndHoles) {
    // Isolated 1s at (1, 1) and on the frame (0, 5); a pair that is not isolated.
    const auto dots = FromRows<TypeParam>({"000001", "010000", "000000", "000110", "000000"});
    TypeParam marked, thinned;
    // The pixel at (0, 5) has no neighbours either, but the ring does not fit around it, so it
    // goes unmarked and survives the thinning. In the pair, each pixel breaks the other's ring.
    HitAndMiss(dots, marked, kCentre, kRing);
    EXPECT_EQ(ToRows(marked), (std::vector<std::string>{"000000", "010000", "000000", "000000", "000000"}));
    Thinning(dots, thinned, kCentre, kRing);
    EXPECT_EQ(ToRows(thinned), (std::vector<std::string>{"000001", "000000", "000000", "000110", "000000"}));

    const auto holed = FromRows<TypeParam>({"11111", "11011", "11111", "11110"});
    TypeParam filled, punched;
    // The 0 at (1, 2) has eight 1s around it and is filled; the 0 in the bottom right corner has
    // no full ring and stays.
    Thickening(holed, filled, kRing, kCentre);
    EXPECT_EQ(ToRows(filled), (std::vector<std::string>{"11111", "11111", "11111", "11110"}));
    Thinning(holed, punched, kRing, kCentre);  // the hole's own cell is not in the hit mask: 0 - 1
    // Index 7 is row 1, column 2 in five columns. The difference is not clamped at 0, so the
    // unsigned byte wraps to 255 where the other classes hold -1.
    const int hole = static_cast<int>(punched.GetFirstPixelPtr()[7]);
    const int wrapped = std::is_same_v<TypeParam, ByteImage> ? 255 : -1;
    EXPECT_EQ(hole, wrapped);
}

TYPED_TEST(PatternMorphologyTest, SkeletonExamples) {
    struct Case {
        std::vector<std::string> src, want;
    };
    // The expected shapes are lopsided, so a mirrored result would fail. In the 3 x 3 block of 1s
    // only the centre is off the frame, and with 1s all around it, it stays. Two rows have no
    // inner pixel at all and come back as they were. The 2 is not an object pixel and is copied,
    // not set to 0 or 1.
    const std::vector<Case> cases = {
        {{"00000", "01110", "01110", "01110", "00000"}, {"00000", "01000", "01100", "01010", "00000"}},
        {{"000000000", "011111110", "011111110", "011111110", "000000000"},
         {"000000000", "010000000", "011111100", "010000010", "000000000"}},
        {{"111", "111", "111"}, {"111", "111", "111"}},
        {{"0000", "0000", "0000"}, {"0000", "0000", "0000"}},
        {{"0110", "1111"}, {"0110", "1111"}},
        {{"000", "020", "000"}, {"000", "020", "000"}},
    };
    for (const Case& c : cases) {
        TypeParam skeleton;
        Skeleton(FromRows<TypeParam>(c.src), skeleton);
        EXPECT_EQ(ToRows(skeleton), c.want);
    }
}

TEST(PatternMorphology, ByteImageOf255HasNoObjectPixels) {
    ByteImage src(5, 5);
    std::fill_n(src.GetFirstPixelPtr(), 25, static_cast<unsigned char>(255));
    // Index 12 is the centre. With 1s in place of 255 this would be the hole that the ring and
    // centre masks mark; here nothing is marked, and the other three results must equal the source
    // with its 255s kept.
    src.GetFirstPixelPtr()[12] = 0;
    ByteImage marked, thickened, thinned, skeleton;
    HitAndMiss(src, marked, kRing, kCentre);
    Thickening(src, thickened, kRing, kCentre);
    Thinning(src, thinned, kRing, kCentre);
    Skeleton(src, skeleton);
    EXPECT_EQ(ToRows(marked), ToRows(FromRows<ByteImage>({"00000", "00000", "00000", "00000", "00000"})));
    EXPECT_TRUE(thickened == src);
    EXPECT_TRUE(thinned == src);
    EXPECT_TRUE(skeleton == src);
}

TEST(PatternMorphology, ResultsKeepTheSourceConnectivity) {
    auto src = FromRows<Int8Image>({"000", "010", "000"});
    // The setting has to reach each destination from src, because the destinations are created
    // without one being chosen.
    src.SetConnected(Connected::FourConnected);
    Int8Image marked, thinned, thickened, skeleton;
    HitAndMiss(src, marked, kCentre, kRing);
    Thinning(src, thinned, kCentre, kRing);
    Thickening(src, thickened, kCentre, kRing);
    Skeleton(src, skeleton);
    for (const Int8Image* img : {&marked, &thinned, &thickened, &skeleton})
        EXPECT_EQ(img->GetConnected(), Connected::FourConnected);
}

TEST(PatternMorphology, Refusals) {
    const Int32Image src = FromRows<Int32Image>({"010", "111", "010"});
    const Int32Image empty;
    const Mask<int> none;
    Int32Image dest;
    Int32Image same = src;
    const std::string strips =
        "[FixEdges] upper, lower, left or width outside imagewhen used in mask operation, origin is outside mask";
    struct Case {
        std::string got, want;
    };
    // The calls run while the table is built, in the order listed. The texts are compared in full,
    // so the different wording of Thinning for an empty source counts. The 5 x 1 miss mask with
    // its origin on top reaches four rows down, too far for three rows. The skeleton refuses a
    // single row, although it accepts two.
    const std::vector<Case> cases = {
        {ErrorOf([&] { HitAndMiss(empty, dest, kCentre, kRing); }), "[HitAndMiss] image is not initialised"},
        {ErrorOf([&] { Thinning(empty, dest, kCentre, kRing); }), "[Thinning] src is not initialised"},
        {ErrorOf([&] { Skeleton(empty, dest); }), "[Skeleton] image is not initialised"},
        {ErrorOf([&] { Thickening(same, same, kCentre, kRing); }), "[Thickening] src and dest are the same image"},
        {ErrorOf([&] { Skeleton(same, same); }), "[Skeleton] src and dest are the same image"},
        {ErrorOf([&] { Thickening(src, dest, none, kRing); }), "[Thickening] mask.size == 0"},
        {ErrorOf([&] { HitAndMiss(src, dest, kCentre, none); }), "[HitAndMiss] mask.size == 0"},
        // The miss mask's erosion runs first: its origin error wins over the hit mask's strips.
        {ErrorOf([&] { HitAndMiss(src, dest, Mask<int>(5, 1, 0, 0, {1, 1, 1, 1, 1}), Mask<int>(1, 2, 2, 0, {1, 1})); }),
         "[InitMaskOffsetTab] origin of mask is outside of mask"},
        {ErrorOf([&] { HitAndMiss(src, dest, kCentre, Mask<int>(5, 1, 0, 0, {1, 1, 1, 1, 1})); }), strips},
        {ErrorOf([&] { Skeleton(FromRows<Int32Image>({"0110"}), dest); }), strips},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // The refused calls with one image as source and destination must not have written to it.
    EXPECT_TRUE(same == src);
}

}  // namespace
