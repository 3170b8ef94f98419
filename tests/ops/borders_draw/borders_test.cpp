/*
 * Checks AddBorder, which frames an image with a given value, and ExtendBorder, which repeats the
 * nearest edge pixel, along with the functions that compute the framed size. Small frames are
 * checked pixel by pixel through ExpectFramed; long runs and large frames are compared byte for
 * byte with a simple reference frame. The remaining tests cover widths taken from a mask's origin,
 * connectivity, refusals that must leave the destination alone, and errors held back inside a
 * parallel region.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/mask.h"
#include "ops/borders_draw/borders.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Tag;

namespace {
template <class Img>
class BordersTest : public ::testing::Test {};
TYPED_TEST_SUITE(BordersTest, korv_test::AllImageClasses);

// Pixel (x, y) holds the tag 1 + 10 * y + x.
template <class Img>
Img Tagged(int height, int width) {
    // Up to ten columns the tags are distinct, so a pixel copied from the wrong place shows. In
    // wider images they repeat, for example 11 at both (10, 0) and (0, 1).
    Img img(height, width);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) img.PixelAt(x, y) = Tag<typename Img::PixelType>(1 + 10 * y + x);
    return img;
}

// The fields stand in the order in which the border functions take their widths, so the brace
// lists below read as top, left, right, bottom.
struct Widths {
    int top, left, right, bottom;
};

// dest must be src framed by the widths: the middle is src, every border pixel is `border(x, y)`.
template <class Img, class Border>
void ExpectFramed(const Img& src, const Img& dest, Widths w, Border border) {
    // The size is asserted first because the loops take their bounds from dest and would otherwise
    // accept a frame that is too small.
    ASSERT_EQ(dest.GetHeight(), w.top + src.GetHeight() + w.bottom);
    ASSERT_EQ(dest.GetWidth(), w.left + src.GetWidth() + w.right);
    for (int y = 0; y < dest.GetHeight(); ++y)
        for (int x = 0; x < dest.GetWidth(); ++x) {
            // Coordinates of the pixel in src; they are negative in the top and left borders and
            // reach the size of src in the right and bottom ones. `border` is called only for
            // pixels outside src.
            const int sx = x - w.left, sy = y - w.top;
            const bool inside = sx >= 0 && sx < src.GetWidth() && sy >= 0 && sy < src.GetHeight();
            ASSERT_TRUE(dest.PixelAt(x, y) == (inside ? src.PixelAt(sx, sy) : border(x, y)))
                << "pixel (" << x << ", " << y << ")";
        }
}

// No border at all, a single side, four different widths so that swapped sides are noticed, and
// two mixes with zero widths.
const Widths kWidthTable[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {1, 2, 3, 4}, {0, 5, 0, 2}, {3, 0, 1, 0}};

// src framed pixel by pixel: whole pixels copied (the fourth byte of a colour pixel too), the
// border from `value` or, without one, from the nearest edge pixel.
template <class Img>
Img PlainFrame(const Img& src, Widths w, const typename Img::PixelType* value) {
    const int h = src.GetHeight(), wd = src.GetWidth();
    Img dest(w.top + h + w.bottom, w.left + wd + w.right);
    for (int y = 0; y < dest.GetHeight(); ++y)
        for (int x = 0; x < dest.GetWidth(); ++x) {
            const int sx = x - w.left, sy = y - w.top;
            const bool inside = sx >= 0 && sx < wd && sy >= 0 && sy < h;
            // Inside src the clamp changes nothing, so one expression serves for the copied middle
            // and the repeated edge. With src 4 wide and a left width of 2, x = 0 gives sx = -2
            // and reads column 0, while x = 7 gives sx = 5 and reads column 3. It needs a src of
            // at least one pixel.
            dest.PixelAt(x, y) = inside || value == nullptr ? src.PixelAt(std::clamp(sx, 0, wd - 1), std::clamp(sy, 0, h - 1))
                                                            : *value;
        }
    return dest;
}

template <class Img>
bool SameImageBytes(const Img& a, const Img& b) {
    // The sizes are compared first so that memcmp does not read past the end of a shorter buffer.
    return a.GetBufSize() == b.GetBufSize() && std::memcmp(a.GetBuf(), b.GetBuf(), a.GetBufSize()) == 0;
}

// Both framings of src with the widths against the plain ones, byte for byte.
template <class Img>
void ExpectPlainFrames(const Img& src, Widths w) {
    SCOPED_TRACE(std::to_string(src.GetWidth()) + " wide, widths " + std::to_string(w.top) + " " +
                 std::to_string(w.left) + " " + std::to_string(w.right) + " " + std::to_string(w.bottom));
    const auto value = Tag<typename Img::PixelType>(77);
    Img added, extended;
    AddBorder(src, added, w.top, w.left, w.right, w.bottom, value);
    EXPECT_TRUE(SameImageBytes(added, PlainFrame(src, w, &value)));
    ExtendBorder(src, extended, w.top, w.left, w.right, w.bottom);
    EXPECT_TRUE(SameImageBytes(extended, PlainFrame<Img>(src, w, nullptr)));
}
}  // namespace

TYPED_TEST(BordersTest, AddBorderFramesWithTheValue) {
    using Pixel = typename TypeParam::PixelType;
    const TypeParam src = Tagged<TypeParam>(3, 4);
    const Pixel value = Tag<Pixel>(99);
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (const Widths& w : kWidthTable) {
            SCOPED_TRACE(std::to_string(w.top) + " " + std::to_string(w.left) + " " + std::to_string(w.right) + " " +
                         std::to_string(w.bottom));
            // Starts with a size that no case produces, so dest has to be resized.
            TypeParam dest(2, 2);
            AddBorder(src, dest, w.top, w.left, w.right, w.bottom, value);
            ExpectFramed(src, dest, w, [&](int, int) { return value; });
        }
    }
}

TYPED_TEST(BordersTest, ExtendBorderRepeatsTheNearestEdgePixel) {
    const TypeParam src = Tagged<TypeParam>(3, 4);
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        for (const Widths& w : kWidthTable) {
            TypeParam dest;
            ExtendBorder(src, dest, w.top, w.left, w.right, w.bottom);
            // The limits 3 and 2 are the last column and the last row of the 3 high, 4 wide
            // source.
            ExpectFramed(src, dest, w, [&](int x, int y) {
                return src.PixelAt(std::clamp(x - w.left, 0, 3), std::clamp(y - w.top, 0, 2));
            });
        }
    }
}

// Border runs long enough for the string stores, beside runs of one pixel.
TYPED_TEST(BordersTest, LongBorderRunsOnBothSides) {
    using Pixel = typename TypeParam::PixelType;
    const TypeParam src = Tagged<TypeParam>(3, 5);
    // The long run is on the left here and on the right in v, each with a run of one pixel on the
    // other side. The results are 1106 x 6 and 1036 x 4 pixels, width first.
    const Widths w{2, 1100, 1, 1};
    const Widths v{1, 1, 1030, 0};
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        TypeParam added, extended;
        AddBorder(src, added, w.top, w.left, w.right, w.bottom, Tag<Pixel>(42));
        ExpectFramed(src, added, w, [&](int, int) { return Tag<Pixel>(42); });
        ExtendBorder(src, extended, v.top, v.left, v.right, v.bottom);
        ExpectFramed(src, extended, v, [&](int x, int y) {
            return src.PixelAt(std::clamp(x - v.left, 0, 4), std::clamp(y - v.top, 0, 2));
        });
    }
}

// Compares the two modes with each other and not with a reference, so it relies on the tests above
// for the right pixels. The framed image is 309 rows of 248 pixels.
TYPED_TEST(BordersTest, ParallelAndSerialAgreeOnALargeImage) {
    const TypeParam src = Tagged<TypeParam>(300, 217);
    TypeParam serial, parallel, serialExt, parallelExt;
    {
        // The mode object lives in a block of its own, so the serial setting ends before the
        // parallel one is made.
        korv_test::ParallelMode mode(false);
        AddBorder(src, serial, 7, 1, 30, 2, Tag<typename TypeParam::PixelType>(5));
        ExtendBorder(src, serialExt, 7, 1, 30, 2);
    }
    {
        korv_test::ParallelMode mode(true);
        AddBorder(src, parallel, 7, 1, 30, 2, Tag<typename TypeParam::PixelType>(5));
        ExtendBorder(src, parallelExt, 7, 1, 30, 2);
    }
    EXPECT_TRUE(serial == parallel);
    EXPECT_TRUE(serialExt == parallelExt);
}

// Border runs and middles from one pixel to several 64-byte lines, ending anywhere in a line.
TYPED_TEST(BordersTest, RunsOfEveryLengthMatchAPlainFrame) {
    // The widths are in pixels: 64 fills one line with one-byte pixels and several lines with
    // larger ones. The neighbours 63, 65, 15 and 17 make runs stop just short of or just past a
    // boundary, and the zeros leave out one side or both.
    const Widths widths[] = {{1, 0, 0, 1}, {0, 1, 2, 0}, {2, 15, 17, 1}, {1, 64, 63, 1}, {0, 70, 1, 0}, {1, 0, 129, 0}};
    for (int width : {1, 3, 16, 33, 64, 65, 129}) {
        const auto src = Tagged<TypeParam>(2, width);
        for (const Widths& w : widths) ExpectPlainFrames(src, w);
    }
}

// Frames too large for the caches are written line by line with streamed stores, on every
// thread: wide middles, and middles narrower than a line between long border runs.
TEST(Borders, LargeFramesMatchAPlainFrame) {
    korv_test::ParallelMode mode(true);
    // The four frames hold just over 16 MiB of pixels. This one is 2049 x 2050 pixels of 4 bytes,
    // which makes 16801800 bytes. Keep that in mind when changing the numbers, since a smaller
    // frame may no longer be written with streamed stores.
    ExpectPlainFrames(Tagged<Int32Image>(2041, 2043), Widths{3, 4, 3, 5});
    ExpectPlainFrames(Tagged<DoubleImage>(1440, 1437), Widths{5, 9, 2, 5});
    // The middle is three doubles, 24 bytes, so it shares its lines with the long runs on both
    // sides; the next case has a middle of five 2-byte pixels.
    ExpectPlainFrames(Tagged<DoubleImage>(2058, 3), Widths{1, 517, 500, 1});
    ExpectPlainFrames(Tagged<Int16Image>(4100, 5), Widths{0, 1021, 1024, 0});
}

TEST(Borders, OnePixelExtendedEverywhere) {
    ByteImage src(1, 1), dest;
    src.PixelAt(0, 0) = 42;
    // Height 2 + 1 + 4 = 7 and width 3 + 1 + 1 = 5 give 35 pixels, and the single source pixel is
    // the nearest one to them all.
    ExtendBorder(src, dest, 2, 3, 1, 4);
    ASSERT_EQ(dest.GetHeight(), 7);
    ASSERT_EQ(dest.GetWidth(), 5);
    EXPECT_EQ(std::count(dest.GetFirstPixelPtr(), dest.GetFirstPixelPtr() + 35, 42), 35);
}

TEST(Borders, TwoByTwoExtendedByOneGivesCornerBlocks) {
    ByteImage src(2, 2);
    src.PixelAt(0, 0) = 1, src.PixelAt(1, 0) = 2, src.PixelAt(0, 1) = 3, src.PixelAt(1, 1) = 4;
    ByteImage dest;
    ExtendBorder(src, dest, 1, 1, 1, 1);
    // In raster order, four rows of four. Each source pixel fills a 2 x 2 block, since a corner of
    // the border repeats the corner pixel of src.
    const std::vector<unsigned char> expected = {1, 1, 2, 2, 1, 1, 2, 2, 3, 3, 4, 4, 3, 3, 4, 4};
    EXPECT_EQ(korv_test::Values(dest), expected);
}

// The origin splits the mask: top is orgY, left is orgX, right is width - 1 - orgX and bottom is
// height - 1 - orgY. The mask of height 2 and width 4 with its origin at (3, 0) therefore gives
// left 3, right 0, top 0 and bottom 1. A 3 x 3 mask whose origin is not set behaves as centred.
TEST(Borders, MaskFormTakesItsWidthsFromTheOrigin) {
    const auto src = Tagged<Int16Image>(4, 5);
    struct Case {
        Mask<int> mask;
        Widths widths;
    };
    Mask<int> tall(5, 1, 1);
    tall.orgX = 0, tall.orgY = 2;
    Mask<int> offCentre(2, 4, 1);
    offCentre.orgX = 3, offCentre.orgY = 0;
    const Case cases[] = {{Mask<int>(3, 3, 1), {1, 1, 1, 1}}, {tall, {2, 0, 0, 2}}, {offCentre, {0, 3, 0, 1}}};
    for (const Case& c : cases) {
        Int16Image dest, byWidths;
        ExtendBorder(src, dest, c.mask);
        ExtendBorder(src, byWidths, c.widths.top, c.widths.left, c.widths.right, c.widths.bottom);
        EXPECT_TRUE(dest == byWidths);
        // The size function has to agree with the image that ExtendBorder really makes.
        const HeightWidth hw = ExtendBorderHW(src, c.mask);
        EXPECT_EQ(hw.height, dest.GetHeight());
        EXPECT_EQ(hw.width, dest.GetWidth());
    }
}

TEST(Borders, SizeFunctions) {
    const ByteImage img(10, 20);
    // Height is 10 + 1 + 4 and width is 20 + 2 + 3.
    const HeightWidth add = AddBorderHW(img, 1, 2, 3, 4);
    EXPECT_EQ(add.height, 15);
    EXPECT_EQ(add.width, 25);
    const HeightWidth ext = ExtendBorderHW(img, 0, 0, 0, 0);
    EXPECT_EQ(ext.height, 10);
    EXPECT_EQ(ext.width, 20);
    EXPECT_EQ(ErrorOf([&] { AddBorderHW(img, 0, 0, -1, 0); }),
              "[AddBorderHW] top, left, right and bottom should be >= 0");
    EXPECT_EQ(ErrorOf([&] { ExtendBorderHW(img, 0, 0, 0, -1); }),
              "[ExtendBorderHW] top, left, right and bottom should be >= 0");
    Mask<int> outside(3, 3, 1);
    // One column past the mask: the right width becomes 3 - 1 - 3 = -1, so the origin is refused
    // through the check on the widths.
    outside.orgX = 3;
    EXPECT_EQ(ErrorOf([&] { ExtendBorderHW(img, outside); }),
              "[ExtendBorderHW] top, left, right and bottom should be >= 0");
    // Sums past a 32-bit size are refused, not wrapped.
    EXPECT_NE(ErrorOf([&] { AddBorderHW(img, INT32_MAX, 0, 0, 0); }), korv_test::kNoError);
}

// The images start with different connectivities, so it shows whether dest took over the one of
// src. AddBorder copies it; ExtendBorder leaves the one dest had.
TEST(Borders, ConnectivityGoesWithAddBorderOnly) {
    Int16Image src(2, 2), added, extended;
    src.SetConnected(Connected::NotConnected);
    added.SetConnected(Connected::EightConnected);
    extended.SetConnected(Connected::EightConnected);
    AddBorder<short>(src, added, 0, 0, 0, 0, 0);
    ExtendBorder<short>(src, extended, 0, 0, 0, 0);
    EXPECT_EQ(added.GetConnected(), Connected::NotConnected);
    EXPECT_EQ(extended.GetConnected(), Connected::EightConnected);
    EXPECT_TRUE(added == src);
    // Holds although the connectivities differ, so comparing images does not take connectivity
    // into account.
    EXPECT_TRUE(extended == src);
}

TEST(Borders, RefusalsLeaveDestAsItWas) {
    const ByteImage src(3, 3);
    ByteImage empty;
    const unsigned char v = 1;
    Mask<int> outside(3, 3, 1);
    outside.orgX = 3;
    struct Case {
        std::string expected;
        std::function<void(ByteImage&)> call;
    };
    // The mask form gets its widths from the size function, so a bad origin is reported under the
    // name ExtendBorderHW. The last case has both a bad origin and an empty source and expects the
    // source to be reported, which fixes the order of the two checks.
    const Case cases[] = {
        {"[AddBorder] src is not initialised",
         [&](ByteImage& d) { AddBorder<unsigned char>(empty, d, 1, 1, 1, 1, v); }},
        {"[AddBorder] top, left, right and bottom should be >= 0",
         [&](ByteImage& d) { AddBorder<unsigned char>(src, d, 0, 0, -1, 0, v); }},
        {"[ExtendBorder] src is not initialised",
         [&](ByteImage& d) { ExtendBorder<unsigned char>(empty, d, 0, 0, 0, 0); }},
        {"[ExtendBorder] top, left, right and bottom should be >= 0",
         [&](ByteImage& d) { ExtendBorder<unsigned char>(src, d, -1, 0, 0, 0); }},
        {"[ExtendBorderHW] top, left, right and bottom should be >= 0",
         [&](ByteImage& d) { ExtendBorder<unsigned char>(src, d, outside); }},
        {"[ExtendBorder] src is not initialised",
         [&](ByteImage& d) { ExtendBorder<unsigned char>(empty, d, outside); }},
    };
    for (const Case& c : cases) {
        // Made anew for each case, with a size and values that no successful call would leave, so
        // a destination changed before the refusal is noticed.
        ByteImage dest = korv_test::Row<ByteImage>({7, 8});
        EXPECT_EQ(ErrorOf([&] { c.call(dest); }), c.expected);
        EXPECT_EQ(korv_test::Values(dest), (std::vector<unsigned char>{7, 8}));
    }
    // The first check wins: an empty source given as its own destination.
    EXPECT_EQ(ErrorOf([&] { AddBorder<unsigned char>(empty, empty, 0, 0, 0, 0, v); }),
              "[AddBorder] src is not initialised");
    ByteImage same(2, 2);
    EXPECT_EQ(ErrorOf([&] { ExtendBorder<unsigned char>(same, same, 0, 0, 0, 0); }),
              "[ExtendBorder] src and dest are the same image");
    // The height INT32_MAX + 3 does not fit in 32 bits. The refusal must come before dest is
    // allocated, which the next line checks.
    EXPECT_NE(ErrorOf([&] { AddBorder<unsigned char>(src, empty, INT32_MAX, 0, 0, 0, v); }), korv_test::kNoError);
    EXPECT_FALSE(empty.IsInitialised());
}

TEST(Borders, ColourAndComplexValuesSetEveryChannel) {
    RGB888Image rgb(1, 1), framed;
    AddBorder(rgb, framed, 1, 1, 1, 1, RGB888Pixel(255, 0, 7));
    EXPECT_TRUE(framed.PixelAt(0, 0) == RGB888Pixel(255, 0, 7));
    ComplexDoubleImage c(1, 1), cFramed;
    // The only border is one column on the right, so pixel (1, 0) is the border pixel and must
    // carry the imaginary part too.
    AddBorder(c, cFramed, 0, 0, 1, 0, std::complex<double>(1.5, -2));
    EXPECT_EQ(cFramed.PixelAt(1, 0), std::complex<double>(1.5, -2));
}

// Inside a parallel region a refusal is deferred for the enclosing operation to raise; the size
// functions then give the empty size and dest stays as it was.
TEST(Borders, InsideAParallelRegionRefusalsAreDeferred) {
    const ByteImage src(2, 2);
    Mask<int> outside(3, 3, 1);
    // Gives a top width of -1, which the size function refuses.
    outside.orgY = -1;
    bool threw = false;
    // Starts at a size other than the empty one, so the 0 expected below shows that the call did
    // return a value.
    HeightWidth size(5, 5);
    ByteImage dest = korv_test::Row<ByteImage>({7});
#pragma omp parallel num_threads(1)
    {
        // An exception may not leave an OpenMP region, so it is caught inside and only noted in a
        // flag for the check after the region.
        try {
            size = ExtendBorderHW(src, outside);
            ExtendBorder<unsigned char>(src, dest, outside);
            AddBorder<unsigned char>(src, dest, 0, -1, 0, 0, 1);
        } catch (...) {
            threw = true;
        }
    }
    EXPECT_FALSE(threw);
    EXPECT_EQ(size.height, 0);
    EXPECT_EQ(korv_test::Values(dest), std::vector<unsigned char>{7});
    ASSERT_TRUE(DeferredErrorPending());
    // Three calls were refused and the error raised is that of the last one, AddBorder, so a later
    // refusal takes the place of an earlier one.
    EXPECT_EQ(ErrorOf([] { RethrowDeferred(); }), "[AddBorder] top, left, right and bottom should be >= 0");
}
