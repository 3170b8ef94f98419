/*
 * Checks the operations that write bands and pixels into interleaved images, or lay them out anew
 * as tiles or a transposed image. The typed tests build sources with BandImage, run the operation
 * and compare with the place each value should have, partly by reading it back through MCGetPixel
 * or MCGetChan. The plain tests at the end cover refused calls, which must leave the target as it
 * was, and a target that is also one of its own sources.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/multichannel/band_extraction.h"
#include "ops/multichannel/band_writing.h"
#include "ops/multichannel/mc_get_chan.h"
#include "ops/multichannel/mc_set_chan.h"
#include "tests/ops/multichannel/band_test_support.h"
#include "tests/support/error_text.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::BandAt;
using korv_test::BandImage;
using korv_test::ErrorOf;
using korv_test::Values;

namespace {
template <class Img>
class BandWritingTest : public ::testing::Test {};
TYPED_TEST_SUITE(BandWritingTest, korv_test::BandImageClasses);

// MCSetChans takes pointers to the const base image, so the table type is built from the pixel
// type instead of the concrete image class.
template <class Img>
using TableOf = std::vector<const OrdImage<typename Img::PixelType>*>;
}  // namespace

TYPED_TEST(BandWritingTest, SetChansInterleavesTheTable) {
    const TypeParam a = BandImage<TypeParam>(2, 4, 1), b = BandImage<TypeParam>(2, 4, 1, 30),
                    c = BandImage<TypeParam>(2, 4, 1, 60);
    // The target starts as 1 x 1 and is reshaped twice, first to one band and then to three, so
    // nothing from the earlier call may remain.
    TypeParam dest(1, 1);
    EXPECT_EQ(MCSetChans(dest, TableOf<TypeParam>{&a}), 1);
    EXPECT_TRUE(dest.SameHeightWidth(2, 4));
    EXPECT_EQ(dest.GetNrChans(), 1);
    EXPECT_EQ(Values(dest), Values(a));
    EXPECT_EQ(MCSetChans(dest, TableOf<TypeParam>{&a, &b, &c}), 3);
    ASSERT_TRUE(dest.SameHeightWidth(2, 12));
    EXPECT_EQ(dest.GetNrChans(), 3);
    const TypeParam* entries[] = {&a, &b, &c};
    // j runs over the 2 * 4 logical pixels in storage order, and band k of pixel j is element 3 *
    // j + k. Pixel 2 therefore reads 2, 32, 62.
    for (int j = 0; j < 8; ++j)
        for (int k = 0; k < 3; ++k) EXPECT_EQ(dest.GetFirstPixelPtr()[3 * j + k], entries[k]->GetFirstPixelPtr()[j]);
}

TYPED_TEST(BandWritingTest, SetPixelTakesAnyShapeAndGetPixelReadsItBack) {
    TypeParam image = BandImage<TypeParam>(3, 3, 4);
    // What counts is the number of elements, which must equal the 4 bands; the shape of the pixel
    // image does not matter. The start value 10 * h + w differs per shape (14, 41, 22), so a write
    // that did nothing would be noticed.
    for (const auto& [h, w] : {std::pair{1, 4}, std::pair{4, 1}, std::pair{2, 2}}) {
        TypeParam pixel = BandImage<TypeParam>(h, w, 1, 10 * h + w);
        MCSetPixel(image, pixel, 2, 1);
        TypeParam back;
        MCGetPixel(image, back, 2, 1);
        EXPECT_EQ(Values(back), Values(pixel));
    }
    // The neighbours keep their values.
    EXPECT_EQ(BandAt(image, 1, 1, 3), BandAt(BandImage<TypeParam>(3, 3, 4), 1, 1, 3));
    // Pixel (2, 1) covers elements 20 to 23 and is the last of its row. The two values checked are
    // elements 19 and 24, directly before and after it.
    EXPECT_EQ(BandAt(image, 0, 2, 0), BandAt(BandImage<TypeParam>(3, 3, 4), 0, 2, 0));
}

TYPED_TEST(BandWritingTest, TileLaysBandsRowByRowAndZerosTheRest) {
    const TypeParam src = BandImage<TypeParam>(2, 3, 5);
    TypeParam dest(4, 9);
    dest.SetNrChans(3);
    // dest already has the final 4 x 9 shape and is filled with 9, so a tile that is not cleared
    // shows. Its 3 bands must become 1.
    std::fill_n(dest.GetFirstPixelPtr(), dest.NrPixels(), typename TypeParam::PixelType(9));
    MCTile(src, dest, 3, 2);
    ASSERT_TRUE(dest.SameHeightWidth(4, 9));
    EXPECT_EQ(dest.GetNrChans(), 1);
    for (int band = 0; band < 6; ++band) {
        // Tiles are filled from left to right, then downwards. Band 4 gets left = (4 % 3) * 3 = 3
        // and top = (4 / 3) * 2 = 2. The sixth tile has no band and must be zero.
        const int left = (band % 3) * 3, top = (band / 3) * 2;
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(static_cast<int>(dest.PixelAt(left + x, top + y)), band < 5 ? BandAt(src, x, y, band) : 0)
                    << "band " << band;
    }
    // A grid with fewer tiles than bands is allowed: a single tile shows band 0 and the other
    // bands are left out.
    MCTile(src, dest, 1, 1);
    ASSERT_TRUE(dest.SameHeightWidth(2, 3));
    for (int x = 0; x < 3; ++x) EXPECT_EQ(static_cast<int>(dest.PixelAt(x, 1)), BandAt(src, x, 1, 0));
    // A tile count of zero or below is not reported as an error; it leaves dest uninitialised.
    for (const auto& [h, v] : {std::pair{0, 2}, std::pair{2, -1}}) {
        MCTile(src, dest, h, v);
        EXPECT_FALSE(dest.IsInitialised());
    }
}

// Three rows of four 2-band pixels become four rows of three, stored 3 * 2 = 6 wide. Transposing
// again must give back the source's shape, band count and values.
TYPED_TEST(BandWritingTest, TransposeCarriesEveryBand) {
    const TypeParam src = BandImage<TypeParam>(3, 4, 2);
    TypeParam dest, back;
    MCTranspose(src, dest);
    ASSERT_TRUE(dest.SameHeightWidth(4, 6));
    ASSERT_EQ(dest.GetNrChans(), 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            for (int b = 0; b < 2; ++b) EXPECT_EQ(BandAt(dest, x, y, b), BandAt(src, y, x, b));
    MCTranspose(dest, back);
    EXPECT_TRUE(back.SameHeightWidth(3, 8));
    EXPECT_EQ(back.GetNrChans(), 2);
    EXPECT_EQ(Values(back), Values(src));
    // One row of pixels becomes one column, the band values in order.
    const TypeParam row = BandImage<TypeParam>(1, 5, 3);
    // The stored order of a single row does not change, only its shape, so the plain list of
    // values can be compared.
    MCTranspose(row, dest);
    EXPECT_TRUE(dest.SameHeightWidth(5, 3));
    EXPECT_EQ(Values(dest), Values(row));
}

// Sizes that end inside the blocks the copy walks in, and band counts with and without a
// fixed-count loop: every value lands at the mirrored place. The last three hold whole square
// blocks of 64-byte rows and pixels beside and below them, for pixels of 1 to 32 bytes.
TYPED_TEST(BandWritingTest, TransposeAcrossBlockEdges) {
    struct Case {
        int height, width, bands;
    };
    for (const Case& c : {Case{19, 131, 3}, Case{9, 257, 1}, Case{130, 9, 4}, Case{17, 129, 7}, Case{16, 5, 3},
                           Case{1, 1, 3}, Case{1, 200, 3}, Case{2, 1, 3}, Case{21, 45, 2}, Case{24, 40, 8},
                           Case{150, 133, 1}, Case{70, 75, 2}, Case{40, 37, 4}}) {
        const TypeParam src = BandImage<TypeParam>(c.height, c.width, c.bands);
        TypeParam dest;
        MCTranspose(src, dest);
        // The shape is asserted first so that the reads below stay inside dest.
        ASSERT_TRUE(dest.SameHeightWidth(c.width, c.height * c.bands));
        for (int y = 0; y < c.width; ++y)
            for (int x = 0; x < c.height; ++x)
                for (int b = 0; b < c.bands; ++b)
                    ASSERT_EQ(BandAt(dest, x, y, b), BandAt(src, y, x, b)) << c.height << "x" << c.width << "x" << c.bands;
    }
}

// The band image is matched to the target by storage order: its value number p goes to logical
// pixel p, and the other bands keep their values.
TYPED_TEST(BandWritingTest, SetChanWritesOneBandOnly) {
    TypeParam image = BandImage<TypeParam>(2, 3, 3);
    const TypeParam before = image;
    const TypeParam band = BandImage<TypeParam>(2, 3, 1, 50);
    MCSetChan(image, band, 1);
    for (std::int64_t i = 0; i < image.NrPixels(); ++i)
        EXPECT_EQ(image.GetFirstPixelPtr()[i],
                  i % 3 == 1 ? band.GetFirstPixelPtr()[i / 3] : before.GetFirstPixelPtr()[i]);
    // A shorter band image fills the first pixels only; a band read out and written back changes nothing.
    const TypeParam shorter = BandImage<TypeParam>(1, 2, 1, 90);
    // The two values 90 and 91 reach pixels (0, 0) and (1, 0). Pixel (2, 0) must keep its old band
    // 2, which can still be compared with before because the first call wrote band 1.
    MCSetChan(image, shorter, 2);
    EXPECT_EQ(BandAt(image, 1, 0, 2), 91);
    EXPECT_EQ(BandAt(image, 2, 0, 2), BandAt(before, 2, 0, 2));
    // A longer one is cut at the last whole pixel.
    MCSetChan(image, BandImage<TypeParam>(3, 3, 1, 20), 0);
    // The band image has 9 values for 6 pixels, so 20 to 25 are used and the last three are
    // dropped.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(static_cast<int>(image.GetFirstPixelPtr()[3 * i]), 20 + i);
    const TypeParam now = image;
    TypeParam out;
    MCGetChan(image, out, 0);
    MCSetChan(image, out, 0);
    EXPECT_EQ(Values(image), Values(now));
}

// Every band of images of 1 to 5 bands, long enough for whole vectors of pixels and a tail, from
// a band image with a pixel fewer: that band of the pixels it covers, nothing else.
TYPED_TEST(BandWritingTest, SetChanOnLongImagesWritesItsBandOnly) {
    for (int bands = 1; bands <= 5; ++bands)
        for (int band = 0; band < bands; ++band) {
            TypeParam image = BandImage<TypeParam>(5, 77, bands);
            const TypeParam before = image;
            // The band image is one row although the target has five, which works because values
            // are matched by storage order. It has 384 values for 385 pixels, so the last pixel
            // must stay as it was.
            TypeParam chan = BandImage<TypeParam>(1, 5 * 77 - 1, 1, 37);
            MCSetChan(image, chan, band);
            for (std::int64_t i = 0; i < image.NrPixels(); ++i) {
                // Element i belongs to pixel i / bands and band i % bands. With 3 bands and band
                // 1, element 1153 is band 1 of pixel 384, one past the last value given, and keeps
                // its old value.
                const std::int64_t pixel = i / bands;
                const bool written = i % bands == band && pixel < chan.NrPixels();
                ASSERT_EQ(image.GetFirstPixelPtr()[i],
                          written ? chan.GetFirstPixelPtr()[pixel] : before.GetFirstPixelPtr()[i])
                    << bands << " bands, band " << band << ", element " << i;
            }
        }
}

// Each band of fixed-count (1 to 4) and other images, on sizes around the vector widths.
TYPED_TEST(BandWritingTest, GetChanTakesEveryBand) {
    struct Case {
        int height, width, bands;
    };
    for (const Case& c : {Case{1, 1, 1}, Case{3, 37, 2}, Case{17, 67, 3}, Case{5, 129, 4}, Case{2, 33, 5}}) {
        const TypeParam src = BandImage<TypeParam>(c.height, c.width, c.bands);
        for (int b = 0; b < c.bands; ++b) {
            // The 1 x 1 start shape makes MCGetChan resize the destination to the logical size of
            // the source.
            TypeParam band(1, 1);
            MCGetChan(src, band, b);
            ASSERT_TRUE(band.SameHeightWidth(c.height, c.width));
            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                    ASSERT_EQ(static_cast<int>(band.PixelAt(x, y)), BandAt(src, x, y, b)) << c.height << "x" << c.width << "x" << c.bands;
        }
    }
}

TEST(BandWriting, RefusalsLeaveEveryImageUnchanged) {
    const ByteImage a = BandImage<ByteImage>(2, 4, 1), taller = BandImage<ByteImage>(3, 4, 1),
                    wider = BandImage<ByteImage>(2, 5, 1), empty;
    // image has 4 bands, so the 3 values of three do not fill one of its pixels, while a 2 x 2
    // image does. That lets the position checks of MCSetPixel be reached.
    ByteImage image = BandImage<ByteImage>(2, 3, 4), noBands(2, 6), three = BandImage<ByteImage>(1, 3, 1), blank;
    noBands.SetNrChans(0);
    ByteImage dest(1, 1);
    const std::vector<std::int64_t> kept = {image.NrPixels(), dest.NrPixels()};
    struct Case {
        std::function<void()> action;
        std::string text;
    };
    using Tab = std::vector<const OrdImage<unsigned char>*>;
    // Several entries break two rules and so fix which one is reported: with an uninitialised
    // image ahead of a taller one, the uninitialised image is named. A null entry gets that same
    // message. MCSetChan reports the shared image before the band 9 that is out of range. The
    // MCTile size case needs a width of 2^30 * 3 = 3221225472, which has to be computed in more
    // than 32 bits to appear correctly in the text.
    const Case cases[] = {
        {[&] { MCSetChans(dest, Tab{}); }, "[MCSetChans] imageTab should have at least one image"},
        {[&] { MCSetChans(dest, Tab{&empty, &a}); }, "[MCSetChans] image in imageTab is not initialised"},
        {[&] { MCSetChans(dest, Tab{&a, &taller}); }, "[MCSetChans] all images in imageTab should have same height"},
        {[&] { MCSetChans(dest, Tab{&a, &empty, &taller}); }, "[MCSetChans] image in imageTab is not initialised"},
        {[&] { MCSetChans(dest, Tab{&a, &wider}); }, "[MCSetChans] all images in imageTab should have same width"},
        {[&] { MCSetChans(dest, Tab{&a, nullptr}); }, "[MCSetChans] image in imageTab is not initialised"},
        {[&] { MCSetPixel(blank, a, 0, 0); }, "[MCSetPixel] image is not initialised"},
        {[&] { MCSetPixel(image, empty, 0, 0); }, "[MCSetPixel] image pixel is not initialised"},
        {[&] { MCSetPixel(image, three, 0, 0); }, "[MCSetPixel] pixel.NrPixels() != nrBands"},
        {[&] { MCSetPixel(image, BandImage<ByteImage>(2, 2, 1), 3, 0); }, "[MCSetPixel] x or y outside image"},
        {[&] { MCSetPixel(image, BandImage<ByteImage>(2, 2, 1), 0, -1); }, "[MCSetPixel] x or y outside image"},
        {[&] { MCSetPixel(noBands, three, 0, 0); }, "[MCSetPixel] pixel.NrPixels() != nrBands"},
        {[&] { MCTile(empty, dest, 1, 1); }, "[MCTile] image is not initialised"},
        {[&] { MCTile(image, image, 1, 1); }, "[MCTile] src and dest are the same image"},
        {[&] { MCTile(noBands, dest, 1, 1); }, "[MCTile] nrBands < 1"},
        {[&] { MCTile(image, dest, 1 << 30, 1); },
         "[MCTile] image of 2 x 3221225472 pixels is too large (height x width must stay below 2^31)"},
        {[&] { MCTranspose(empty, dest); }, "[MCTranspose] image is not initialised"},
        {[&] { MCTranspose(image, image); }, "[MCTranspose] src and dest are the same image"},
        {[&] { MCTranspose(noBands, dest); }, "[MCTranspose] nrBands < 1"},
        {[&] { MCSetChan(blank, a, 0); }, "[MCSetChan] image is not initialised"},
        {[&] { MCSetChan(image, image, 9); }, "[MCSetChan] image and chan are the same image"},
        {[&] { MCSetChan(image, a, 4); }, "[MCSetChan] chan must be in [0..nrBands-1]"},
        {[&] { MCSetChan(image, a, -1); }, "[MCSetChan] chan must be in [0..nrBands-1]"},
        {[&] { MCSetChan(noBands, a, 0); }, "[MCSetChan] chan must be in [0..nrBands-1]"},
    };
    for (const auto& c : cases) {
        // dest is rebuilt and image is copied anew for each case, so a failure in one does not
        // carry over to the next.
        dest = ByteImage(1, 1);
        const ByteImage before = image;
        EXPECT_EQ(ErrorOf(c.action), c.text);
        EXPECT_EQ(Values(image), Values(before)) << c.text;
        // The band count is checked separately from the values, since a changed count would
        // regroup the same elements into other pixels.
        EXPECT_EQ(image.GetNrChans(), 4) << c.text;
    }
    dest = ByteImage(1, 1);
    EXPECT_EQ(ErrorOf([&] { MCSetChans(dest, Tab{&a, &taller}); }),
              "[MCSetChans] all images in imageTab should have same height");
    // The loop above looks at image but not at dest, so this call is repeated to show that a
    // refused MCSetChans leaves the target's shape alone.
    EXPECT_TRUE(dest.SameHeightWidth(1, 1));
}

TEST(BandWriting, SetChansNamingItsOwnTargetReadsTheOldValues) {
    ByteImage image = BandImage<ByteImage>(2, 3, 1);
    const ByteImage before = image, other = BandImage<ByteImage>(2, 3, 1, 40);
    // The target is also bands 0 and 2 of its own result. Written in place, band 1 of pixel 0
    // would land on element 1, the old value of pixel 1, before that value had been read.
    EXPECT_EQ(MCSetChans(image, {&image, &other, &image}), 3);
    ASSERT_TRUE(image.SameHeightWidth(2, 9));
    // Bands 0 and 2 are compared with before, because image now holds the interleaved result.
    for (int j = 0; j < 6; ++j) {
        EXPECT_EQ(image.GetFirstPixelPtr()[3 * j], before.GetFirstPixelPtr()[j]);
        EXPECT_EQ(image.GetFirstPixelPtr()[3 * j + 1], other.GetFirstPixelPtr()[j]);
        EXPECT_EQ(image.GetFirstPixelPtr()[3 * j + 2], before.GetFirstPixelPtr()[j]);
    }
}
