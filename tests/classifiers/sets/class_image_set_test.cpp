/*
 * Checks a set that stores copies of images per class and can insist on one image size. AddImage
 * tests the size, then the class name, stores the image and widens a single pixel range kept for
 * the whole set. Classes get ids in the order they are added, and the calls that list images or
 * ids walk the classes by id, then the images of each class in insertion order. The basic
 * behaviour is run for each image class in a type list, the special cases on a few chosen ones.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "classifiers/nn_error.h"
#include "classifiers/sets/class_image_set.h"
#include "core/image_classes.h"
#include "core/image_type_names.h"
#include "tests/classifiers/sets/set_images.h"
#include "tests/support/error_text.h"

using namespace QZ_BPN;
using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using set_test::Filled;

namespace {
// These are the start values of the pixel range: the minimum begins at the largest double and the
// maximum at the smallest positive normal one, so the minimum exceeds the maximum until pixels
// arrive.
constexpr double kLargest = std::numeric_limits<double>::max();
constexpr double kTiny = std::numeric_limits<double>::min();

template <class Img>
class ClassImageSetTyped : public ::testing::Test {};
TYPED_TEST_SUITE(ClassImageSetTyped, set_test::ClassSetImageClasses);
}  // namespace

TYPED_TEST(ClassImageSetTyped, ClassesImagesAndTheirRange) {
    ClassImageSet<TypeParam> set("\"my set\"", 2, 3);
    EXPECT_EQ(set.GetInfo(), "my set");
    EXPECT_EQ(set.GetImageType(), ImageTypeName(TypeParam().GetType()));
    EXPECT_EQ(set.MaxClassId(), -1);
    EXPECT_EQ(set.GetMinPixel(), kLargest);
    EXPECT_EQ(set.GetMaxPixel(), kTiny);
    // "b" is added before "a" so that id order and alphabetical order differ, and ids taken from
    // sorted names would fail here.
    EXPECT_EQ(set.AddClass("b"), 0);
    EXPECT_EQ(set.AddClass("a"), 1);
    EXPECT_EQ(set.AddImage("a", Filled<TypeParam>(2, 3, 7)), 0);
    EXPECT_EQ(set.AddImage("a", Filled<TypeParam>(2, 3, 9)), 1);
    EXPECT_EQ(set.AddImage("b", Filled<TypeParam>(2, 3, 8)), 0);
    EXPECT_EQ(set.GetMinPixel(), 7);
    EXPECT_EQ(set.GetMaxPixel(), 9);
    EXPECT_EQ(set.NrOfImages("a"), 2);
    EXPECT_EQ(set.NrOfImages(0), 1);
    EXPECT_TRUE(set.GetImage("a", 1) == Filled<TypeParam>(2, 3, 9));
    EXPECT_TRUE(set.GetImage(1, 0) == Filled<TypeParam>(2, 3, 7));

    std::vector<TypeParam> images;
    std::vector<int> ids;
    set.GetImagesAndClassIds(images, ids);
    // The images went in as 7, 9, 8, but "b" has id 0, so its 8 comes first, followed by the 7 and
    // 9 of "a".
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 1}));
    ASSERT_EQ(images.size(), 3u);
    EXPECT_TRUE(images[0] == Filled<TypeParam>(2, 3, 8));
    EXPECT_TRUE(images[2] == Filled<TypeParam>(2, 3, 9));
    // A 3 x 2 image has as many pixels as a 2 x 3 one, so this shows that height and width are
    // compared separately.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.AddImage("a", Filled<TypeParam>(3, 2, 1)); }),
              "[ClassImageSet<NumImageT>::AddImage] this CIS only accepts images with height = 2 and witdh = 3");
}

TEST(ClassImageSet, SizeRules) {
    ClassImageSet<ByteImage> any("", 0, 99);  // height 0: any size, the width unused
    any.AddClass("c");
    EXPECT_EQ(any.AddImage("c", Filled<ByteImage>(4, 5, 1)), 0);
    EXPECT_EQ(any.AddImage("c", Filled<ByteImage>(1, 1, 2)), 1);

    ClassImageSet<ByteImage> narrow("", 32, 0);  // refuses every image whose width is not 0
    narrow.AddClass("c");
    const std::string refused = "[ClassImageSet<NumImageT>::AddImage] this CIS only accepts images with height = 32 "
                                "and witdh = 0";
    // Only a height of 0 switches the size check off. With height 32 the width of 0 is a real
    // demand, so a 32 x 1 image fails on its width alone.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { narrow.AddImage("c", Filled<ByteImage>(32, 1, 1)); }), refused);
    // The size comes before the class.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { narrow.AddImage("none", Filled<ByteImage>(3, 3, 1)); }), refused);
    EXPECT_EQ(narrow.NrOfImages("c"), 0);
}

TEST(ClassImageSet, Refusals) {
    ClassImageSet<Int16Image> set("", 0, 0);
    set.AddClass("a");
    set.AddClass("b");
    set.AddClass("c");
    set.AddImage("a", Filled<Int16Image>(1, 1, 1));
    struct Case {
        std::string expected;
        std::function<void()> action;
    };
    // Ids 0 to 2 exist and only "a" has an image. GetImage(1, 0) therefore fails on the index,
    // because "b" is known but empty, while ids 3 and -1 fail on the class.
    const std::vector<Case> cases = {
        {"[ClassImageSet<NumImageT>::Init] height and width should be >= 0",
         [] { ClassImageSet<ByteImage>("", -1, 0); }},
        {"[ClassImageSet<NumImageT>::Init] height and width should be >= 0", [] { ClassImageSet<ByteImage>("", 0, -1); }},
        {"[ClassImageSet<NumImageT>::AddClass] className already exits", [&] { set.AddClass("b"); }},
        {"[ClassImageSet<NumImageT>::ClassId] unkown className", [&] { set.ClassId("d"); }},
        {"[ClassImageSet<NumImageT>::ClassId] unkown className",
         [&] { set.AddImage("d", Filled<Int16Image>(1, 1, 0)); }},
        {"[ClassImageSet<NumImageT>::ClassId] unkown className", [&] { set.NrOfImages("d"); }},
        {"[ClassImageSet<NumImageT>::ClassId] unkown className", [&] { set.GetImage("d", 0); }},
        {"[ClassImageSet<NumImageT>::ClassName] unkown classId", [&] { set.ClassName(5); }},
        {"[ClassImageSet<NumImageT>::GetImage] invalid imageIndex", [&] { set.GetImage("a", -1); }},
        {"[ClassImageSet<NumImageT>::GetImage] invalid imageIndex", [&] { set.GetImage("a", 1); }},
        {"[ClassImageSet<NumImageT>::GetImage] invalid imageIndex", [&] { set.GetImage(1, 0); }},
        {"[ClassImageSet<NumImageT>::GetImage] unkown classId", [&] { set.GetImage(3, 0); }},
        {"[ClassImageSet<NumImageT>::GetImage] unkown classId", [&] { set.GetImage(-1, 0); }},
        {"[ClassImageSet<NumImageT>::NrOfImages] unkown classId", [&] { set.NrOfImages(3); }},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf<QZ_BPN::Error>(c.action), c.expected);
    EXPECT_EQ(set.ClassName(2), "c");
    EXPECT_EQ(set.ClassId("b"), 1);
    EXPECT_EQ(set.MaxClassId(), 2);
}

TEST(ClassImageSet, PixelRanges) {
    ClassImageSet<Int16Image> negative("", 0, 0);  // all pixels below 0: the tiny start maximum stays
    negative.AddClass("n");
    negative.AddImage("n", Filled<Int16Image>(2, 2, -5));
    negative.AddImage("n", Filled<Int16Image>(1, 3, -2));
    EXPECT_EQ(negative.GetMinPixel(), -5);
    // Neither -5 nor -2 is greater than the start maximum, so GetMaxPixel returns a value that no
    // pixel has.
    EXPECT_EQ(negative.GetMaxPixel(), kTiny);

    // Colour images: over the three channels, 16-bit channels signed.
    ClassImageSet<RGB161616Image> colour("", 0, 0);
    colour.AddClass("c");
    RGB161616Image img(1, 2);
    img.GetFirstPixelPtr()[0] = RGB161616Pixel(-300, 20, 5);
    img.GetFirstPixelPtr()[1] = RGB161616Pixel(1, 2, 400);
    colour.AddImage("c", img);
    // One range covers all channels together: the minimum is the first channel of pixel 0 and the
    // maximum the third channel of pixel 1.
    EXPECT_EQ(colour.GetMinPixel(), -300);
    EXPECT_EQ(colour.GetMaxPixel(), 400);

    // NaN pixels count for nothing; an image without pixels, or with only NaN, widens nothing.
    ClassImageSet<FloatImage> real("", 0, 0);
    real.AddClass("r");
    FloatImage f(1, 3);
    f.GetFirstPixelPtr()[0] = 0.25f;
    f.GetFirstPixelPtr()[1] = std::nanf("");
    f.GetFirstPixelPtr()[2] = 0.75f;
    // The image without pixels and the NaN image go in first, so that the range can be seen still
    // at its start value.
    real.AddImage("r", FloatImage());
    real.AddImage("r", Filled<FloatImage>(1, 1, std::nan("")));
    EXPECT_EQ(real.GetMinPixel(), kLargest);
    real.AddImage("r", f);
    // 0.25 and 0.75 are exact in float as well as double, so the comparison needs no tolerance.
    EXPECT_EQ(real.GetMinPixel(), 0.25);
    EXPECT_EQ(real.GetMaxPixel(), 0.75);
    // Images that leave the range alone are still stored and counted.
    EXPECT_EQ(real.NrOfImages("r"), 3);
}

TEST(ClassImageSet, ClassIdsOfEveryImageInSetOrder) {
    ClassImageSet<ByteImage> set("", 0, 0);
    for (const char* name : {"x", "y", "z"}) set.AddClass(name);
    for (int i = 0; i < 2; ++i) set.AddImage("x", Filled<ByteImage>(1, 1, i));
    for (int i = 0; i < 3; ++i) set.AddImage("z", Filled<ByteImage>(1, 1, i));
    // The leftover 9 has to disappear: GetClassIdTab replaces what the vector held. "y" has no
    // images yet, so id 1 does not occur.
    std::vector<int> ids = {9};
    set.GetClassIdTab(ids);
    EXPECT_EQ(ids, (std::vector<int>{0, 0, 2, 2, 2}));
    EXPECT_EQ(set.TotalNrOfImages(), 5);
    // The set keeps copies.
    ByteImage original = Filled<ByteImage>(1, 1, 50);
    set.AddImage("y", original);
    // Changing the caller's image after AddImage must not reach the stored one, which still reads
    // 50.
    original.GetFirstPixelPtr()[0] = 51;
    EXPECT_EQ(set.GetImage("y", 0).GetFirstPixelPtr()[0], 50);
}
