/*
 * Checks what removing classes, features and images from a feature set or an image set changes and
 * what it leaves as it was. The typed tests run once per image class of the shared list and start
 * from small sets whose values encode class, image and feature index, so a wrong value shows which
 * entry was taken in its place. Ids and indexes close up after a removal, while derived ranges
 * follow rules of their own: some edits leave them stale and others recompute them. Failing calls
 * are compared by their full message, often followed by a check that the set did not change.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "classifiers/nn_error.h"
#include "classifiers/sets/class_feature_set.h"
#include "classifiers/sets/class_image_set.h"
#include "core/image_classes.h"
#include "tests/classifiers/sets/set_images.h"
#include "tests/support/error_text.h"

using namespace QZ_BPN;
using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using set_test::Filled;

namespace {
using Values = std::vector<double>;
using Selection = std::vector<bool>;
// These two are the minimum and maximum of an image set without images. The second is
// numeric_limits::min(), a tiny positive number of about 2.2e-308 and not the most negative
// double, which matters for sets whose pixels are zero or negative.
constexpr double kLargestDouble = std::numeric_limits<double>::max();
constexpr double kSmallestNormal = std::numeric_limits<double>::min();

template <class Img>
class SetEditingTyped : public ::testing::Test {};
TYPED_TEST_SUITE(SetEditingTyped, set_test::ClassSetImageClasses);

// Classes a, b, c with 1, 2 and 3 images of the values 10 c + k (k the image index); features w,
// x, y, z with value 100 c + 10 k + f; w and y selected; the ranges (f, -f).
template <class Img>
struct EditedFeatureSet : ClassFeatureSet<Img> {
    // The order matters: SetMinMaxTab takes only a table with one entry per feature, and
    // SetFeaturesImage only a vector of that length for an image that is already in the class. The
    // calls go through this-> because the base class depends on Img.
    EditedFeatureSet() : ClassFeatureSet<Img>("edited") {
        for (const char* f : {"w", "x", "y", "z"}) this->AddFeature(f);
        this->SelectFeature("x", false);
        this->SelectFeature("z", false);
        // For x, y and z the minimum lies above the maximum, which ranges taken from the vectors
        // would not give, so a later look at the table shows whether anything recomputed it. It is
        // set before the images are added, so adding them is covered too.
        this->SetMinMaxTab({{0, -0.0}, {1, -1}, {2, -2}, {3, -3}});
        const char* names[] = {"a", "b", "c"};
        for (int c = 0; c < 3; ++c) {
            this->AddClass(names[c]);
            // Class c gets c + 1 images. For c = 2 and k = 1 the pixel is 21 and the vector is
            // 210, 211, 212, 213.
            for (int k = 0; k <= c; ++k) {
                this->AddImage(names[c], Filled<Img>(1, 1, 10 * c + k));
                Values v;
                for (int f = 0; f < 4; ++f) v.push_back(100 * c + 10 * k + f);
                this->SetFeaturesImage(names[c], k, v);
            }
        }
    }
};

template <class Img>
void ExpectImageValue(const Img& image, double v) {
    // Comparing against a freshly filled image works for every image class, with no access to
    // single pixels; the value is streamed so that a failure names the image that was expected.
    EXPECT_TRUE(image == Filled<Img>(1, 1, v)) << v;
}
}  // namespace

TYPED_TEST(SetEditingTyped, FeatureSetRemovesAClassAndRenumbers) {
    EditedFeatureSet<TypeParam> set;
    set.RemoveClass("a");
    // The removed class had id 0, so b moves from 1 to 0 and c from 2 to 1; names, images and
    // vectors must move along with the ids.
    EXPECT_EQ(set.GetClassTab(), (ClassTab{{"b", 0}, {"c", 1}}));
    EXPECT_EQ(set.ClassId("b"), 0);
    EXPECT_EQ(set.ClassName(1), "c");
    // The counts are asserted because the lines below index into these images.
    ASSERT_EQ(set.NrOfImages("b"), 2);
    ASSERT_EQ(set.NrOfImages("c"), 3);
    ExpectImageValue(set.GetImage("b", 1), 11);
    ExpectImageValue(set.GetImage("c", 2), 22);
    EXPECT_EQ(set.GetFeaturesImage("c", 2), (Values{220, 221, 222, 223}));
    std::vector<int> ids;
    set.GetClassIdTab(ids);
    // The table holds one id per image in class order: two images of b give 0, 0 and three of c
    // give 1, 1, 1.
    EXPECT_EQ(ids, (std::vector<int>{0, 0, 1, 1, 1}));
    // The range table covers the removed vectors still: nothing recomputes it.
    EXPECT_EQ(set.GetMinMaxTab()[1], (MinMaxInput{1, -1}));

    set.RemoveClass("c");  // the highest id: no other id changes
    EXPECT_EQ(set.GetClassTab(), (ClassTab{{"b", 0}}));
    set.RemoveClass("b");  // the only class
    EXPECT_TRUE(set.GetClassTab().empty());
    EXPECT_EQ(set.TotalNrOfImages(), 0);
    // Features, selection and ranges belong to the set and not to a class, so they outlast the
    // last class.
    EXPECT_EQ(set.GetFeatureNameTab().size(), 4u);
    EXPECT_EQ(set.GetSelectTab(), (Selection{true, false, true, false}));
    EXPECT_EQ(set.GetMinMaxTab().size(), 4u);
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.RemoveClass("a"); }),
              "[ClassFeatureSet<NumImageT>::RemoveClass] unkown className");
}

TYPED_TEST(SetEditingTyped, FeatureSetRemovesAFeatureFromEveryTable) {
    EditedFeatureSet<TypeParam> set;
    set.RemoveFeature("x");
    EXPECT_EQ(set.GetFeatureNameTab(), (ClassTab{{"w", 0}, {"y", 1}, {"z", 2}}));
    // The vector was 0, 1, 2, 3; x stood at index 1, so that entry goes and the later ones move
    // down. Names, selection and ranges must lose the same index, or they would describe the wrong
    // column.
    EXPECT_EQ(set.GetFeaturesImage("a", 0), (Values{0, 2, 3}));
    EXPECT_EQ(set.GetFeaturesImage("c", 1), (Values{210, 212, 213}));
    EXPECT_EQ(set.GetSelectTab(), (Selection{true, true, false}));
    EXPECT_EQ(set.GetMinMaxTab(), (MinMaxInputTab{{0, -0.0}, {2, -2}, {3, -3}}));
    // w and y are still the selected features, now at indexes 0 and 1, so 110, 112, 113 gives 110
    // and 112.
    EXPECT_EQ(set.GetSelectedFeaturesImage("b", 1), (Values{110, 112}));
    set.RemoveFeature("z");  // the last one
    EXPECT_EQ(set.GetFeatureNameTab(), (ClassTab{{"w", 0}, {"y", 1}}));
    EXPECT_EQ(set.GetFeaturesImage("b", 0), (Values{100, 102}));
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.RemoveFeature("x"); }),
              "[ClassFeatureSet<NumImageT>::RemoveFeature] unkown featureName");
    // The failed removal took nothing away.
    EXPECT_EQ(set.GetNrFeatures(), 2);
}

TYPED_TEST(SetEditingTyped, FeatureSetRemovesAnImage) {
    EditedFeatureSet<TypeParam> set;
    // One past the last index and one below the first: both ends of the check.
    for (int bad : {3, -1}) {
        EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.RemoveImage("c", bad); }),
                  "[ClassFeatureSet<NumImageT>::RemoveImage] invalid imageIndex");
        EXPECT_EQ(set.NrOfImages("c"), 3);
    }
    // An unknown class is reported by the ClassId lookup and not by RemoveImage itself, hence the
    // other name in the message.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.RemoveImage("d", 0); }),
              "[ClassFeatureSet<NumImageT>::ClassId] unkown className");
    // The images were 20, 21 and 22. Dropping index 0 moves the other two down, and their vectors
    // must shift in step or each image would get its neighbour's features.
    set.RemoveImage("c", 0);
    ASSERT_EQ(set.NrOfImages("c"), 2);
    ExpectImageValue(set.GetImage("c", 0), 21);
    ExpectImageValue(set.GetImage("c", 1), 22);
    EXPECT_EQ(set.GetFeaturesImage("c", 0), (Values{210, 211, 212, 213}));
    EXPECT_EQ(set.GetFeaturesImage("c", 1), (Values{220, 221, 222, 223}));
    EXPECT_EQ(set.NrOfImages("b"), 2);  // other classes untouched
    set.RemoveImage("a", 0);             // the only image of a class: the class stays
    EXPECT_EQ(set.NrOfImages("a"), 0);
    EXPECT_EQ(set.ClassId("a"), 0);
    EXPECT_EQ(set.GetMinMaxTab()[3], (MinMaxInput{3, -3}));
}

TYPED_TEST(SetEditingTyped, FeatureSetSelectionRangesVectorsAndScriptName) {
    EditedFeatureSet<TypeParam> set;
    // SelectFeature returns the state from before the call: w was selected, so both calls on it
    // give true, and x was not, so its call gives false.
    EXPECT_TRUE(set.SelectFeature("w", true));  // already selected: unchanged
    EXPECT_EQ(set.GetSelectTab(), (Selection{true, false, true, false}));
    EXPECT_TRUE(set.SelectFeature("w", false));
    EXPECT_FALSE(set.SelectFeature("x", true));
    EXPECT_EQ(set.GetSelectTab(), (Selection{false, true, true, false}));
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.SelectFeature("v", true); }),
              "[ClassFeatureSet<NumImageT>::SelectFeature] unkown featureName");

    set.SetFeaturesImage("b", 1, {1, 2, 3, 4});
    EXPECT_EQ(set.GetFeaturesImage("b", 1), (Values{1, 2, 3, 4}));
    EXPECT_EQ(set.GetFeaturesImage("b", 0), (Values{100, 101, 102, 103}));
    EXPECT_EQ(set.GetMinMaxTab()[0], (MinMaxInput{0, -0.0}));  // not recomputed
    // The length is checked before the class.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.SetFeaturesImage("nosuch", 0, {1}); }),
              "[ClassFeatureSet<NumImageT>::SetFeaturesImage] invalid number of features");
    // Here the length is right, so the index check is reached; b has two images, which makes 2 the
    // first invalid index.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.SetFeaturesImage("b", 2, {1, 2, 3, 4}); }),
              "[ClassFeatureSet<NumImageT>::SetFeaturesImage] invalid imageIndex");

    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.SetMinMaxTab({{0, 1}}); }),
              "[ClassFeatureSet<NumImageT>::SetMinMaxTab] minMaxTab should have size 4");
    set.SetMinMaxTab({{5, 1}, {0, 0}, {-1, 1}, {2, 3}});  // a minimum above its maximum is taken
    EXPECT_EQ(set.GetMinMaxTab()[0], (MinMaxInput{5, 1}));

    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.SetSelectTab({true, false, true}); }),
              "[ClassFeatureSet<NumImageT>::SetSelectTab] new table must have size: 4");
    set.SetSelectTab({false, false, false, true});
    EXPECT_EQ(set.GetNrSelectedFeatures(), 1);

    for (const char* none : {"", "   ", " \t "}) {
        // A real name is set first, so the placeholder below must come from the blank name and
        // cannot be left over from construction.
        set.SetScriptName("x");
        set.SetScriptName(none);
        EXPECT_EQ(set.GetScriptName(), "<no_script_name>");
    }
    // A name with visible characters is kept as given, outer blanks included.
    set.SetScriptName(" my script ");
    EXPECT_EQ(set.GetScriptName(), " my script ");
}

TYPED_TEST(SetEditingTyped, ImageSetRemovesClassesAndKeepsItsRange) {
    ClassImageSet<TypeParam> set("", 1, 1);
    for (const char* c : {"a", "b", "c"}) set.AddClass(c);
    set.AddImage("a", Filled<TypeParam>(1, 1, 2));  // the smallest value
    set.AddImage("b", Filled<TypeParam>(1, 1, 40));
    set.AddImage("b", Filled<TypeParam>(1, 1, 41));
    set.AddImage("c", Filled<TypeParam>(1, 1, 50));
    set.RemoveClass("a");
    EXPECT_EQ(set.GetClassTab(), (ClassTab{{"b", 0}, {"c", 1}}));
    EXPECT_EQ(set.ClassName(0), "b");
    ExpectImageValue(set.GetImage("b", 1), 41);
    // Access by id follows the renumbering: id 1 is now c, whose only image has the value 50.
    ExpectImageValue(set.GetImage(1, 0), 50);
    EXPECT_EQ(set.GetMinPixel(), 2);  // the removed image's value stays until a recomputation
    set.RemoveClass("c");             // the highest id
    EXPECT_EQ(set.GetClassTab(), (ClassTab{{"b", 0}}));
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.RemoveClass("a"); }),
              "[ClassImageSet<NumImageT>::RemoveClass] unkown className");
    set.RemoveImage("b", 0);  // brings the range up to date
    // Only the image of value 41 is left, so both ends of the range are 41 and the stale 2 of
    // class a is gone.
    EXPECT_EQ(set.GetMinPixel(), 41);
    EXPECT_EQ(set.GetMaxPixel(), 41);
}

TYPED_TEST(SetEditingTyped, ImageSetRemovesImages) {
    ClassImageSet<TypeParam> set("", 0, 0);
    set.AddClass("x");
    set.AddClass("y");
    for (int k = 0; k < 3; ++k) set.AddImage("x", Filled<TypeParam>(1, 1, 10 + k));
    // With height and width 0 the set takes images of different sizes, here 1 x 1 and 2 x 1.
    set.AddImage("y", Filled<TypeParam>(2, 1, 7));
    for (int bad : {3, -1}) {
        EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.RemoveImage("x", bad); }),
                  "[ClassImageSet<NumImageT>::RemoveImage] invalid imageIndex");
        EXPECT_EQ(set.NrOfImages("x"), 3);
    }
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.RemoveImage("z", 0); }),
              "[ClassImageSet<NumImageT>::ClassId] unkown className");
    set.RemoveImage("x", 0);
    ASSERT_EQ(set.NrOfImages("x"), 2);
    ExpectImageValue(set.GetImage("x", 0), 11);
    ExpectImageValue(set.GetImage("x", 1), 12);
    EXPECT_TRUE(set.GetImage("y", 0) == Filled<TypeParam>(2, 1, 7));
    // The pixels left are 11, 12 and 7, so the range spans both classes and not just the one that
    // was edited.
    EXPECT_EQ(set.GetMinPixel(), 7);
    EXPECT_EQ(set.GetMaxPixel(), 12);
    set.RemoveImage("y", 0);
    set.RemoveImage("x", 1);
    set.RemoveImage("x", 0);  // the set's last image: the range of a new set
    EXPECT_EQ(set.GetMinPixel(), kLargestDouble);
    EXPECT_EQ(set.GetMaxPixel(), kSmallestNormal);
    // Classes without images stay in the table.
    EXPECT_EQ(set.GetClassTab().size(), 2u);
}

TEST(ClassImageSetRange, RecomputedFromTheImagesAlone) {
    ClassImageSet<ByteImage> black("", 0, 0);
    black.AddClass("c");
    black.AddImage("c", Filled<ByteImage>(3, 3, 0));
    // Adding only widens the initial range, so the maximum would stay at the tiny positive start
    // value; the recomputation brings it to exactly 0.
    black.SetMinMaxPixel();
    EXPECT_EQ(black.GetMinPixel(), 0);
    EXPECT_EQ(black.GetMaxPixel(), 0);

    // All negative: adding widens from the initial range, a recomputation takes the images only.
    ClassImageSet<Int16Image> shorts("", 0, 0);
    shorts.AddClass("c");
    shorts.AddImage("c", Filled<Int16Image>(1, 2, -300));
    shorts.AddImage("c", Filled<Int16Image>(1, 1, -7));
    // Both -300 and -7 lie below the initial maximum, so adding them leaves it in place.
    EXPECT_EQ(shorts.GetMaxPixel(), kSmallestNormal);
    shorts.SetMinMaxPixel();
    EXPECT_EQ(shorts.GetMinPixel(), -300);
    EXPECT_EQ(shorts.GetMaxPixel(), -7);
    ClassImageSet<FloatImage> floats("", 0, 0);
    floats.AddClass("c");
    // Both values are exact in a float, so the result can be compared without a tolerance.
    floats.AddImage("c", Filled<FloatImage>(1, 1, -2.5));
    floats.AddImage("c", Filled<FloatImage>(1, 1, -0.25));
    floats.SetMinMaxPixel();
    EXPECT_EQ(floats.GetMaxPixel(), -0.25);

    // Colour: over all three channels of every image.
    ClassImageSet<RGB888Image> colour("", 0, 0);
    colour.AddClass("c");
    RGB888Image two(1, 2);
    // The extremes sit in different channels of the second pixel, 0 in the first and 255 in the
    // third, so looking at one channel or one pixel would miss them.
    two.GetFirstPixelPtr()[0] = RGB888Pixel(10, 200, 30);
    two.GetFirstPixelPtr()[1] = RGB888Pixel(0, 5, 255);
    colour.AddImage("c", two);
    colour.SetMinMaxPixel();
    EXPECT_EQ(colour.GetMinPixel(), 0);
    EXPECT_EQ(colour.GetMaxPixel(), 255);

    ClassImageSet<DoubleImage> none("", 0, 0);
    // With no image to take values from, the recomputation gives the range of a new set.
    none.SetMinMaxPixel();
    EXPECT_EQ(none.GetMinPixel(), kLargestDouble);
    EXPECT_EQ(none.GetMaxPixel(), kSmallestNormal);
}
