/*
 * Checks the operations that take bands, pixels or regions out of interleaved multi-channel
 * images, and those that merge, reorder or reduce them. The typed tests run one body per image
 * class: BandImage builds a source whose elements count upwards, the operation runs, and BandAt
 * reads the result by logical position. A stored row holds logical width times band count
 * elements, so the expected widths are such products. The plain tests further down compare the
 * text ErrorOf gives for refused calls and look at what the destination holds afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "ops/multichannel/band_extraction.h"
#include "tests/ops/multichannel/band_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::BandAt;
using korv_test::BandImage;
using korv_test::ErrorOf;

namespace {
// The fixture holds no state; it exists to carry the image class, which the test bodies see as
// TypeParam.
template <class Img>
class BandExtractionTest : public ::testing::Test {};
TYPED_TEST_SUITE(BandExtractionTest, korv_test::BandImageClasses);

// Every logical pixel of dest holds, band i, src's band bands[i] of the same pixel.
template <class Img>
void ExpectBandsOf(const Img& dest, const Img& src, const std::vector<int>& bands) {
    // bands needs at least one entry, because n divides the stored width below. A band may be
    // listed twice, since each entry is looked up on its own.
    const int n = static_cast<int>(bands.size());
    // A failed ASSERT leaves this helper but not the test that called it. The shape checks come
    // first so that the loops below do not read outside either image.
    ASSERT_EQ(dest.GetNrChans(), n);
    ASSERT_EQ(dest.GetHeight(), src.GetHeight());
    // Stored widths differ when the band counts differ, so logical widths are compared. Two bands
    // taken from a 3-pixel, 3-band row give 6 / 2 = 3 against 9 / 3 = 3.
    ASSERT_EQ(dest.GetWidth() / n, src.GetWidth() / src.GetNrChans());
    for (int y = 0; y < dest.GetHeight(); ++y)
        for (int x = 0; x < dest.GetWidth() / n; ++x)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(BandAt(dest, x, y, i), BandAt(src, x, y, bands[i])) << x << "," << y << " band " << i;
}
}  // namespace

// The table starts with five images for a three-band source and must come back with three entries,
// one per band in band order.
TYPED_TEST(BandExtractionTest, GetChansSplitsEveryBandAndCutsTheTable) {
    const TypeParam src = BandImage<TypeParam>(2, 4, 3);
    std::vector<std::unique_ptr<TypeParam>> owned;
    std::vector<OrdImage<typename TypeParam::PixelType>*> table;
    // owned keeps the images alive while table holds plain pointers. Growth of owned moves the
    // unique_ptrs, not the images, so pointers taken earlier stay valid, and the two entries cut
    // from table are still freed.
    for (int i = 0; i < 5; ++i) table.push_back(owned.emplace_back(std::make_unique<TypeParam>()).get());
    MCGetChans(src, table);
    ASSERT_EQ(table.size(), 3u);
    for (int b = 0; b < 3; ++b) {
        ASSERT_TRUE(table[b]->SameHeightWidth(2, 4));
        EXPECT_EQ(table[b]->GetNrChans(), 1);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) EXPECT_EQ(static_cast<int>(table[b]->PixelAt(x, y)), BandAt(src, x, y, b));
    }
}

// The result is one row of single-band elements, as wide as the source has bands. Pixel x = 2, y =
// 1 starts at element 1 * 20 + 2 * 5 = 30, so the values read are 30 to 34.
TYPED_TEST(BandExtractionTest, GetPixelGivesTheBandsOfOnePixel) {
    const TypeParam src = BandImage<TypeParam>(3, 4, 5);
    TypeParam pixel;
    MCGetPixel(src, pixel, 2, 1);
    ASSERT_TRUE(pixel.SameHeightWidth(1, 5));
    EXPECT_EQ(pixel.GetNrChans(), 1);
    for (int b = 0; b < 5; ++b) EXPECT_EQ(static_cast<int>(pixel.GetFirstPixelPtr()[b]), BandAt(src, 2, 1, b));
}

// The second image starts at 50 so that its values differ from the first one's. Logical pixel (0,
// 0) of the result reads 0, 1, 50, 51, 52.
TYPED_TEST(BandExtractionTest, MergePutsTheSecondImagesBandsAfterTheFirsts) {
    const TypeParam a = BandImage<TypeParam>(2, 3, 2), b = BandImage<TypeParam>(2, 3, 3, 50);
    // The 7 x 7 start shape fits neither source, so the merge has to reshape dest to 2 rows of 3 *
    // (2 + 3) = 15 elements.
    TypeParam dest(7, 7);
    MCMerge(a, b, dest);
    ASSERT_TRUE(dest.SameHeightWidth(2, 15));
    ASSERT_EQ(dest.GetNrChans(), 5);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            for (int k = 0; k < 2; ++k) EXPECT_EQ(BandAt(dest, x, y, k), BandAt(a, x, y, k));
            for (int k = 0; k < 3; ++k) EXPECT_EQ(BandAt(dest, x, y, 2 + k), BandAt(b, x, y, k));
        }
}

TYPED_TEST(BandExtractionTest, SelectAndReorderPickBandsPerPixel) {
    const TypeParam src = BandImage<TypeParam>(2, 3, 3);
    // The lists cover a changed order, a band taken twice, the full set and a single band. With
    // {2, 0} the first pixel 0, 1, 2 becomes 2, 0.
    const std::vector<std::vector<int>> lists = {{2, 0}, {1, 1}, {0, 1, 2}, {2}};
    for (const auto& ids : lists) {
        TypeParam dest;
        MCSelectChans(src, dest, ids);
        ExpectBandsOf(dest, src, ids);
    }
    // An order may repeat a band, and entries beyond the band count are ignored: the 9 in the last
    // list names no band of this 3-band source, yet the call succeeds. For that reason the
    // comparison takes just the first three entries.
    const std::vector<std::vector<int>> orders = {{2, 1, 0}, {0, 0, 0}, {1, 2, 0, 9}};
    for (const auto& order : orders) {
        TypeParam dest;
        MCReorder(src, dest, order);
        ExpectBandsOf(dest, src, {order[0], order[1], order[2]});
    }
}

// Both ends of the range are included, so 1 to 3 yields three bands. The second call reuses dest,
// which must grow from three bands to five, and the full range must reproduce the source values.
TYPED_TEST(BandExtractionTest, SelectRangeCopiesContiguousBands) {
    const TypeParam src = BandImage<TypeParam>(2, 3, 5);
    TypeParam dest;
    MCSelectRange(src, dest, 1, 3);
    ExpectBandsOf(dest, src, {1, 2, 3});
    MCSelectRange(src, dest, 0, 4);
    ExpectBandsOf(dest, src, {0, 1, 2, 3, 4});
    EXPECT_EQ(korv_test::Values(dest), korv_test::Values(src));
}

TYPED_TEST(BandExtractionTest, RoiMovesWholePixelsAndClips) {
    const TypeParam src = BandImage<TypeParam>(3, 4, 4);
    TypeParam dest, serial;
    {
        // The inner block ends this mode before the next one is created, so the two settings do
        // not overlap. The serial result is then the reference for the parallel one.
        korv_test::ParallelMode mode(false);
        MCROI(src, serial, XYCoord{1, 1}, HeightWidth(2, 3));
    }
    korv_test::ParallelMode mode(true);
    MCROI(src, dest, XYCoord{1, 1}, HeightWidth(2, 3));
    EXPECT_TRUE(korv_test::SameBytes(dest, serial));
    // Position and size count logical pixels, not elements. Starting at x = 1 in a 4-band row
    // means element 4, and two pixels give the values 4 to 11.
    MCROI(src, dest, XYCoord{1, 0}, HeightWidth(1, 2));
    ASSERT_TRUE(dest.SameHeightWidth(1, 8));
    EXPECT_EQ(dest.GetNrChans(), 4);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(static_cast<int>(dest.GetFirstPixelPtr()[i]), 4 + i);
    // Past the right and bottom edges.
    MCROI(src, dest, XYCoord{2, 1}, HeightWidth(9, 9));
    // From x = 2, y = 1 the 3 x 4 source has two rows and two pixels per row left, so the
    // requested 9 x 9 shrinks to 2 rows of 2 * 4 = 8 elements.
    ASSERT_TRUE(dest.SameHeightWidth(2, 8));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            for (int b = 0; b < 4; ++b) EXPECT_EQ(BandAt(dest, x, y, b), BandAt(src, x + 2, y + 1, b));
}

// The expected value is (nir - vis) / (nir + vis), for example (3 - 1) / (3 + 1) = 0.5. Where the
// sum is zero the result is -1 instead of a division by zero.
TYPED_TEST(BandExtractionTest, NdviOfTwoBands) {
    using T = typename TypeParam::PixelType;
    struct Case {
        int nir, vis;
        float expected;
    };
    // In the last case the sum is 150, more than a signed 8-bit pixel can hold, so a sum kept in
    // the pixel type would give a wrong quotient there.
    std::vector<Case> cases = {{3, 1, 0.5f}, {1, 3, -0.5f}, {0, 0, -1.0f}, {100, 50, 50.0f / 150.0f}};
    // A negative value can make the sum zero without both bands being zero: -1 + 1 = 0, which must
    // also give -1. Unsigned pixel types cannot hold the -1, so the case is added for signed types
    // alone.
    if constexpr (std::is_signed_v<T>) cases.push_back({-1, 1, -1.0f});
    TypeParam src(1, 3 * static_cast<int>(cases.size()));
    src.SetNrChans(3);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Band 0 takes no part in the call below, which names band 2 as nir and band 1 as vis. Its
        // constant 7 would show up in the result if the band numbers were shifted.
        src.GetFirstPixelPtr()[3 * i] = 7;
        src.GetFirstPixelPtr()[3 * i + 1] = static_cast<T>(cases[i].vis);
        src.GetFirstPixelPtr()[3 * i + 2] = static_cast<T>(cases[i].nir);
    }
    FloatImage dest;
    MCNDVI(src, dest, 2, 1);
    ASSERT_TRUE(dest.SameHeightWidth(1, static_cast<int>(cases.size())));
    EXPECT_EQ(dest.GetNrChans(), 1);
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(dest.GetFirstPixelPtr()[i], cases[i].expected) << cases[i].nir << " " << cases[i].vis;
}

TEST(MCNDVI, RoundsToSinglePrecisionAndRefusesBadBands) {
    DoubleImage src(1, 4);
    src.SetNrChans(2);
    // The first pixel gives 100 / 300, which must arrive as the nearest float. In the second, the
    // tiny values cancel to a sum of exactly zero while their difference is not zero, so the -1
    // rule applies.
    const double values[] = {200, 100, 1e-8, -1e-8};
    std::copy(values, values + 4, src.GetFirstPixelPtr());
    FloatImage dest;
    MCNDVI(src, dest, 0, 1);
    EXPECT_EQ(dest.GetFirstPixelPtr()[0], 0.33333334f);
    EXPECT_EQ(dest.GetFirstPixelPtr()[1], -1.0f);
    EXPECT_EQ(ErrorOf([&] { MCNDVI(src, dest, 2, 1); }), "[MCNDVI] nirBand or visBand outside [0..nrBands-1]");
    EXPECT_EQ(ErrorOf([&] { MCNDVI(src, dest, 0, -1); }), "[MCNDVI] nirBand or visBand outside [0..nrBands-1]");
    // Band 5 is passed here as well, but the error expected is the one about the uninitialised
    // source, and it carries the MCReduce prefix although MCNDVI was called.
    DoubleImage empty;
    EXPECT_EQ(ErrorOf([&] { MCNDVI(empty, dest, 0, 5); }), "[MCReduce] src is not initialised");
}

TEST(MCReduce, CallsOncePerLogicalPixelInStorageOrder) {
    const Int16Image src = BandImage<Int16Image>(2, 3, 2);
    FloatImage dest;
    // The band count set here must survive the call: MCReduce gives dest one element per logical
    // source pixel and leaves its number of channels at 4.
    dest.SetNrChans(4);
    MCReduce<short>(src, dest, [](const short* b, float* out) { *out = static_cast<float>(b[0] * 100 + b[1]); });
    ASSERT_TRUE(dest.SameHeightWidth(2, 3));
    EXPECT_EQ(dest.GetNrChans(), 4);
    // Pixel i holds the values 2i and 2i + 1, so the callback writes 2i * 100 + 2i + 1. For i = 2
    // that is 400 + 5 = 405.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dest.GetFirstPixelPtr()[i], static_cast<float>(2 * i * 100 + 2 * i + 1));
    // The braces make an empty std::function, and calling one throws std::bad_function_call.
    EXPECT_THROW(MCReduce<short>(src, dest, {}), std::bad_function_call);
}

TEST(BandExtraction, RefusalsComeBeforeAnyWrite) {
    const ByteImage five = BandImage<ByteImage>(2, 3, 5), two = BandImage<ByteImage>(2, 3, 2);
    const ByteImage taller = BandImage<ByteImage>(3, 3, 2), wider = BandImage<ByteImage>(2, 4, 2);
    ByteImage empty, dest(1, 1);
    // The 1 x 1 shape and the value 77 are the marks by which the loop below recognises a
    // destination that a refused call has touched.
    dest.GetFirstPixelPtr()[0] = 77;
    ByteImage noBands(2, 6);
    noBands.SetNrChans(0);
    FloatImage reduced;
    struct Case {
        std::function<void()> action;
        std::string text;
    };
    // Some entries break two rules at once and so fix which check answers first: for {-1, 9} the
    // negative id is reported, not the large one. MCSelectRange refuses first == last, so it
    // cannot take a single band. The start at 1 << 30 times 5 bands exceeds 32 bits and must still
    // be reported as outside. The const_casts only serve to pass a source as its own destination;
    // a refusal has to come before any write, because these objects are const.
    const Case cases[] = {
        {[&] { MCGetPixel(empty, dest, 0, 0); }, "[MCGetPixel] src is not initialised"},
        {[&] { MCGetPixel(five, const_cast<ByteImage&>(five), 0, 0); }, "[MCGetPixel] image and pixel are the same image"},
        {[&] { MCGetPixel(five, dest, 3, 0); }, "[MCGetPixel] x or y outside image"},
        {[&] { MCGetPixel(five, dest, 0, 2); }, "[MCGetPixel] x or y outside image"},
        {[&] { MCGetPixel(five, dest, -1, 0); }, "[MCGetPixel] x or y outside image"},
        {[&] { MCGetPixel(noBands, dest, 0, 0); }, "[MCGetPixel] nrBands < 1"},
        {[&] { MCMerge(empty, two, dest); }, "[MCMerge] src1 is not initialised"},
        {[&] { MCMerge(two, empty, dest); }, "[MCMerge] src2 is not initialised"},
        {[&] { MCMerge(two, five, const_cast<ByteImage&>(two)); }, "[MCMerge] src1 and dest are the same image"},
        {[&] { MCMerge(two, five, const_cast<ByteImage&>(five)); }, "[MCMerge] src2 and dest are the same image"},
        {[&] { MCMerge(two, taller, dest); }, "[MCMerge] src1 and src2 should have same height"},
        {[&] { MCMerge(two, wider, dest); }, "[MCMerge] src1 and src2 should have same logical width"},
        {[&] { MCSelectChans(empty, dest, {0}); }, "[MCSelectChans] src is not initialised"},
        {[&] { MCSelectChans(five, dest, {-1, 9}); }, "[MCSelectChans] one channelId , 0"},
        {[&] { MCSelectChans(five, dest, {0, 5}); }, "[MCSelectChans] one channelId >= src.NrChans"},
        {[&] { MCSelectChans(five, dest, {}); }, "[MCSelectChans] no channelId given"},
        {[&] { MCSelectChans(noBands, dest, {0}); }, "[MCSelectChans] one channelId >= src.NrChans"},
        {[&] { MCSelectRange(empty, dest, 0, 1); }, "[MCSelectRange] src is not initialised"},
        {[&] { MCSelectRange(five, dest, 2, 2); }, "[MCSelectRange] first <= last"},
        {[&] { MCSelectRange(five, dest, 1, 5); }, "[MCSelectRange] last >= nrBands"},
        {[&] { MCSelectRange(five, const_cast<ByteImage&>(five), 1, 2); }, "[MCSelectRange] src and dest are the same image"},
        {[&] { MCSelectRange(five, dest, -1, 2); }, "[MCSelectRange] first < 0"},
        {[&] { MCSelectRange(noBands, dest, -2, -1); }, "[MCSelectRange] first < 0"},
        {[&] { MCReorder(five, const_cast<ByteImage&>(five), {0, 1, 2, 3, 4}); }, "[MCForEachPixel] src and dest are the same image"},
        {[&] { MCReorder(two, dest, {1}); }, "[MCReorder] order has fewer than nrBands entries"},
        {[&] { MCReorder(two, dest, {1, 2}); }, "[MCReorder] order entry outside [0..nrBands-1]"},
        {[&] { MCReorder(two, dest, {-1, 0}); }, "[MCReorder] order entry outside [0..nrBands-1]"},
        {[&] { MCReorder(noBands, dest, {0}); }, "[MCReorder] nrBands < 1"},
        {[&] { MCROI(empty, dest, XYCoord{0, 0}, HeightWidth(1, 1)); }, "[ROI] src is not initialised"},
        {[&] { MCROI(five, dest, XYCoord{3, 0}, HeightWidth(1, 1)); }, "[ROI] topLeft outside image"},
        {[&] { MCROI(five, dest, XYCoord{-1, 0}, HeightWidth(1, 1)); }, "[ROI] top or left < 0"},
        {[&] { MCROI(five, dest, XYCoord{0, 0}, HeightWidth(1, 0)); }, "[ROI] height or width <= 0"},
        {[&] { MCROI(five, dest, XYCoord{1 << 30, 0}, HeightWidth(1, 1)); }, "[ROI] topLeft outside image"},
        {[&] { MCROI(noBands, dest, XYCoord{0, 0}, HeightWidth(1, 1)); }, "[MCROI] nrBands < 1"},
        {[&] { MCReduce<unsigned char>(empty, reduced, {}); }, "[MCReduce] src is not initialised"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(c.action), c.text);
        // The cases share dest, so the loop stops at the first one that changed it; the cases
        // after it would start from a wrong state.
        ASSERT_TRUE(dest.SameHeightWidth(1, 1)) << c.text;
        ASSERT_EQ(dest.GetFirstPixelPtr()[0], 77) << c.text;
    }
    // five was also passed as a destination in several cases, so its values are compared with a
    // freshly built copy.
    EXPECT_EQ(korv_test::Values(five), korv_test::Values(BandImage<ByteImage>(2, 3, 5)));
}

TEST(BandExtraction, GetChansRefusesATableItCannotFill) {
    const ByteImage src = BandImage<ByteImage>(2, 2, 3);
    ByteImage a, b, empty;
    std::vector<OrdImage<unsigned char>*> table = {&a, &b};
    EXPECT_EQ(ErrorOf([&] { MCGetChans(empty, table); }), "[MCGetChans] image is not initialised");
    EXPECT_EQ(ErrorOf([&] { MCGetChans(src, table); }), "[MCGetChans] imageTab holds fewer images than nrBands");
    // With src added the table has three entries for three bands, so the count check passes and
    // the check for the source being in its own table is reached.
    table.push_back(const_cast<ByteImage*>(&src));
    EXPECT_EQ(ErrorOf([&] { MCGetChans(src, table); }), "[MCGetChans] src is in imageTab");
    // The first entry is still uninitialised, which shows that no band was written before the
    // table was refused.
    EXPECT_FALSE(a.IsInitialised());
}

TEST(BandExtraction, ResultSizesAreCheckedBeforeAllocating) {
    const ByteImage src = BandImage<ByteImage>(1, 40000, 1);
    ByteImage dest;
    // Repeating band 0 keeps the ids valid, so the call gets as far as the size check. The width
    // would be 40000 * 60000 = 2400000000, above 2^31 = 2147483648.
    const std::vector<int> ids(60000, 0);
    EXPECT_EQ(ErrorOf([&] { MCSelectChans(src, dest, ids); }),
              "[MCSelectChans] image of 1 x 2400000000 pixels is too large (height x width must stay below 2^31)");
    EXPECT_FALSE(dest.IsInitialised());
}

TEST(BandExtraction, SelectChansIntoItsOwnSourceReadsTheOldValues) {
    ByteImage image = BandImage<ByteImage>(2, 2, 3);
    // The comparison needs the old values, since the call replaces them. The result has four bands
    // instead of three: writing pixel 0 in place would fill elements 0 to 3 and destroy element 3,
    // where the old pixel 1 begins.
    const ByteImage before = image;
    MCSelectChans(image, image, {2, 2, 0, 1});
    ExpectBandsOf(image, before, {2, 2, 0, 1});
}

// Unlike the refusals above, this one does change the destination: dest starts as 2 x 2 and is
// uninitialised once the error has been reported.
TEST(BandExtraction, ReorderOfAnEmptySourceEmptiesDest) {
    ByteImage empty, dest(2, 2);
    EXPECT_EQ(ErrorOf([&] { MCReorder(empty, dest, {0}); }), "[MCForEachPixel] src is not initialised");
    EXPECT_FALSE(dest.IsInitialised());
}
