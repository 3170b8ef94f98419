// The class-set readers on mutated files: every read ends in success or a bracketed error, the
// set it leaves can be used, and (in the sanitizer build) no read holds more than a fixed
// multiple of the file's size.
#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "classifiers/sets/class_feature_set.h"
#include "classifiers/sets/class_image_set.h"
#include "core/image_classes.h"
#include "tests/classifiers/file_fuzz.h"
#include "tests/support/random_pixels.h"

using namespace QZ_BPN;
using namespace QZ_Korvcore_V3;

namespace {
// Round 0 of these is the unchanged base text, so a base file gets 399 mutated reads.
constexpr int kMutationsPerFile = 400;

// Also serves as the write check in the use functions below, which drop the text and only need the
// writing to finish.
template <class Set>
std::string SetText(const Set& set) {
    std::ostringstream os;
    set.WriteToStream(os);
    return os.str();
}

// Builds the base text by filling a real set and writing it, so it follows the current file
// format. The middle feature is deselected and the classes hold 1, 2 and 3 images of different
// sizes, which puts both selection states and unequal counts into the text.
template <class Img>
std::string FeatureSetFile() {
    ClassFeatureSet<Img> set("fuzz base");
    for (const char* f : {"f0", "f1", "f2"}) set.AddFeature(f);
    set.SelectFeature("f1", false);
    const char* classes[] = {"a", "b", "c"};
    for (int c = 0; c < 3; ++c) {
        set.AddClass(classes[c]);
        for (int k = 0; k < c + 1; ++k) {
            set.AddImage(classes[c], korv_test::RandomPixels<Img>(1 + k, 2 + c, static_cast<unsigned>(10 * c + k)));
            // Three values, one for each feature name added above. For c = 2 and k = 1 they are 3,
            // -0.25 and 103, so the text holds negative and fractional numbers too.
            set.SetFeaturesImage(classes[c], k, {1.5 * c, -k * 0.25, 100.0 + c + k});
        }
    }
    return SetText(set);
}

// Two classes with two images and one image, each of another size, so a mutated size or count
// rarely fits the data after it.
template <class Img>
std::string ImageSetFile() {
    ClassImageSet<Img> set("fuzz base", 0, 0);
    for (const char* c : {"x", "y"}) set.AddClass(c);
    set.AddImage("x", korv_test::RandomPixels<Img>(2, 3, 1));
    set.AddImage("x", korv_test::RandomPixels<Img>(1, 1, 2));
    set.AddImage("y", korv_test::RandomPixels<Img>(3, 2, 3));
    return SetText(set);
}

// Reads every mutation into a fresh set, then uses what the read left.
template <class Set, class Make, class Use>
void FuzzReader(const std::string& base, unsigned seed, Make make, Use use) {
    // One generator serves all rounds, so a failing mutation is reproduced by replaying the rounds
    // before it with the same seed.
    std::mt19937 gen(seed);
    const bool measured = file_fuzz::AllocationPeak::Available();
    for (int i = 0; i < kMutationsPerFile; ++i) {
        const std::string text = i == 0 ? base : file_fuzz::Mutate(base, gen);
        const std::string where = "mutation " + std::to_string(i) + " of seed " + std::to_string(seed);
        std::istringstream is(text);
        auto set = make();
        // Starts after the text, the stream and the empty set exist, so that their memory does not
        // count towards the peak of the read.
        file_fuzz::AllocationPeak::Start();
        file_fuzz::ExpectSuccessOrBracketedError([&] { set->ReadFromStream(is); }, where);
        // The bound follows the size of the mutated text, not of the base, and is skipped where
        // allocations cannot be measured.
        if (measured) {
            EXPECT_LE(file_fuzz::AllocationPeak::PeakAboveStart(), file_fuzz::AllocationBound(text.size())) << where;
        }
        // Runs even when the read ended in an error, because a partly filled set must stay usable.
        file_fuzz::ExpectSuccessOrBracketedError([&] { use(*set); }, where + ", using the set");
    }
}

template <class Img>
void UseFeatureSet(ClassFeatureSet<Img>& set) {
    SetText(set);
    set.CalcMinMaxTab();
    std::vector<std::vector<double>> inputs;
    std::vector<int> ids;
    set.GetSelectedFeaturesAndClassIds(inputs, ids);
    // Index 0 exists only for a class with images, hence the check. The loop removes images but no
    // class, as dropping an entry of the table being walked could invalidate the iterator.
    for (const auto& [name, id] : set.GetClassTab())
        if (set.NrOfImages(name) > 0) {
            set.GetImage(name, 0);
            set.GetSelectedFeaturesImage(name, 0);
            set.RemoveImage(name, 0);
        }
    // A damaged file may leave no feature or no class, and begin() of an empty table must not be
    // dereferenced.
    if (!set.GetFeatureNameTab().empty()) set.RemoveFeature(set.GetFeatureNameTab().begin()->first);
    if (!set.GetClassTab().empty()) set.RemoveClass(set.GetClassTab().begin()->first);
    SetText(set);
}

template <class Img>
void UseImageSet(ClassImageSet<Img>& set) {
    SetText(set);
    std::vector<Img> images;
    std::vector<int> ids;
    set.GetImagesAndClassIds(images, ids);
    for (const auto& [name, id] : set.GetClassTab())
        if (set.NrOfImages(name) > 0) set.RemoveImage(name, 0);
    if (!set.GetClassTab().empty()) set.RemoveClass(set.GetClassTab().begin()->first);
    // Comes last, so it works on what the removals left, which may be no image at all.
    set.SetMinMaxPixel();
}
}  // namespace

// Each call has its own seed, and the seed in the failure text tells which image class and reader
// failed.
TEST(SetFileFuzz, FeatureSetReader) {
    FuzzReader<ClassFeatureSet<ByteImage>>(
        FeatureSetFile<ByteImage>(), 1, [] { return std::make_unique<ClassFeatureSet<ByteImage>>(""); },
        UseFeatureSet<ByteImage>);
    FuzzReader<ClassFeatureSet<RGB161616Image>>(
        FeatureSetFile<RGB161616Image>(), 2, [] { return std::make_unique<ClassFeatureSet<RGB161616Image>>(""); },
        UseFeatureSet<RGB161616Image>);
}

TEST(SetFileFuzz, ImageSetReader) {
    FuzzReader<ClassImageSet<Int16Image>>(
        ImageSetFile<Int16Image>(), 3, [] { return std::make_unique<ClassImageSet<Int16Image>>("", 0, 0); },
        UseImageSet<Int16Image>);
    FuzzReader<ClassImageSet<HSV888Image>>(
        ImageSetFile<HSV888Image>(), 4, [] { return std::make_unique<ClassImageSet<HSV888Image>>("", 0, 0); },
        UseImageSet<HSV888Image>);
}
