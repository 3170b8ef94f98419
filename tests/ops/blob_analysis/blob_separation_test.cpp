/*
 * Checks the splitting of touching blobs into separate regions around their cores. Two overlapping
 * discs and a small square are drawn, separated with a given core size, and the result is labelled
 * again to count the regions. Further tests cover writing into the source image, an object that
 * reaches the image edge, and refused calls, which must leave the destination as it was.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/blob_analysis/blob_separation.h"
#include "ops/blobs/label_blobs.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {
// Stateless; it runs the tests for the 16-bit and the 32-bit signed image class.
template <class Img>
class SeparationTest : public ::testing::Test {};
using SeparationClasses = ::testing::Types<Int16Image, Int32Image>;
TYPED_TEST_SUITE(SeparationTest, SeparationClasses);

// Sets the pixels whose squared distance to the centre is at most r*r and leaves the others alone,
// so successive calls add up to a union. Radius 9 gives 253 pixels.
template <class Img>
void DrawSeparationDisk(Img& img, int cx, int cy, int r) {
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r) img.PixelAt(x, y) = 1;
}

// Two discs of radius 9 whose centres lie 17 apart, joined by a neck 9 pixels high whose middle
// lies 5 pixels from the background: narrower than a core of size 12 (6 pixels from the
// background). A 3x3 square far from both is too thin for a core of its own.
template <class Img>
Img TouchingDiscs() {
    // Height 26, width 50. The discs span columns 3 to 21 and 20 to 38, so they share columns 20
    // and 21, where the neck covers rows 8 to 16. Nothing touches the image edge, which keeps the
    // edge rule tested further down out of the result.
    Img img(26, 50);
    DrawSeparationDisk(img, 12, 12, 9);
    DrawSeparationDisk(img, 29, 12, 9);
    for (int y = 10; y < 13; ++y)
        for (int x = 44; x < 47; ++x) img.PixelAt(x, y) = 1;
    return img;
}

template <class Img>
std::vector<int> SeparationPixels(const Img& img) {
    return {img.GetFirstPixelPtr(), img.GetFirstPixelPtr() + img.NrPixels()};
}
}  // namespace

TYPED_TEST(SeparationTest, TwoTouchingDiscsComeApart) {
    const auto src = TouchingDiscs<TypeParam>();
    // Left uninitialised on purpose: the call has to give it the size of the source.
    TypeParam dest;
    SeparateBlobs(src, dest, 12);
    ASSERT_EQ(dest.GetHeight(), src.GetHeight());
    ASSERT_EQ(dest.GetWidth(), src.GetWidth());
    EXPECT_EQ(SeparationPixels(src), SeparationPixels(TouchingDiscs<TypeParam>())) << "the source is only read";
    for (std::int64_t i = 0; i < dest.NrPixels(); ++i) {
        const auto v = dest.GetFirstPixelPtr()[i];
        ASSERT_TRUE(v == 0 || v == 1) << i;
        // Pixels may be lost between the regions but none may be gained.
        if (src.GetFirstPixelPtr()[i] == 0) {
            ASSERT_EQ(v, 0) << "background stays background at " << i;
        }
    }
    EXPECT_EQ(dest.PixelAt(45, 11), 0) << "the square holds no core";
    auto labels = dest;
    // Two 8-connected blobs: the regions do not touch, not even diagonally.
    EXPECT_EQ(LabelBlobs(labels, Connected::EightConnected), 2);
    // Both centres must carry a label before the counts below mean anything; with a label of 0 the
    // loop would count background.
    EXPECT_NE(labels.PixelAt(12, 12), 0);
    EXPECT_NE(labels.PixelAt(29, 12), 0);
    EXPECT_NE(labels.PixelAt(12, 12), labels.PixelAt(29, 12));
    // Each region keeps most of its disc.
    int left = 0, right = 0;
    for (std::int64_t i = 0; i < labels.NrPixels(); ++i) {
        left += labels.GetFirstPixelPtr()[i] == labels.PixelAt(12, 12);
        right += labels.GetFirstPixelPtr()[i] == labels.PixelAt(29, 12);
    }
    // Out of about 253 pixels per disc, so roughly a fifth may go to the dividing line and the
    // rim.
    EXPECT_GT(left, 200);
    EXPECT_GT(right, 200);

    // A neck wider than the core size keeps the discs one blob.
    TypeParam joined;
    SeparateBlobs(src, joined, 2);
    EXPECT_EQ(LabelBlobs(joined, Connected::EightConnected), 2) << "the discs and the square";
}

TYPED_TEST(SeparationTest, DestinationMayBeTheSource) {
    auto img = TouchingDiscs<TypeParam>();
    SeparateBlobs(img, img, 12);
    // The count matches the run with a separate destination, which shows that the source is not
    // overwritten while it is still needed.
    EXPECT_EQ(LabelBlobs(img, Connected::EightConnected), 2);
}

TYPED_TEST(SeparationTest, TheOutermostBandBecomesZero) {
    TypeParam img(12, 14);
    // The object covers columns 0 to 9 and rows 2 to 9, so it reaches the left side alone. Column
    // 0 is therefore the place where the cleared band can be told from background.
    for (int y = 2; y < 10; ++y)
        for (int x = 0; x < 10; ++x) img.PixelAt(x, y) = 1;
    TypeParam dest;
    SeparateBlobs(img, dest, 2);
    bool some = false;
    for (int y = 0; y < 12; ++y) {
        EXPECT_EQ(dest.PixelAt(0, y), 0) << y;
        for (int x = 0; x < 14; ++x) some = some || dest.PixelAt(x, y) != 0;
    }
    // Without this a destination of zeros would pass the loop above.
    EXPECT_TRUE(some);
}

TYPED_TEST(SeparationTest, RefusalsLeaveTheDestinationUnchanged) {
    const auto discs = TouchingDiscs<TypeParam>();
    const TypeParam none, empty(8, 8);
    struct Case {
        const char* what;
        // A reference to one of the images declared above, which must outlive the table.
        const TypeParam& src;
        int size;
        std::string error;
    };
    // The last two rows pass the size check and are refused by a later step, so they show that the
    // destination is not touched before the whole computation has succeeded.
    const Case cases[] = {
        {"uninitialised", none, 3, "[SeparateBlobs] image is not initialised"},
        {"size 0", discs, 0, "[SeparateBlobs] size must be >= 1"},
        {"negative size", discs, -4, "[SeparateBlobs] size must be >= 1"},
        {"no object pixel", empty, 1, "[Watershed] coreLimit must be in range first .. last"},
        {"size above twice the largest distance", discs, 1000, "[Watershed] coreLimit must be in range first .. last"},
    };
    for (const Case& c : cases) {
        // Size and content differ from every source, so a resize or a cleared pixel would show.
        TypeParam dest(2, 3);
        dest.PixelAt(1, 1) = 7;
        EXPECT_EQ(ErrorOf([&] { SeparateBlobs(c.src, dest, c.size); }), c.error) << c.what;
        EXPECT_EQ(dest.GetWidth(), 3) << c.what;
        EXPECT_EQ(dest.PixelAt(1, 1), 7) << c.what;
    }
}
