// Planes to pixels, pixels to planes, band reorderings and the transposition against plain
// value-by-value loops: every element size and band count, widths around the vector lengths,
// single rows and columns, and real bit patterns a conversion on the way would change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "ops/multichannel/band_conversion.h"
#include "ops/multichannel/band_extraction.h"
#include "ops/multichannel/band_writing.h"
#include "tests/ops/multichannel/band_test_support.h"

using namespace QZ_Korvcore_V3;

namespace {
// Empty fixture; the helpers below are free templates that the tests call with TypeParam.
template <class Img>
class BandMovesTest : public ::testing::Test {};
TYPED_TEST_SUITE(BandMovesTest, korv_test::BandImageClasses);

// Values that tell the elements apart; among the reals -0, NaN, infinities and subnormals.
template <class T>
T ValueAt(std::int64_t i, int seed) {
    // In the real types every fifth element is a special value and the six specials take turns, so
    // the pattern repeats after 30 elements. With seed 3, element 2 gives (2 + 3) / 5 = 1, the
    // NaN.
    if constexpr (std::is_floating_point_v<T>) {
        // The last entry, a quarter of the smallest normal value, is a negative subnormal. Code
        // that flushed subnormals to zero would change its bits.
        constexpr T kSpecial[] = {-T{0}, std::numeric_limits<T>::quiet_NaN(), std::numeric_limits<T>::infinity(),
                                  -std::numeric_limits<T>::infinity(), std::numeric_limits<T>::denorm_min(),
                                  -std::numeric_limits<T>::min() / 4};
        if ((i + seed) % 5 == 0) return kSpecial[(i + seed) / 5 % 6];
    }
    // 241 is prime, so 241 consecutive elements get different values unless a special one takes
    // their place. The range 0 to 240 fits an unsigned byte, and less 120 it runs from -120 to
    // 120, which fits a signed one. Element 1 with seed 1 gives 148, or 28 when signed.
    const std::int64_t v = (i * 131 + seed * 17) % 241;
    return static_cast<T>(std::is_signed_v<T> ? v - 120 : v);
}

template <class Img>
Img Filled(int height, int width, int bands, int seed) {
    // width counts logical pixels, so the stored row is bands times as long; NrPixels counts the
    // stored elements.
    Img img(height, width * bands);
    img.SetNrChans(bands);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i)
        img.GetFirstPixelPtr()[i] = ValueAt<typename Img::PixelType>(i, seed);
    return img;
}

// The same shape, band count and bits in every element.
template <class Img>
::testing::AssertionResult SameBits(const Img& got, const Img& want) {
    // The shape has to match before memcmp runs, because the byte count is taken from want alone
    // and is read from both buffers.
    if (!got.SameHeightWidth(want.GetHeight(), want.GetWidth()) || got.GetNrChans() != want.GetNrChans())
        return ::testing::AssertionFailure() << "shape " << got.GetHeight() << "x" << got.GetWidth() << "/"
                                             << got.GetNrChans();
    using T = typename Img::PixelType;
    // The whole buffers at once; element by element only to name the first that differs.
    const auto bytes = static_cast<std::size_t>(want.NrPixels()) * sizeof(T);
    // Bits are compared because == would reject a NaN that was copied correctly and accept a zero
    // whose sign was lost. The test for zero bytes keeps the pointers of an empty image away from
    // memcmp.
    if (bytes == 0 || std::memcmp(got.GetFirstPixelPtr(), want.GetFirstPixelPtr(), bytes) == 0)
        return ::testing::AssertionSuccess();
    for (std::int64_t i = 0; i < want.NrPixels(); ++i)
        if (std::memcmp(got.GetFirstPixelPtr() + i, want.GetFirstPixelPtr() + i, sizeof(T)) != 0)
            return ::testing::AssertionFailure() << "element " << i;
    return ::testing::AssertionSuccess();
}

// width is in logical pixels; the stored width is width * bands.
struct Shape {
    int height, width, bands;
};
// Label for failure messages: 3 rows of 67 pixels with 3 bands read "3x67 x3".
std::string Named(const Shape& s) {
    return std::to_string(s.height) + "x" + std::to_string(s.width) + " x" + std::to_string(s.bands);
}

// Widths 1-70 and 127-129 on a few heights, single columns, every band count from 1 to 5.
std::vector<Shape> SmallShapes() {
    // 73 widths on 5 heights plus 3 single columns make 368 shapes per band count, 1840 in total.
    std::vector<int> widths;
    for (int w = 1; w <= 70; ++w) widths.push_back(w);
    widths.insert(widths.end(), {127, 128, 129});
    std::vector<Shape> shapes;
    for (int bands = 1; bands <= 5; ++bands) {
        for (const int h : {1, 2, 3, 5, 9})
            for (const int w : widths) shapes.push_back({h, w, bands});
        for (const int h : {17, 64, 129}) shapes.push_back({h, 1, bands});
    }
    return shapes;
}

