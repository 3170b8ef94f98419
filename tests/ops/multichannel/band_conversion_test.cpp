/*
 * Checks how separate or differently ordered values become pixels whose bands lie side by side, so
 * that the stored width is the pixel width times the band count. The sources are line-interleaved
 * rows, mosaic cells and a table of one-band images, and a last group turns three bands into
 * colour pixels. Counting images make most expected lists readable as source positions.
 * Conversions are also run with the destination among the sources, and refusals are checked by
 * their exact message, mostly together with a destination that must keep its old content.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/multichannel/band_conversion.h"
#include "tests/ops/multichannel/mc_test_support.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::Banded;
using korv_test::Cast;
using korv_test::ErrorOf;
using korv_test::Values;

namespace {
template <class Img>
class BandConversionTest : public ::testing::Test {};
TYPED_TEST_SUITE(BandConversionTest, korv_test::McClasses);

// 0, 1, 2, ... row after row.
template <class Img>
Img Counting(std::int32_t height, std::int32_t width) {
    // The value at row y, column x is y * width + x: with 4 columns, row 2, column 1 holds 9.
    std::vector<long long> values;
    for (long long i = 0; i < static_cast<long long>(height) * width; ++i) values.push_back(i);
    return Banded<Img>(height, 1, values);
}
}  // namespace

TYPED_TEST(BandConversionTest, LineInterleavedRowsBecomeBands) {
    // 6 and 7 rows of 4 columns with 3 bands: band k of pixel (x, y) is row 3y + k, column x.
    for (std::int32_t rows : {6, 7}) {
        TypeParam dest;
        // 7 rows hold only 7 / 3 = 2 whole groups of three, so the seventh row, 24 to 27, is
        // dropped and both row counts share one expected result.
        MCFromBIL(Counting<TypeParam>(rows, 4), dest, 3);
        EXPECT_EQ(dest.GetHeight(), 2);
        EXPECT_EQ(dest.GetWidth(), 12);
        EXPECT_EQ(dest.GetNrChans(), 3);
        EXPECT_EQ(Values(dest), Cast<TypeParam>({0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11,  //
                                                 12, 16, 20, 13, 17, 21, 14, 18, 22, 15, 19, 23}));
    }
    TypeParam image = Counting<TypeParam>(2, 3);
    MCFromBIL(image, image, 1);  // a copy, also onto itself
    EXPECT_EQ(Values(image), Cast<TypeParam>({0, 1, 2, 3, 4, 5}));
    // Rows {0, 1, 2} and {3, 4, 5} become bands 0 and 1 of one pixel row. Source and destination
    // are one image, so no value may be overwritten before it is read.
    MCFromBIL(image, image, 2);
    EXPECT_EQ(Values(image), Cast<TypeParam>({0, 3, 1, 4, 2, 5}));

    // Fewer rows than bands: no pixels, the band count set.
    TypeParam none;
    MCFromBIL(Counting<TypeParam>(2, 3), none, 3);
    EXPECT_FALSE(none.IsInitialised());
    EXPECT_EQ(none.GetNrChans(), 3);
    EXPECT_EQ(ErrorOf([&] { MCFromBIL(image, none, 0); }), "[MCFromBIL] nrBands < 1");
}

TYPED_TEST(BandConversionTest, MosaicCellsBecomePixels) {
    struct Case {
        const char* what;
        std::int32_t height, width, nrH, nrV;
        // Expected height and stored width of the result: height / nrV, and width / nrH * nrH *
        // nrV with whole-number division. In the 3 x 2 case, 6 columns give 2 pixels of 6 values,
        // thus 12.
        std::int32_t rows, stored;
        std::vector<long long> expected;
    };
    // Within a cell the values run across first, then down. In the 5 x 5 case the second pixel
    // covers columns 2 and 3 of rows 0 and 1 and holds 2, 3, 7, 8; column 4 and row 4 fill no
    // cell.
    const std::vector<Case> cases = {
        // Pixel (0, 0) holds the values at (column, row) (0, 0), (1, 0), (0, 1), (1, 1).
        {"2 x 2 cells", 4, 4, 2, 2, 2, 8, {0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15}},
        {"last row and column dropped", 5, 5, 2, 2, 2, 8, {0, 1, 5, 6, 2, 3, 7, 8, 10, 11, 15, 16, 12, 13, 17, 18}},
        {"3 x 2 cells", 4, 6, 3, 2, 2, 12,
         {0, 1, 2, 6, 7, 8, 3, 4, 5, 9, 10, 11, 12, 13, 14, 18, 19, 20, 15, 16, 17, 21, 22, 23}},
        {"one-value cells copy", 2, 3, 1, 1, 2, 3, {0, 1, 2, 3, 4, 5}},
        {"one row of cells", 1, 4, 2, 1, 1, 4, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        const TypeParam src = Counting<TypeParam>(c.height, c.width);
        // Starts with a size that fits none of the cases, so the operation has to resize it.
        TypeParam dest(1, 1);
        MCDemosaic(src, dest, c.nrH, c.nrV);
        EXPECT_EQ(dest.GetHeight(), c.rows) << c.what;
        EXPECT_EQ(dest.GetWidth(), c.stored) << c.what;
        EXPECT_EQ(dest.GetNrChans(), c.nrH * c.nrV) << c.what;
        EXPECT_EQ(Values(dest), Cast<TypeParam>(c.expected)) << c.what;
        // A copy keeps src intact, and the in-place result is held against the dest that was just
        // checked.
        TypeParam self = src;
        MCDemosaic(self, self, c.nrH, c.nrV);
        EXPECT_TRUE(korv_test::SameBytes(self, dest)) << c.what << ", onto itself";
    }
}

TYPED_TEST(BandConversionTest, MosaicRefusals) {
    const TypeParam src = Counting<TypeParam>(3, 3);
    TypeParam dest = Counting<TypeParam>(1, 2);
    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { MCDemosaic(empty, dest, 2, 2); }), "[MCDemosaic] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { MCDemosaic(src, dest, 0, 2); }), "[MCDemosaic] nrHbands < 1");
    EXPECT_EQ(ErrorOf([&] { MCDemosaic(src, dest, 2, -3); }), "[MCDemosaic] nrVBands < 1");
    // One row holds no cell of two rows, and in the next call three columns hold no cell of four,
    // so the size in pixels comes out as 0.
    EXPECT_EQ(ErrorOf([&] { MCDemosaic(Counting<TypeParam>(1, 4), dest, 2, 2); }), "[ROI] height or width <= 0");
    EXPECT_EQ(ErrorOf([&] { MCDemosaic(src, dest, 4, 1); }), "[ROI] height or width <= 0");
    // A cell larger than any image: refused before its band count is multiplied out.
    EXPECT_EQ(ErrorOf([&] { MCDemosaic(src, dest, 2147483647, 2147483647); }), "[ROI] height or width <= 0");
    // One check after all the refusals is enough, since a write by any of them would have replaced
    // the 0 and 1.
    EXPECT_EQ(Values(dest), Cast<TypeParam>({0, 1}));
}

TYPED_TEST(BandConversionTest, BandTableBecomesOneImage) {
    const TypeParam a = Counting<TypeParam>(2, 2);
    const TypeParam b = Banded<TypeParam>(2, 1, {10, 11, 12, 13});
    TypeParam dest;
    // The same image may fill several bands. Value i of band b lands at 3 * i + b, so value 1 of
    // b, an 11, is at index 4.
    MCFromBands<typename TypeParam::PixelType>({&a, &b, &a}, dest);
    EXPECT_EQ(dest.GetHeight(), 2);
    EXPECT_EQ(dest.GetWidth(), 6);
    EXPECT_EQ(dest.GetNrChans(), 3);
    EXPECT_EQ(Values(dest), Cast<TypeParam>({0, 10, 0, 1, 11, 1, 2, 12, 2, 3, 13, 3}));

    // The table may hold the destination itself.
    TypeParam self = b;
    // The result is twice as wide as self was, so the old values of self must still be available
    // while the new pixels are filled.
    MCFromBands<typename TypeParam::PixelType>({&self, &a}, self);
    EXPECT_EQ(Values(self), Cast<TypeParam>({10, 0, 11, 1, 12, 2, 13, 3}));
}

// Three bands of more values than the interleaving takes at a time, with some left over: every
// value lands at its band's place of its pixel.
TYPED_TEST(BandConversionTest, ThreeLongBandsInterleave) {
    using T = typename TypeParam::PixelType;
    TypeParam bands[3] = {TypeParam(3, 70), TypeParam(3, 70), TypeParam(3, 70)};
    // The remainder keeps values below 100, which fits even a signed 8-bit pixel. At the same i
    // the bands differ by 31 or 62 before the remainder, so they never hold equal values and
    // swapped bands show.
    for (int b = 0; b < 3; ++b)
        for (int i = 0; i < 210; ++i) bands[b].GetFirstPixelPtr()[i] = static_cast<T>((i * 7 + b * 31) % 100);
    TypeParam dest;
    MCFromBands<T>({&bands[0], &bands[1], &bands[2]}, dest);
    // A wrong width must end the test here, because the loop below reads dest through a raw
    // pointer up to index 629.
    ASSERT_EQ(dest.GetWidth(), 210);
    for (int i = 0; i < 210; ++i)
        for (int b = 0; b < 3; ++b) ASSERT_EQ(dest.GetFirstPixelPtr()[3 * i + b], bands[b].GetFirstPixelPtr()[i]) << i;
}

TYPED_TEST(BandConversionTest, BandTableRefusals) {
    using T = typename TypeParam::PixelType;
    const TypeParam a = Counting<TypeParam>(2, 2);
    const TypeParam tall = Counting<TypeParam>(3, 2);
    const TypeParam wide = Counting<TypeParam>(2, 3);
    const TypeParam empty;
    TypeParam dest = Counting<TypeParam>(1, 1);
    struct Case {
        std::vector<const OrdImage<T>*> table;
        std::string error;
    };
    // Apart from the empty table, the first image is valid and the second is at fault, so looking
    // at the first entry alone would not be enough.
    const std::vector<Case> cases = {
        {{}, "[MCSetChans] imageTab should have at least one image"},
        {{&a, &empty}, "[MCSetChans] image in imageTab is not initialised"},
        {{&a, &tall}, "[MCSetChans] all images in imageTab should have same height"},
        {{&a, &wide}, "[MCSetChans] all images in imageTab should have same width"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf([&] { MCFromBands(c.table, dest); }), c.error);
        EXPECT_EQ(Values(dest), Cast<TypeParam>({0}));
    }
}

TYPED_TEST(BandConversionTest, ThreeBandsToColour) {
    const TypeParam src = Banded<TypeParam>(1, 3, {30, 20, 10, 1, 2, 3});
    RGB888Image rgb(5, 5);
    MCConvertToCol(src, rgb);
    // The width now counts colour pixels: 6 stored values become 2, and the three components sit
    // inside one pixel, hence one channel.
    ASSERT_EQ(rgb.GetWidth(), 2);
    EXPECT_EQ(rgb.GetNrChans(), 1);
    EXPECT_EQ(korv_test::Text(rgb.GetFirstPixelPtr()[0]), "(30,20,10)");
    EXPECT_EQ(korv_test::Text(rgb.GetFirstPixelPtr()[1]), "(1,2,3)");

    RGB888Image untouched(1, 1);
    FloatImage notColour(1, 1);
    EXPECT_EQ(ErrorOf([&] { MCConvertToCol(Banded<TypeParam>(1, 4, {1, 2, 3, 4}), untouched); }),
              "[MCConvertToCol] 3 channel must be selected for rgb image");
    EXPECT_EQ(ErrorOf([&] { MCConvertToCol(Banded<TypeParam>(1, 1, {1}), untouched); }),
              "[MCConvertToCol] 3 channel must be selected for rgb image");
    EXPECT_EQ(ErrorOf([&] { MCConvertToCol(src, notColour); }), "[MCConvertToCol] unsupported imageType for dest");
    TypeParam empty;
    // With three channels set, the empty image passes the channel check and is refused for its
    // missing pixels instead.
    empty.SetNrChans(3);
    EXPECT_EQ(ErrorOf([&] { MCConvertToCol(empty, untouched); }), "[MCGetChan] image is not initialised");
    EXPECT_EQ(untouched.GetWidth(), 1);
}

TEST(BandColourTest, ChannelsKeepTheLowBits) {
    const Int16Image src = Banded<Int16Image>(1, 3, {300, 20, -1});
    RGB888Image rgb;
    MCConvertToCol(src, rgb);
    // 300 is 256 + 44, so 44 remains in 8 bits, and -1 becomes 255. The 16-bit components below
    // hold all three values unchanged.
    EXPECT_EQ(korv_test::Text(rgb.GetFirstPixelPtr()[0]), "(44,20,255)");
    RGB161616Image rgb16;
    MCConvertToCol(src, rgb16);
    EXPECT_EQ(korv_test::Text(rgb16.GetFirstPixelPtr()[0]), "(300,20,-1)");
}
