/*
 * Checks the walks that run a caller's function over a multi-band image, by pixel with
 * MCForEachPixel or by band with MCForEachChan, and MCSetChan, which writes one band back.
 * MCForEachChan is covered in three forms: in place, from each band to a row of values, and from
 * band to band. The band forms write as they go, so a failure part way leaves the earlier bands
 * changed. Calls refused for an uninitialised or shared image report the name of the refusing
 * function.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "core/image_classes.h"
#include "ops/multichannel/mc_for_each.h"
#include "ops/multichannel/mc_set_chan.h"
#include "tests/ops/multichannel/mc_test_support.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::Banded;
using korv_test::Cast;
using korv_test::ErrorOf;
using korv_test::Values;

namespace {
template <class Img>
class BandWalkTest : public ::testing::Test {};
TYPED_TEST_SUITE(BandWalkTest, korv_test::McClasses);
}  // namespace

// Twelve values in 2 rows of 3 bands make 4 pixels, so the source pointer must advance by 3 each
// time. Recording the offsets also fixes the order of the calls, and the unguarded push_back
// relies on them running one at a time.
TYPED_TEST(BandWalkTest, PixelWalkHandsOutEachPixelsBands) {
    using T = typename TypeParam::PixelType;
    const TypeParam src = Banded<TypeParam>(2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    // The walk needs an initialised dest but replaces its size and band count, so 1 x 1 with 7
    // bands must end up as 2 x 6 with 3.
    TypeParam dest(1, 1);
    dest.SetNrChans(7);
    std::vector<long> offsets;
    MCForEachPixel(src, dest, [&](const T* s, T* d) {
        offsets.push_back(static_cast<long>(s - src.GetFirstPixelPtr()));
        for (int k = 0; k < 3; ++k) d[k] = static_cast<T>(s[2 - k]);
    });
    EXPECT_EQ(offsets, (std::vector<long>{0, 3, 6, 9}));
    EXPECT_EQ(dest.GetHeight(), 2);
    EXPECT_EQ(dest.GetWidth(), 6);
    EXPECT_EQ(dest.GetNrChans(), 3);
    EXPECT_EQ(Values(dest), Cast<TypeParam>({3, 2, 1, 6, 5, 4, 9, 8, 7, 12, 11, 10}));
}

TYPED_TEST(BandWalkTest, PixelWalkLeavesAnIncompleteLastGroup) {
    using T = typename TypeParam::PixelType;
    // Stored width 5 with 2 bands: values group across the row end, the tenth is left over.
    const TypeParam src = Banded<TypeParam>(2, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    TypeParam dest(1, 1);
    int calls = 0;
    // Ten values in pairs make 5 calls, the third pairing the 5 that ends row 0 with the 6 that
    // starts row 1. Grouping within each row would give only 2 calls per row, 4 in all.
    MCForEachPixel(src, dest, [&](const T*, T*) { ++calls; });
    EXPECT_EQ(calls, 5);
}

TYPED_TEST(BandWalkTest, PixelWalkRefusesBeforeChangingAnything) {
    using T = typename TypeParam::PixelType;
    TypeParam src = Banded<TypeParam>(1, 2, {1, 2, 3, 4});
    TypeParam empty;
    TypeParam dest(3, 3);
    const auto noop = [](const T*, T*) {};
    EXPECT_EQ(ErrorOf([&] { MCForEachPixel(empty, dest, noop); }), "[MCForEachPixel] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { MCForEachPixel(src, empty, noop); }), "[MCForEachPixel] dest is not initialised");
    EXPECT_EQ(ErrorOf([&] { MCForEachPixel(src, src, noop); }), "[MCForEachPixel] src and dest are the same image");
    // A width still at 3 shows that dest was not resized by the refused call that received it.
    EXPECT_EQ(dest.GetWidth(), 3);
    EXPECT_EQ(Values(src), Cast<TypeParam>({1, 2, 3, 4}));
}

TYPED_TEST(BandWalkTest, InPlaceWalkChangesEveryBandAndStopsAtAFailure) {
    TypeParam image = Banded<TypeParam>(1, 4, {1, 2, 3, 4, 5, 6, 7, 8});
    // Each band arrives as an image of its own, so the kernel can treat it as contiguous pixels.
    // Its changes are put back into the interleaved image.
    MCForEachChan(image, [](int, OrdImage<typename TypeParam::PixelType>& band) {
        for (std::int64_t i = 0; i < band.NrPixels(); ++i) band.GetFirstPixelPtr()[i] += 1;
    });
    EXPECT_EQ(Values(image), Cast<TypeParam>({2, 3, 4, 5, 6, 7, 8, 9}));

    // A kernel failing on band 2 leaves bands 0 and 1 written and 2 and 3 as they were.
    EXPECT_THROW(MCForEachChan(image,
                               [](int b, OrdImage<typename TypeParam::PixelType>& band) {
                                   // The throw comes before band 2 is touched. Bands are written
                                   // back one at a time and nothing is rolled back, so the zeros
                                   // in bands 0 and 1 stay.
                                   if (b == 2) throw std::runtime_error("band 2");
                                   band.GetFirstPixelPtr()[0] = 0;
                               }),
                 std::runtime_error);
    EXPECT_EQ(Values(image), Cast<TypeParam>({0, 0, 4, 5, 6, 7, 8, 9}));

    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { MCForEachChan(empty, [](int, OrdImage<typename TypeParam::PixelType>&) {}); }),
              "[MCForEachChan] image is not initialised");
}

TYPED_TEST(BandWalkTest, BandToValuesSizesDestAndKeepsItsBandCount) {
    using T = typename TypeParam::PixelType;
    // Five bands in 5 stored columns make each band one pixel wide and 2 rows high: band 0 holds 1
    // and 11, band 1 holds 2 and 12.
    const TypeParam src = Banded<TypeParam>(2, 5, {1, 2, 3, 4, 5, 11, 12, 13, 14, 15});
    TypeParam dest(3, 3);
    dest.SetNrChans(3);
    // The kernel gets the start of dest's values and picks its own slot by band number. Index 1 is
    // the second row of the band, hence 11 to 15. dest becomes one row with a column per source
    // band, but its band count of 3 is not adjusted.
    MCForEachChan(src, dest, [](int b, const OrdImage<T>& band, T* values) { values[b] = band.GetFirstPixelPtr()[1]; });
    EXPECT_EQ(dest.GetHeight(), 1);
    EXPECT_EQ(dest.GetWidth(), 5);
    EXPECT_EQ(dest.GetNrChans(), 3);
    EXPECT_EQ(Values(dest), Cast<TypeParam>({11, 12, 13, 14, 15}));
}

TYPED_TEST(BandWalkTest, BandToBandFailsAtTheFirstBandDestLacks) {
    using T = typename TypeParam::PixelType;
    const TypeParam src = Banded<TypeParam>(1, 3, {1, 2, 3, 4, 5, 6});
    // dest has 2 bands against the source's 3. Source bands (1, 4) and (2, 5) are stored before
    // band 2 is refused by MCSetChan, which leaves 1, 2, 4, 5 in dest.
    TypeParam dest = Banded<TypeParam>(1, 2, {0, 0, 0, 0});
    // The cast selects the assignment of the NumImage base for the pixel copy.
    const auto copy = [](int, const OrdImage<T>& s, OrdImage<T>& d) { static_cast<NumImage<T>&>(d) = s; };
    EXPECT_EQ(ErrorOf([&] { MCForEachChan(src, dest, copy); }), "[MCSetChan] chan must be in [0..nrBands-1]");
    EXPECT_EQ(Values(dest), Cast<TypeParam>({1, 2, 4, 5}));

    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { MCForEachChan(empty, dest, copy); }), "[MCForEachChan] src is not initialised");
    EXPECT_EQ(ErrorOf([&] { MCForEachChan(src, empty, copy); }), "[MCForEachChan] dest is not initialised");
    // Casting away const is acceptable only because the call is refused before it writes; src is a
    // const object and must not be modified.
    EXPECT_EQ(ErrorOf([&] { MCForEachChan(src, const_cast<TypeParam&>(src), copy); }),
              "[MCForEachChan] src and dest are the same image");
}

TYPED_TEST(BandWalkTest, SetChanWritesOneBandOfTheFirstPixels) {
    TypeParam image = Banded<TypeParam>(1, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // With 3 bands, band 1 sits at stored positions 1, 4 and 7, which receive 20, 50 and 80.
    MCSetChan(image, korv_test::RowCast<TypeParam>(std::vector<double>{20, 50, 80}), 1);
    EXPECT_EQ(Values(image), Cast<TypeParam>({1, 20, 3, 4, 50, 6, 7, 80, 9}));
    // A shorter band image writes its pixels only; a longer one stops at the image's last pixel.
    MCSetChan(image, korv_test::RowCast<TypeParam>(std::vector<double>{0}), 2);
    // Five values meet 3 pixels, so only positions 0, 3 and 6 are written and the last two values
    // are ignored.
    MCSetChan(image, korv_test::RowCast<TypeParam>(std::vector<double>{9, 9, 9, 9, 9}), 0);
    EXPECT_EQ(Values(image), Cast<TypeParam>({9, 20, 0, 9, 50, 6, 9, 80, 9}));

    const TypeParam band = korv_test::RowCast<TypeParam>(std::vector<double>{1, 1, 1});
    TypeParam empty;
    EXPECT_EQ(ErrorOf([&] { MCSetChan(empty, band, 0); }), "[MCSetChan] image is not initialised");
    // Band 7 is out of range as well, so this message shows that the same-image check comes before
    // the range check.
    EXPECT_EQ(ErrorOf([&] { MCSetChan(image, image, 7); }), "[MCSetChan] image and chan are the same image");
    EXPECT_EQ(ErrorOf([&] { MCSetChan(image, band, 3); }), "[MCSetChan] chan must be in [0..nrBands-1]");
    EXPECT_EQ(ErrorOf([&] { MCSetChan(image, band, -1); }), "[MCSetChan] chan must be in [0..nrBands-1]");
}