// Three and four bands whose interleaved image holds 16 MiB or more: the size from which results
// go past the caches.
template <class T>
std::vector<Shape> LargeShapes() {
    // The additions make up for the division rounding down. For 1-byte elements and 3 bands,
    // 16777216 / 1536 gives 10922, and 10925 pixels per row give 16780800 bytes, just over 16 MiB.
    // With 4 bands the division is exact, and the extra pixel makes the width odd.
    const int bytes = static_cast<int>(sizeof(T));
    return {{512, (1 << 24) / (512 * 3 * bytes) + 3, 3}, {512, (1 << 24) / (512 * 4 * bytes) + 1, 4}};
}

template <class Img>
std::vector<Img> PlanesOf(const Shape& s) {
    // The seed changes with the band (1, 8, 15 and so on), so planes that were swapped would not
    // compare equal.
    std::vector<Img> planes;
    for (int b = 0; b < s.bands; ++b) planes.push_back(Filled<Img>(s.height, s.width, 1, 7 * b + 1));
    return planes;
}

// planes[b] at band b of every pixel.
template <class Img>
Img PlainInterleave(const std::vector<Img>& planes) {
    // The first plane sets the size, so at least one is needed and the others must hold as many
    // elements. With 3 bands, element 5 of plane 1 lands at 5 * 3 + 1 = 16.
    const int bands = static_cast<int>(planes.size());
    Img want(planes[0].GetHeight(), planes[0].GetWidth() * bands);
    want.SetNrChans(bands);
    for (std::int64_t i = 0; i < planes[0].NrPixels(); ++i)
        for (int b = 0; b < bands; ++b) want.GetFirstPixelPtr()[i * bands + b] = planes[b].GetFirstPixelPtr()[i];
    return want;
}

template <class Img>
void CheckInterleaving(const Shape& s) {
    using T = typename Img::PixelType;
    const std::vector<Img> planes = PlanesOf<Img>(s);
    const Img want = PlainInterleave(planes);
    // table points into planes, which must not grow or go away while the two calls below use it.
    std::vector<const OrdImage<T>*> table;
    for (const Img& p : planes) table.push_back(&p);
    // Both destinations start with small shapes of their own, so each call has to set size and
    // band count itself. Both functions are held to the same expected image; MCSetChans also
    // returns the number of bands.
    Img fromBands(1, 1), setChans(2, 2);
    MCFromBands<T>(table, fromBands);
    EXPECT_TRUE(SameBits(fromBands, want)) << "MCFromBands " << Named(s);
    EXPECT_EQ(MCSetChans<T>(setChans, table), s.bands);
    EXPECT_TRUE(SameBits(setChans, want)) << "MCSetChans " << Named(s);
}

template <class Img>
void CheckSplitting(const Shape& s) {
    using T = typename Img::PixelType;
    const Img src = Filled<Img>(s.height, s.width, s.bands, 3);
    // The vector gets its full size at once, because the loop below takes the addresses of its
    // images and later growth would move them.
    std::vector<Img> planes(static_cast<std::size_t>(s.bands), Img(1, 1));
    std::vector<OrdImage<T>*> table;
    for (Img& p : planes) table.push_back(&p);
    MCGetChans(src, table);
    for (int b = 0; b < s.bands; ++b) {
        // want keeps the band count of a newly built image. SameBits compares that count too, so a
        // plane still carrying the source's band count would fail.
        Img want(s.height, s.width);
        for (std::int64_t i = 0; i < want.NrPixels(); ++i)
            want.GetFirstPixelPtr()[i] = src.GetFirstPixelPtr()[i * s.bands + b];
        EXPECT_TRUE(SameBits(planes[b], want)) << "MCGetChans band " << b << " of " << Named(s);
    }
}

