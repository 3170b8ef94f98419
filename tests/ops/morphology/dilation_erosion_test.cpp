/*
 * Runs dilation, erosion, opening and closing on small images and compares the resulting pixels,
 * or the error text, with known results. The mask forms are held against a direct evaluation of
 * the definition and against images worked out by hand; the forms that take a neighbour count have
 * their own table. Each test builds a source and a mask, lets the operation write a destination,
 * and compares both sides as rows of text. One rule shapes the expected images: where the mask
 * would reach beyond the image there is no mask position, so pixels near the frame behave
 * differently from those inside.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/morphology/classical_morphology.h"
#include "ops/morphology/dilation_erosion.h"
#include "tests/ops/morphology/morphology_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_morph_test::Blank;
using korv_morph_test::FromRows;
using korv_morph_test::ToRows;
using korv_test::ErrorOf;
using korv_test::kNoError;

namespace {

template <class Img>
class MaskMorphologyTest : public ::testing::Test {};
TYPED_TEST_SUITE(MaskMorphologyTest, korv_morph_test::IntImageClasses);

// Height comes before width, but the origin is given as column, then row: Ones(5, 1, 0, 0) is a
// column five cells high with its origin in the top cell.
Mask<int> Ones(int height, int width, int orgX, int orgY) {
    return Mask<int>(height, width, orgX, orgY, std::vector<int>(static_cast<std::size_t>(height * width), 1));
}

template <class Img>
Img OnePixel(int height, int width, int row, int col) {
    Img img = Blank<Img>(height, width);
    // The rows are taken to follow each other without gaps: in ten columns, row 5 and column 5
    // give index 55.
    img.GetFirstPixelPtr()[row * width + col] = 1;
    return img;
}

// Rectangles (the split pass), crosses and scattered cells (the direct pass), zero cells,
// negative cells, off-centre origins, masks wider than tall and the reverse.
std::vector<Mask<int>> ReferenceMasks() {
    return {
        Ones(3, 3, 1, 1),
        Ones(5, 3, 0, 4),
        Ones(1, 7, 6, 0),
        Ones(7, 1, 0, 2),
        Ones(21, 21, 10, 10),
        Mask<int>(3, 3, 1, 1, {0, 1, 0, 1, 1, 1, 0, 1, 0}),
        Mask<int>(3, 4, 3, 0, {-2, 0, 5, 0, 0, 0, 0, 0, 7, 0, -1, 0}),
        Mask<int>(2, 2, 0, 1, {1, 1, 1, 0}),
        Mask<int>(3, 3, 2, 2, {1, 0, 1, 0, 0, 0, 1, 0, 1}),  // product of two sets: split pass
        Mask<int>(1, 1, 0, 0, {3}),
        Mask<int>(2, 3, 1, 0, {0, 0, 0, 0, 0, 0}),
    };
}

TYPED_TEST(MaskMorphologyTest, MatchesTheDirectDefinitionSerialAndParallel) {
    // The image must be larger than the biggest mask, or that case would compare blank images: 21
    // x 21 has 17 x 33 positions here. The unequal sides also expose a mix-up of height and width.
    const auto src = korv_morph_test::RandomBinary<TypeParam>(37, 53, 7);
    for (const Mask<int>& m : ReferenceMasks()) {
        const TypeParam wantDilation = korv_morph_test::DirectDilation(src, m);
        const TypeParam wantErosion = korv_morph_test::DirectErosion(src, m);
        for (bool parallel : {false, true}) {
            korv_test::ParallelMode mode(parallel);
            // Fresh destinations in every pass, so that the serial result cannot stand in for the
            // parallel one.
            TypeParam dilated, eroded;
            Dilation(src, dilated, m);
            Erosion(src, eroded, m);
            EXPECT_EQ(ToRows(dilated), ToRows(wantDilation)) << m.height << "x" << m.width << " parallel " << parallel;
            EXPECT_EQ(ToRows(eroded), ToRows(wantErosion)) << m.height << "x" << m.width << " parallel " << parallel;
        }
    }
}

// The dilation fills rows and columns 4 to 6. Only at (5, 5) do all nine mask cells then lie on
// 1s, so the erosion gives the single pixel back, and closing, the same two steps, changes
// nothing. Opening erodes first; one pixel cannot cover nine cells, so nothing is left to dilate.
TYPED_TEST(MaskMorphologyTest, OnePixelWithThreeByThree) {
    const auto single = OnePixel<TypeParam>(10, 10, 5, 5);
    const Mask<int> m = Ones(3, 3, 1, 1);
    TypeParam dilated, back, closed, opened;
    Dilation(single, dilated, m);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c)
            EXPECT_EQ(static_cast<int>(dilated.GetFirstPixelPtr()[r * 10 + c]), r >= 4 && r <= 6 && c >= 4 && c <= 6);
    Erosion(dilated, back, m);
    EXPECT_EQ(ToRows(back), ToRows(single));
    Closing(single, closed, m);
    EXPECT_EQ(ToRows(closed), ToRows(single));
    Opening(single, opened, m);
    EXPECT_EQ(ToRows(opened), ToRows(Blank<TypeParam>(10, 10)));

    // A mask centred on row 0 would need row -1, so the pixel is not even copied to the result.
    TypeParam edgeDilated;
    Dilation(OnePixel<TypeParam>(10, 10, 0, 5), edgeDilated, m);  // (0, 5) is no mask position
    EXPECT_EQ(ToRows(edgeDilated), ToRows(Blank<TypeParam>(10, 10)));
}

TYPED_TEST(MaskMorphologyTest, EdgeCasesOfTheMaskForms) {
    struct Case {
        const char* what;
        std::vector<std::string> src;
        Mask<int> mask;
        std::vector<std::string> dilation, erosion;
    };
    // First case: the 1s in columns 1 and 2 set their own cell and the one to the right, columns 1
    // to 3; the 1 in the last column has no room for the second cell and vanishes. A mask of zeros
    // asks nothing of the pixels below it, so the erosion sets all four places where 2 x 2 fits,
    // even over the 0 at (0, 0). The 3 x 1 mask fits nowhere in two rows, yet reaches only one row
    // up and down from its origin, which gives a blank result and no error.
    const std::vector<Case> cases = {
        {"1 x 2 reaches right; last column adds nothing", {"0110", "0001"}, Ones(1, 2, 0, 0),
         {"0111", "0000"}, {"0100", "0000"}},
        {"all cells 0", {"011", "111", "110"}, Mask<int>(2, 2, 0, 0, {0, 0, 0, 0}),
         {"000", "000", "000"}, {"110", "110", "000"}},
        {"mask taller than src", {"111", "111"}, Ones(3, 1, 0, 1), {"000", "000"}, {"000", "000"}},
        {"2 is background", {"000", "020", "000"}, Ones(3, 3, 1, 1), {"000", "000", "000"}, {"000", "000", "000"}},
    };
    for (const Case& c : cases) {
        TypeParam dilated, eroded;
        Dilation(FromRows<TypeParam>(c.src), dilated, c.mask);
        Erosion(FromRows<TypeParam>(c.src), eroded, c.mask);
        EXPECT_EQ(ToRows(dilated), c.dilation) << c.what;
        EXPECT_EQ(ToRows(eroded), c.erosion) << c.what;
    }
}

TYPED_TEST(MaskMorphologyTest, ClosingJoinsTwoPixelsInARow) {
    auto src = Blank<TypeParam>(10, 10);
    src.GetFirstPixelPtr()[53] = 1;
    src.GetFirstPixelPtr()[55] = 1;
    TypeParam closed;
    // Row 5 holds 1s in columns 3 and 5. The dilation widens them to columns 2 to 6, and the
    // erosion takes one column off each end, which leaves 3 to 5 with the gap closed.
    Closing(src, closed, Ones(1, 3, 1, 0));
    auto want = Blank<TypeParam>(10, 10);
    for (int c = 3; c <= 5; ++c) want.GetFirstPixelPtr()[50 + c] = 1;
    EXPECT_EQ(ToRows(closed), ToRows(want));
}

// The second pass gets the first one's result as its source and must reproduce it exactly,
// including near the frame, where the mask has no positions.
TYPED_TEST(MaskMorphologyTest, OpeningAndClosingAreIdempotent) {
    const std::vector<Mask<int>> masks = {Ones(3, 3, 1, 1), Ones(5, 5, 2, 2), Ones(2, 4, 0, 1),
                                          Mask<int>(3, 3, 1, 1, {0, 1, 0, 1, 1, 1, 0, 1, 0})};
    for (unsigned seed : {1u, 2u}) {
        const auto src = korv_morph_test::RandomBinary<TypeParam>(30, 41, seed, 60);
        for (const Mask<int>& m : masks) {
            TypeParam once, twice;
            Opening(src, once, m);
            Opening(once, twice, m);
            EXPECT_EQ(ToRows(twice), ToRows(once)) << "opening, seed " << seed;
            // The destination still holds the opening, so closing has to overwrite every pixel of
            // it.
            Closing(src, once, m);
            Closing(once, twice, m);
            EXPECT_EQ(ToRows(twice), ToRows(once)) << "closing, seed " << seed;
        }
    }
}

TEST(MorphologyRefusals, EntryChecksAndCalledSteps) {
    const Int16Image src = FromRows<Int16Image>({"010", "111", "010"});
    const Int16Image empty;
    const Mask<int> none;
    const Mask<int> ones = Ones(3, 3, 1, 1);
    const Mask<int> originOut = Ones(3, 3, 3, 1);
    const Mask<int> tall = Ones(5, 1, 0, 0);
    Int16Image dest;
    Int16Image same = src;
    struct Case {
        std::string got, want;
    };
    // The calls run while the table is built, in the order listed, and share dest. Closing(empty,
    // dest, none) breaks two rules at once and shows that the image is checked before the mask.
    // Column 3 is the first one outside a mask three wide. The 5 x 1 mask with its origin on top
    // needs four rows below it, more than the three of src: erosion refuses that, dilation accepts
    // it.
    const std::vector<Case> cases = {
        {ErrorOf([&] { Dilation(empty, dest, ones); }), "[Dilation] image is not initialised"},
        {ErrorOf([&] { Erosion(same, same, ones); }), "[Erosion] src and dest are the same image"},
        {ErrorOf([&] { Opening(src, dest, none); }), "[Opening] mask.size == 0"},
        {ErrorOf([&] { Closing(empty, dest, none); }), "[Closing] image is not initialised"},
        {ErrorOf([&] { Closing(src, dest, none); }), "[Closing] mask.size == 0"},
        {ErrorOf([&] { Dilation(src, dest, originOut); }), "[InitMaskOffsetTab] origin of mask is outside of mask"},
        {ErrorOf([&] { Erosion(src, dest, originOut); }), "[InitMaskOffsetTab] origin of mask is outside of mask"},
        {ErrorOf([&] { Erosion(src, dest, Ones(3, 3, -1, 1)); }),
         "[FixEdges] upper, lower, left or width outside imagewhen used in mask operation, origin is outside mask"},
        {ErrorOf([&] { Erosion(src, dest, tall); }),
         "[FixEdges] upper, lower, left or width outside imagewhen used in mask operation, origin is outside mask"},
        {ErrorOf([&] { Dilation(src, dest, tall); }), kNoError},
        {ErrorOf([&] { Dilation(src, dest, 9); }), "[Dilation] invalid nr of nrNeighbours"},
        {ErrorOf([&] { Erosion(src, dest, -1); }), "[Erosion] invalid nr of nrNeighbours"},
        {ErrorOf([&] { Erosion(same, same, 3); }), "[Erosion] src and dest are the same image"},
        {ErrorOf([&] { Dilation(FromRows<Int16Image>({"0110"}), dest, 3); }),
         "[FixEdges] upper, lower, left or width outside imagewhen used in mask operation, origin is outside mask"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // Some of the refused calls had this image as source and destination; they must leave its
    // pixels alone.
    EXPECT_EQ(ToRows(same), ToRows(src));
}

TYPED_TEST(MaskMorphologyTest, ClassicalFormsByNeighbourCount) {
    // 9 is neither 0 nor 1: background to the dilation, object to the erosion.
    const std::vector<std::string> src = {"00000", "01110", "01010", "01190", "00000"};
    struct Case {
        bool dilation;
        int count;
        std::vector<std::string> want;
    };
    // The hole at (2, 2) has seven 1s around it, enough to fill it at count 4 but not at 8; the 9
    // has two and becomes 0 at both. In the erosion at count 5, the corners of the square have six
    // background neighbours and go, while the middles of its sides have four and stay. At count 8
    // the 9 stays as an object pixel and is written as 1. The frame is 0 in every result.
    const std::vector<Case> cases = {
        {true, 0, {"00000", "01110", "01110", "01110", "00000"}},
        {true, 8, {"00000", "01110", "01010", "01100", "00000"}},
        {true, 4, {"00000", "01110", "01110", "01100", "00000"}},
        {false, 0, {"00000", "00000", "00000", "00000", "00000"}},
        {false, 8, {"00000", "01110", "01010", "01110", "00000"}},
        {false, 5, {"00000", "00100", "01010", "00100", "00000"}},
    };
    for (const Case& c : cases) {
        TypeParam dest;
        if (c.dilation) Dilation(FromRows<TypeParam>(src), dest, c.count);
        else Erosion(FromRows<TypeParam>(src), dest, c.count);
        EXPECT_EQ(ToRows(dest), c.want) << (c.dilation ? "dilation " : "erosion ") << c.count;
    }
    // Both rows belong to the frame, so no pixel can be set. Two rows are still accepted, whereas
    // a single row is refused.
    TypeParam twoHigh;
    Dilation(FromRows<TypeParam>({"111", "111"}), twoHigh, 0);
    EXPECT_EQ(ToRows(twoHigh), (std::vector<std::string>{"000", "000"}));
}

}  // namespace
