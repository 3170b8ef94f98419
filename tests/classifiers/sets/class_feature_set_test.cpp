/*
 * Checks a set that keeps images per class and, for each image, one number per named feature.
 * Classes and features get ids in the order they are added, and feature values start at zero until
 * SetFeaturesImage writes them. A select table of flags then decides which features the
 * GetSelected calls return, while CalcMinMaxTab derives a scaled range per feature from the stored
 * values. That range is not kept up to date by itself, so the tests call CalcMinMaxTab after
 * writing values and before reading it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "classifiers/nn_error.h"
#include "classifiers/sets/class_feature_set.h"
#include "core/image_classes.h"
#include "tests/classifiers/sets/set_images.h"
#include "tests/support/error_text.h"

using namespace QZ_BPN;
using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using set_test::Filled;

namespace {
using Doubles = std::vector<double>;

// A set with classes of the given image counts, every image 1 x 1.
void Fill(ClassFeatureSet<ByteImage>& set, const std::vector<int>& counts, const std::vector<std::string>& featureNames) {
    // Features go in before the images, so each image added below already gets a zero for every
    // one of them.
    for (const std::string& f : featureNames) set.AddFeature(f);
    for (std::size_t c = 0; c < counts.size(); ++c) {
        const std::string name = "class" + std::to_string(c);
        set.AddClass(name);
        for (int i = 0; i < counts[c]; ++i) set.AddImage(name, Filled<ByteImage>(1, 1, i));
    }
}
// The base is fully constructed before the body runs, so Fill can use it as a finished set. Counts
// {2, 1} give "class0" with two images and "class1" with one.
struct SetOf : ClassFeatureSet<ByteImage> {
    SetOf(const std::vector<int>& counts, const std::vector<std::string>& featureNames) : ClassFeatureSet("info") {
        Fill(*this, counts, featureNames);
    }
};
}  // namespace

TEST(ClassFeatureSet, NewSet) {
    ClassFeatureSet<RGB888Image> set("\"a b\"");
    EXPECT_EQ(set.GetInfo(), "a b");
    EXPECT_EQ(set.GetScriptName(), "<no_script_name>");
    // Ids run from 0 to MaxClassId, so -1 stands for a set without classes.
    EXPECT_EQ(set.MaxClassId(), -1);
    EXPECT_EQ(set.GetNrFeatures(), 0);
    EXPECT_EQ(set.GetImageType(), "RGB888Image");
    EXPECT_EQ(ClassFeatureSet<YUV161616Image>("").GetImageType(), "YUV161616Image");
}

TEST(ClassFeatureSet, FeaturesAddedBeforeOrAfterImagesAreZero) {
    ClassFeatureSet<ByteImage> set("");
    set.AddClass("c");
    for (int i = 0; i < 3; ++i) set.AddImage("c", Filled<ByteImage>(1 + i, 2, 0));  // sizes may differ
    EXPECT_EQ(set.AddFeature("a"), 0);
    EXPECT_EQ(set.AddFeature("b"), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(set.GetFeaturesImage("c", i), (Doubles{0, 0}));
    EXPECT_EQ(set.GetSelectTab(), (std::vector<bool>{true, true}));
    // Adding features only makes room in the range table; the entries stay {0, 0} until
    // CalcMinMaxTab is called.
    EXPECT_EQ(set.GetMinMaxTab(), (MinMaxInputTab{{0, 0}, {0, 0}}));
    EXPECT_EQ(set.AddImage("c", Filled<ByteImage>(5, 5, 0)), 3);
    EXPECT_EQ(set.GetFeaturesImage("c", 3), (Doubles{0, 0}));
    // Heights are 1 + i, so index 1 has height 2: images keep their own sizes and their order.
    EXPECT_EQ(set.GetImage("c", 1).GetHeight(), 2);

    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { set.AddFeature("a"); }),
              "[ClassFeatureSet<NumImageT>::AddFeature] featureName already exits");
    // The refused duplicate must not have grown any of the tables that run parallel per feature,
    // or their indexes would no longer match.
    EXPECT_EQ(set.GetNrFeatures(), 2);
    EXPECT_EQ(set.GetFeatureNameTab(), (ClassTab{{"a", 0}, {"b", 1}}));
    EXPECT_EQ(set.GetMinMaxTab().size(), 2u);
}

TEST(ClassFeatureSet, Refusals) {
    SetOf set({2, 1}, {"f", "g", "h"});
    struct Case {
        std::string expected;
        std::function<void()> action;
    };
    // Message texts are compared in full, spelling included. The SetFeaturesImage cases also fix
    // the order of its checks: number of values, then class, then image index. With ids 0 and 1 in
    // use, 2 is the first unknown class id.
    const std::vector<Case> cases = {
        {"[ClassFeatureSet<NumImageT>::AddClass] className already exits", [&] { set.AddClass("class1"); }},
        {"[ClassFeatureSet<NumImageT>::ClassId] unkown className", [&] { set.AddImage("x", ByteImage(1, 1)); }},
        {"[ClassFeatureSet<NumImageT>::ClassId] unkown className", [&] { set.NrOfImages("x"); }},
        {"[ClassFeatureSet<NumImageT>::ClassId] unkown className", [&] { set.GetFeaturesImage("x", 0); }},
        {"[ClassFeatureSet<NumImageT>::ClassName] unkown classId", [&] { set.ClassName(2); }},
        {"[ClassFeatureSet<NumImageT>::GetImage] invalid imageIndex", [&] { set.GetImage("class0", -1); }},
        {"[ClassFeatureSet<NumImageT>::GetImage] invalid imageIndex", [&] { set.GetImage("class0", 2); }},
        {"[ClassFeatureSet<NumImageT>::GetFeaturesImage] invalid imageIndex", [&] { set.GetFeaturesImage("class1", 1); }},
        {"[ClassFeatureSet<NumImageT>::GetFeaturesImage] invalid imageIndex",
         [&] { set.GetFeaturesImage("class1", -1); }},
        {"[ClassFeatureSet<NumImageT>::GetSelectedFeaturesImage] invalid imageIndex",
         [&] { set.GetSelectedFeaturesImage("class0", -1); }},
        {"[ClassFeatureSet<NumImageT>::GetSelectedFeatures] nr of features must be: 3",
         [&] { set.GetSelectedFeatures({1, 2}); }},
        {"[ClassFeatureSet<NumImageT>::SetSelectTab] new table must have size: 3",
         [&] { set.SetSelectTab({true, false}); }},
        {"[ClassFeatureSet<NumImageT>::SetFeaturesImage] invalid number of features",
         [&] { set.SetFeaturesImage("x", 0, {1}); }},  // the count before the class
        {"[ClassFeatureSet<NumImageT>::ClassId] unkown className", [&] { set.SetFeaturesImage("x", 0, {1, 2, 3}); }},
        {"[ClassFeatureSet<NumImageT>::SetFeaturesImage] invalid imageIndex",
         [&] { set.SetFeaturesImage("class0", 2, {1, 2, 3}); }},
        {"[GetSelectedFeatures] nr of features must be equal to nr of selected",
         [] { GetSelectedFeatures({1, 2, 3}, {true, true}); }},
    };
    // The cases run one after another on the same set, so a refusal that changed it would show up
    // in later cases or in the checks below.
    for (const Case& c : cases) EXPECT_EQ(ErrorOf<QZ_BPN::Error>(c.action), c.expected);
    EXPECT_EQ(set.GetSelectTab(), (std::vector<bool>{true, true, true}));
    EXPECT_EQ(set.GetFeaturesImage("class0", 0), (Doubles{0, 0, 0}));
    EXPECT_EQ(set.MaxClassId(), 1);
}

TEST(FeatureSelection, SelectedValuesRangesAndRows) {
    EXPECT_EQ(GetSelectedFeatures({1, 2, 3}, {true, false, true}), (Doubles{1, 3}));

    // "class1" has no images on purpose: its id 1 has to be missing from the id lists below,
    // without shifting the id of "class2".
    SetOf set({1, 0, 2}, {"a", "b", "c"});
    set.SetFeaturesImage("class0", 0, {1, 2, 3});
    set.SetFeaturesImage("class2", 0, {4, 5, 6});
    set.SetFeaturesImage("class2", 1, {7, 8, 9});
    set.SetSelectTab({false, true, true});
    EXPECT_EQ(set.GetNrSelectedFeatures(), 2);
    EXPECT_EQ(set.GetSelectedFeatures({10, 20, 30}), (Doubles{20, 30}));
    EXPECT_EQ(set.GetSelectedFeaturesImage("class2", 1), (Doubles{8, 9}));
    set.CalcMinMaxTab();
    // Over all three images b holds 2, 5, 8 and c holds 3, 6, 9. The lowest value is multiplied by
    // 0.95 and the highest by 1.05, and the unselected a is left out.
    EXPECT_EQ(set.GetSelectedMinMaxTab(), (MinMaxInputTab{{2 * 0.95, 8 * 1.05}, {3 * 0.95, 9 * 1.05}}));

    std::vector<Doubles> rows;
    std::vector<int> ids;
    set.GetSelectedFeaturesAndClassIds(rows, ids);
    EXPECT_EQ(ids, (std::vector<int>{0, 2, 2}));
    // Rows and ids run in parallel, one entry per image in class order, and each row holds just
    // the b and c values.
    EXPECT_EQ(rows, (std::vector<Doubles>{{2, 3}, {5, 6}, {8, 9}}));
    std::vector<int> classIds;
    set.GetClassIdTab(classIds);
    EXPECT_EQ(classIds, ids);

    // All flags clear: every selection is empty.
    set.SetSelectTab({false, false, false});
    EXPECT_EQ(set.GetNrSelectedFeatures(), 0);
    EXPECT_TRUE(set.GetSelectedFeatures({1, 2, 3}).empty());
    EXPECT_TRUE(set.GetSelectedMinMaxTab().empty());
    set.GetSelectedFeaturesAndClassIds(rows, ids);
    // Both vectors still held three entries from the call above. Exactly three empty rows shows
    // that the output is replaced, not appended to, and that an image keeps its row even with
    // nothing selected.
    EXPECT_EQ(rows, (std::vector<Doubles>{{}, {}, {}}));
}

// The search starts with the largest double as minimum and the smallest positive normal double as
// maximum, and only a strictly lower or higher value replaces them. So {-5, -3} gives -5 * 0.95 =
// -4.75 but leaves the maximum at its start value, as {0, 0} does. Without values both start
// values remain, and the factors are applied to them too.
TEST(FeatureSelection, CalcMinMaxTabByHand) {
    const double tiny = std::numeric_limits<double>::min();
    const double largest = std::numeric_limits<double>::max();
    struct Case {
        std::vector<double> values;  // of feature 0, one per image; NaN ignored
        MinMaxInput expected;
    };
    const std::vector<Case> cases = {
        {{5, 7}, {4.75, 7.3500000000000005}},
        {{5}, {4.75, 5.25}},
        {{-5, -3}, {-4.75, 2.3363275514325616e-308}},
        {{}, {1.7078084781191998e308, 2.3363275514325616e-308}},
        {{std::nan(""), 2, std::nan("")}, {1.9, 2.1}},
        {{0, 0}, {0, tiny * 1.05}},
    };
    for (const Case& c : cases) {
        SetOf set({static_cast<int>(c.values.size())}, {"f", "g"});
        // Feature g is 1 for every image, so its range is {0.95, 1.05} whatever f holds, which
        // shows that a NaN in f does not spill into its neighbour.
        for (std::size_t i = 0; i < c.values.size(); ++i)
            set.SetFeaturesImage("class0", static_cast<int>(i), {c.values[i], 1});
        set.CalcMinMaxTab();
        ASSERT_EQ(set.GetMinMaxTab().size(), 2u);
        EXPECT_EQ(set.GetMinMaxTab()[0], c.expected) << c.values.size() << " values";
        if (c.values.empty()) EXPECT_EQ(set.GetMinMaxTab()[1], (MinMaxInput{largest * 0.95, tiny * 1.05}));
        else EXPECT_EQ(set.GetMinMaxTab()[1], (MinMaxInput{0.95, 1.05}));
    }
}

// Many features and images (the runs of vector lanes and the features after them) against the
// plain rule, values that are not numbers included.
TEST(FeatureSelection, CalcMinMaxTabOverManyFeatures) {
    // 11 is odd, so lanes of two, four or eight doubles all leave some features over for the code
    // that handles the rest.
    constexpr int kFeatures = 11, kImages = 9;
    std::vector<std::string> names;
    for (int f = 0; f < kFeatures; ++f) names.push_back("f" + std::to_string(f));
    SetOf set({kImages}, names);
    std::vector<double> lo(kFeatures, std::numeric_limits<double>::max()), hi(kFeatures, std::numeric_limits<double>::min());
    for (int i = 0; i < kImages; ++i) {
        Doubles values;
        for (int f = 0; f < kFeatures; ++f) {
            // The NaN positions shift from image to image, so no feature is NaN throughout. The
            // factor f - 5 varies sign and size, and makes feature 5 zero wherever it is a number,
            // so its maximum stays at the start value.
            const double v = (i * 37 + f * 11) % 5 == 0 ? std::nan("") : std::sin(i * 1.7 + f) * (f - 5);
            values.push_back(v);
            // Two separate tests, not an else-if: the first number of a feature may have to set
            // both bounds. A NaN fails both comparisons and is skipped.
            if (v < lo[f]) lo[f] = v;
            if (v > hi[f]) hi[f] = v;
        }
        set.SetFeaturesImage("class0", i, values);
    }
    set.CalcMinMaxTab();
    for (int f = 0; f < kFeatures; ++f) EXPECT_EQ(set.GetMinMaxTab()[f], (MinMaxInput{lo[f] * 0.95, hi[f] * 1.05})) << f;
}