template <class Img>
void CheckTransposition(const Shape& s) {
    const Img src = Filled<Img>(s.height, s.width, s.bands, 5);
    Img want(s.width, s.height * s.bands);
    want.SetNrChans(s.bands);
    // PixelAt takes the column first, then the row. Pixels change places while the bands inside
    // one keep their order: with 2 bands, band 1 of the pixel at x = 1, y = 0 moves from column 3
    // of row 0 to column 1 of row 1.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            for (int b = 0; b < s.bands; ++b)
                want.PixelAt(y * s.bands + b, x) = src.PixelAt(x * s.bands + b, y);
    Img got(3, 3);
    MCTranspose(src, got);
    EXPECT_TRUE(SameBits(got, want)) << "MCTranspose " << Named(s);
}
// Every band order of one shape: reversed, turned by one, and one band taken twice.
std::vector<std::vector<int>> OrdersOf(int bands) {
    // For 3 bands these are {2, 1, 0}, {1, 2, 0} and {2, 1, 2}; the last one drops band 0. For a
    // single band each of them is {0}.
    std::vector<int> reversed, turned, repeated;
    for (int b = 0; b < bands; ++b) {
        reversed.push_back(bands - 1 - b);
        turned.push_back((b + 1) % bands);
        repeated.push_back(b == 0 ? bands - 1 : b);
    }
    return {reversed, turned, repeated};
}

template <class Img>
void CheckReordering(const Shape& s) {
    const Img src = Filled<Img>(s.height, s.width, s.bands, 9);
    for (const std::vector<int>& order : OrdersOf(s.bands)) {
        Img want(s.height, s.width * s.bands);
        want.SetNrChans(s.bands);
        // NrPixels counts elements, so dividing by the band count gives the number of logical
        // pixels.
        for (std::int64_t i = 0; i < want.NrPixels() / s.bands; ++i)
            for (int b = 0; b < s.bands; ++b)
                want.GetFirstPixelPtr()[i * s.bands + b] = src.GetFirstPixelPtr()[i * s.bands + order[b]];
        Img reordered(2, 2), selected(2, 2);
        // An order as long as the band count means the same to MCReorder and MCSelectChans, so
        // both are compared with one expected image.
        MCReorder(src, reordered, order);
        EXPECT_TRUE(SameBits(reordered, want)) << "MCReorder " << Named(s) << " from band " << order[0];
        MCSelectChans(src, selected, order);
        EXPECT_TRUE(SameBits(selected, want)) << "MCSelectChans " << Named(s) << " from band " << order[0];
    }
}
}  // namespace

TYPED_TEST(BandMovesTest, ReorderingsMatchPlainReordering) {
    for (const Shape& s : SmallShapes()) CheckReordering<TypeParam>(s);
    for (const Shape& s : LargeShapes<typename TypeParam::PixelType>()) CheckReordering<TypeParam>(s);
}

// The large shapes follow the small ones because results of that size may be written in another
// way; the plain loop gives the expected image for both.
TYPED_TEST(BandMovesTest, PlanesToPixelsMatchPlainInterleaving) {
    for (const Shape& s : SmallShapes()) CheckInterleaving<TypeParam>(s);
    for (const Shape& s : LargeShapes<typename TypeParam::PixelType>()) CheckInterleaving<TypeParam>(s);
}

TYPED_TEST(BandMovesTest, PixelsToPlanesMatchPlainSplitting) {
    for (const Shape& s : SmallShapes()) CheckSplitting<TypeParam>(s);
    for (const Shape& s : LargeShapes<typename TypeParam::PixelType>()) CheckSplitting<TypeParam>(s);
}

// Small shapes are run with height and width exchanged too. This adds tall, narrow images such as
// 70 x 2, where the list itself stops at height 9 except for single columns.
TYPED_TEST(BandMovesTest, TranspositionMatchesPlainTransposition) {
    for (const Shape& s : SmallShapes()) {
        CheckTransposition<TypeParam>(s);
        CheckTransposition<TypeParam>({s.width, s.height, s.bands});
    }
    for (const Shape& s : LargeShapes<typename TypeParam::PixelType>()) CheckTransposition<TypeParam>(s);
}

// One image given twice ends with the later band, as the value-by-value loop leaves it.
TYPED_TEST(BandMovesTest, ImageGivenTwiceKeepsTheLaterBand) {
    using T = typename TypeParam::PixelType;
    // Both shapes have 3 bands, which matches the three table entries and the fixed 3 in the
    // expected index. The large one checks that the rule also holds for results of 16 MiB.
    for (const Shape& s : {Shape{3, 67, 3}, LargeShapes<T>()[0]}) {
        const TypeParam src = Filled<TypeParam>(s.height, s.width, s.bands, 9);
        TypeParam first, twice;
        // Bands 1 and 2 both go to twice, so the write of band 2 has to be the one that remains.
        // An order of writing that let band 1 finish last would fail here.
        std::vector<OrdImage<T>*> table = {&first, &twice, &twice};
        MCGetChans(src, table);
        TypeParam want(s.height, s.width);
        for (std::int64_t i = 0; i < want.NrPixels(); ++i) want.GetFirstPixelPtr()[i] = src.GetFirstPixelPtr()[i * 3 + 2];
        EXPECT_TRUE(SameBits(twice, want)) << Named(s);
    }
}
