/*
 * Pins down the text and binary form in which feature sets and image sets are written, and how
 * their readers treat good, damaged and cut input. Sets are built in memory, written to a string
 * or a temporary file, compared byte for byte with text assembled by hand, and read back into a
 * second set. Tables of cases then feed altered or shortened text to a fresh set and compare both
 * the error and what the set holds afterwards. A failed read keeps the fields and complete images
 * that came before the fault, whereas the derived ranges are recomputed only at the end of a good
 * read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "classifiers/nn_error.h"
#include "classifiers/sets/class_feature_set.h"
#include "classifiers/sets/class_image_set.h"
#include "core/image_classes.h"
#include "core/image_type_names.h"
#include "tests/classifiers/sets/set_images.h"
#include "tests/support/error_text.h"
#include "tests/support/random_pixels.h"

using namespace QZ_BPN;
using namespace QZ_Korvcore_V3;
using korv_test::kNoError;

namespace {
using Doubles = std::vector<double>;
using Flags = std::vector<bool>;

template <class Set>
std::string TextOf(const Set& set) {
    // The set goes to a string stream, so the result can hold zero bytes and line feeds from pixel
    // data.
    std::ostringstream os;
    set.WriteToStream(os);
    return os.str();
}

// The text of the error the read raises (any class of the library's errors), or kNoError.
template <class Set>
std::string ReadText(Set& set, const std::string& text) {
    std::istringstream is(text);
    try {
        // The error can come from the set, from the table and vector operators or from the image
        // reader, so the common base class is caught. The set is passed by reference and keeps its
        // partial content for the caller to inspect.
        set.ReadFromStream(is);
    } catch (const std::exception& e) {
        return e.what();
    }
    return kNoError;
}

// The image stream form of a ByteImage, built by hand: "QZ", type, height and width, the pixel
// bytes, a line feed and the end mark.
std::string ByteImageStream(int height, int width, const std::string& pixels) {
    // The blank before the line feed is part of the header. The length of the pixel text is not
    // checked here, so it has to be height * width bytes to form a valid image.
    return "QZ ByteImage " + std::to_string(height) + " " + std::to_string(width) + " \n" + pixels + "\nQZ";
}

// The pixel text must hold at least height * width bytes. The cast keeps bytes above 127 positive,
// so \xf0 becomes 240 even where char is signed.
ByteImage BytesImage(int height, int width, const std::string& pixels) {
    ByteImage image(height, width);
    for (int i = 0; i < height * width; ++i) image.GetFirstPixelPtr()[i] = static_cast<unsigned char>(pixels[i]);
    return image;
}

// The demo set: features area (selected) and mean, classes bolt (one 1 x 2 image, vector 153
// 42.5) and nut (no image).
struct DemoSet : ClassFeatureSet<ByteImage> {
    DemoSet();
};
// Both features are added before the vector is set, since a vector must have one value per
// feature, and the image before its vector, which is stored by image index.
DemoSet::DemoSet() : ClassFeatureSet("demo") {
    ClassFeatureSet& set = *this;
    set.SetScriptName("calcfeat");
    set.AddFeature("area");
    set.AddFeature("mean");
    set.SelectFeature("mean", false);
    set.AddClass("bolt");
    set.AddClass("nut");
    set.AddImage("bolt", BytesImage(1, 2, "\x07\x09"));
    set.SetFeaturesImage("bolt", 0, {153, 42.5});
}

// The fields in order are start mark, image type, info and script name; the feature names with
// their ids; the classes with theirs; one selection flag per feature; then for each class an image
// count and, per image, a label, the vector with its length, and the image. The closing 0 is the
// image count of nut. The cut tests search for pieces of this text, so a change here shifts their
// boundaries.
const std::string kDemoFile = "QZ_CFS ByteImage demo calcfeat\n2 area 0 mean 1\n2 bolt 0 nut 1\n10\n1\nbolt 0\n2 153 42.5 \n" +
                              ByteImageStream(1, 2, "\x07\x09") + "\n0\n";

template <class Img>
class SetFileTyped : public ::testing::Test {};
TYPED_TEST_SUITE(SetFileTyped, set_test::ClassSetImageClasses);

template <class Img>
void ExpectSameImages(const Img& a, const Img& b) {
    EXPECT_TRUE(korv_test::SamePixelBits(a, b));
    EXPECT_EQ(a.GetNrChans(), b.GetNrChans());
}

std::string TempFile(const std::string& name) {
    // The process id keeps test programs that run at the same time apart. Within one process the
    // same name gives the same path, so tests need different names.
    return (std::filesystem::temp_directory_path() / ("korv_set_file_" + std::to_string(::getpid()) + "_" + name)).string();
}

std::string FileBytes(const std::string& fileName) {
    // Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
    // string, which the comparison then reports.
    std::ifstream file(fileName, std::ios::binary);
    std::ostringstream os;
    os << file.rdbuf();
    return os.str();
}
}  // namespace

TEST(ClassFeatureSetFile, TheDemoSetByteForByte) {
    const DemoSet set;
    EXPECT_EQ(TextOf(set), kDemoFile);
    const std::string fileName = TempFile("demo.cfs");
    set.WriteToFile(fileName);
    EXPECT_EQ(FileBytes(fileName), kDemoFile);  // binary: no carriage return anywhere

    ClassFeatureSet<ByteImage> read("");
    read.ReadFromFile(fileName);
    // The file is deleted as soon as it has been read, so a failing check below leaves nothing
    // behind.
    std::remove(fileName.c_str());
    EXPECT_EQ(read.GetInfo(), "demo");
    EXPECT_EQ(read.GetScriptName(), "calcfeat");
    EXPECT_EQ(read.GetFeatureNameTab(), (ClassTab{{"area", 0}, {"mean", 1}}));
    EXPECT_EQ(read.GetClassTab(), (ClassTab{{"bolt", 0}, {"nut", 1}}));
    EXPECT_EQ(read.GetSelectTab(), (Flags{true, false}));
    EXPECT_EQ(read.GetFeaturesImage("bolt", 0), (Doubles{153, 42.5}));
    EXPECT_TRUE(read.GetImage("bolt", 0) == BytesImage(1, 2, "\x07\x09"));
    EXPECT_EQ(read.NrOfImages("nut"), 0);
    // The range table is the reader's own: recomputed from the vectors.
    EXPECT_EQ(read.GetMinMaxTab(), (MinMaxInputTab{{153 * 0.95, 153 * 1.05}, {42.5 * 0.95, 42.5 * 1.05}}));
    // Writing what was read gives the same bytes, although the set read has a range table of its
    // own: the ranges are not part of the file.
    EXPECT_EQ(TextOf(read), kDemoFile);
}

TEST(ClassFeatureSetFile, FileNamesAndOpenFailures) {
    const std::string fileName = TempFile("with blank.cfs");
    DemoSet().WriteToFile(fileName);
    ClassFeatureSet<ByteImage> read("");
    read.ReadFromFile(fileName);
    EXPECT_EQ(read.GetClassTab().size(), 2u);
    std::remove(fileName.c_str());
    // The file was deleted just above, so opening it fails, and the message ends with the full
    // name.
    EXPECT_EQ(korv_test::ErrorOf<QZ_BPN::Error>([&] { read.ReadFromFile(fileName); }),
              "[ClassFeatureSet::ReadFromFile] unable to open file " + fileName);
    // The folder does not exist and the writer does not create it.
    EXPECT_EQ(korv_test::ErrorOf<QZ_BPN::Error>([&] { read.WriteToFile("/nonexistent folder/x.cfs"); }),
              "[ClassFeatureSet::WriteToFile] unable to open file /nonexistent folder/x.cfs");
}

TYPED_TEST(SetFileTyped, FeatureSetWrittenAndReadBack) {
    // The blanks and the inner quotes force the header to use quoting, which the reader has to
    // undo.
    ClassFeatureSet<TypeParam> set("a set with \"quotes\"");
    set.SetScriptName("calc feat");
    for (const char* f : {"f0", "f1", "f2"}) set.AddFeature(f);
    set.SelectFeature("f1", false);
    // The names are not in alphabetical order, so ids that followed a sort would not match the
    // table. Class a gets no image, which puts an image count of 0 between two filled classes.
    for (const char* c : {"b", "a", "c"}) set.AddClass(c);
    set.AddImage("b", korv_test::RandomPixels<TypeParam>(3, 4, 1));
    set.AddImage("b", korv_test::RandomPixels<TypeParam>(1, 1, 2));
    set.AddImage("c", korv_test::RandomPixels<TypeParam>(5, 2, 3));
    // The vectors mix values with more than six digits, negative ones, zero, and magnitudes near
    // both ends of the range of double.
    set.SetFeaturesImage("b", 0, {0.123456789, 1e-5, -42.5});
    set.SetFeaturesImage("b", 1, {1234567.89, 0, 1e300});
    set.SetFeaturesImage("c", 0, {-0.0001, 123456, 2.5e-320});

    const std::string text = TextOf(set);
    ClassFeatureSet<TypeParam> read("");
    // The checks below index into the images, so a failed read has to stop the test here.
    ASSERT_EQ(ReadText(read, text), kNoError);
    EXPECT_EQ(read.GetInfo(), "a set with \"quotes\"");
    EXPECT_EQ(read.GetScriptName(), "calc feat");
    EXPECT_EQ(read.GetFeatureNameTab(), set.GetFeatureNameTab());
    EXPECT_EQ(read.GetClassTab(), set.GetClassTab());
    EXPECT_EQ(read.GetSelectTab(), (Flags{true, false, true}));
    ASSERT_EQ(read.NrOfImages("b"), 2);
    EXPECT_EQ(read.NrOfImages("a"), 0);
    ASSERT_EQ(read.NrOfImages("c"), 1);
    ExpectSameImages(read.GetImage("b", 0), set.GetImage("b", 0));
    ExpectSameImages(read.GetImage("b", 1), set.GetImage("b", 1));
    ExpectSameImages(read.GetImage("c", 0), set.GetImage("c", 0));
    // Six significant digits survive.
    EXPECT_EQ(read.GetFeaturesImage("b", 0), (Doubles{0.123457, 1e-5, -42.5}));
    // 1234567.89 is written with six significant digits and comes back as 1234570; the shorter
    // values are unchanged.
    EXPECT_EQ(read.GetFeaturesImage("b", 1), (Doubles{1.23457e6, 0, 1e300}));
    // 2.5e-320 lies below the smallest normal double, yet it must read back as that value and not
    // as an input error.
    EXPECT_EQ(read.GetFeaturesImage("c", 0), (Doubles{-0.0001, 123456, 2.5e-320}));
    // The second write of what was read is the first one again.
    EXPECT_EQ(TextOf(read), text);
    // An info text with blanks is written in double quotes, with a backslash before each quote
    // inside it. The script name is quoted for its blank alone.
    EXPECT_NE(text.find("QZ_CFS " + std::string(ImageTypeName(TypeParam().GetType())) +
                        " \"a set with \\\"quotes\\\"\" \"calc feat\"\n"),
              std::string::npos);
}

TYPED_TEST(SetFileTyped, ImageSetWrittenAndReadBack) {
    // Height 0 and width 7 match none of the images added below; the two numbers must come back as
    // they were given, not as sizes taken from the images.
    ClassImageSet<TypeParam> set("digits of 1", 0, 7);
    set.AddClass("zero");
    set.AddClass("one");
    set.AddClass("none");
    set.AddImage("zero", korv_test::RandomPixels<TypeParam>(4, 3, 5));
    set.AddImage("zero", korv_test::RandomPixels<TypeParam>(2, 6, 6));
    set.AddImage("one", korv_test::RandomPixels<TypeParam>(1, 9, 7));
    const std::string text = TextOf(set);
    // The reading set starts with other sizes, so 0 and 7 can only come from the stream.
    ClassImageSet<TypeParam> read("", 1, 1);
    ASSERT_EQ(ReadText(read, text), kNoError);
    EXPECT_EQ(read.GetInfo(), "digits of 1");
    EXPECT_EQ(read.GetImageHeight(), 0);
    EXPECT_EQ(read.GetImageWidth(), 7);
    EXPECT_EQ(read.GetClassTab(), set.GetClassTab());
    ASSERT_EQ(read.NrOfImages("zero"), 2);
    ASSERT_EQ(read.NrOfImages("one"), 1);
    EXPECT_EQ(read.NrOfImages("none"), 0);
    ExpectSameImages(read.GetImage("zero", 0), set.GetImage("zero", 0));
    ExpectSameImages(read.GetImage("zero", 1), set.GetImage("zero", 1));
    ExpectSameImages(read.GetImage("one", 0), set.GetImage("one", 0));
    // The range is recomputed from the images read.
    ClassImageSet<TypeParam> ranged("", 0, 0);
    for (const char* c : {"zero", "one", "none"}) ranged.AddClass(c);
    ranged.AddImage("zero", set.GetImage("zero", 0));
    ranged.AddImage("zero", set.GetImage("zero", 1));
    ranged.AddImage("one", set.GetImage("one", 0));
    // This gives a reference range from the same images. Adding alone would not do, because it
    // widens from the initial range, whose maximum can stay in place when the pixels are all
    // negative.
    ranged.SetMinMaxPixel();
    EXPECT_EQ(read.GetMinPixel(), ranged.GetMinPixel());
    EXPECT_EQ(read.GetMaxPixel(), ranged.GetMaxPixel());
    EXPECT_EQ(TextOf(read), text);
}

// Each text is valid up to one fault, so the message tells which step found it and that the steps
// before it passed.
TEST(ClassFeatureSetFile, TheReaderRunsItsStepsInOrder) {
    struct Case {
        std::string text;
        std::string error;
    };
    const std::string header = "QZ_CFS ByteImage demo calcfeat\n";
    const std::string tables = header + "2 area 0 mean 1\n2 bolt 0 nut 1\n10\n";
    // The ids of a table must run from 0 without gaps or repeats, and names must differ: mean 5
    // leaves a gap, nut 0 uses an id twice, and a second area repeats a name. The vector size
    // 99999 is refused by comparing it with what is left of the stream, before any value is read.
    const std::vector<Case> cases = {
        {"QZ_CIS ByteImage demo 1 1\n0\n", "[ClassFeatureSet::ReadFromStream] invalid start mark for cfs stream"},
        {"QZ_CFS Int16Image demo calcfeat\n", "[ClassFeatureSet::ReadFromStream] incompatible imageType: Int16Image"},
        {"QZ_CFS ByteImage ", "[ClassFeatureSet::ReadFromStream] invalid info field"},
        {header + "2 area 0 mean 5\n2 bolt 0 nut 1\n10\n", "[ClassFeatureSet::ReadFromStream] invalid featureNameTab"},
        {header + "2 area 0 mean 1\n2 bolt 0 nut 0\n10\n", "[ClassFeatureSet::ReadFromStream] invalid classTab"},
        {header + "2 area 0 area 1\n2 bolt 0 nut 1\n10\n", "[ClassFeatureSet::ReadFromStream] invalid featureNameTab"},
        {header + "2 area 0 mean 1\n2 bolt 0 nut 1\n1\n",
         "[ClassFeatureSet::ReadFromStream] selection has 1 flags, expected 2"},
        {tables + "1\nbolt 0\n1 153 \n", "[ClassFeatureSet::ReadFromStream] feature vector has 1 values, expected 2"},
        // An image count sizes nothing: the images are read while there are any.
        {tables + "99999\nbolt 0\n2 153 42.5 \n", "[Image::ReadFromStream] invalid start mark:"},
        {tables + "1\nbolt 0\n99999 1 2 3\n",
         "[ClassFeatureSet::ReadFromStream] feature vector size 99999 exceeds the file"},
        {tables + "1\nbolt 0\n2 nan 1 \n", "[operator>> vector<double>] input error, reading vector value"},
        {tables + "1\nbolt 0\n2 1 inf \n", "[operator>> vector<double>] input error, reading vector value"},
        {tables + "1\nbolt 0\n-2 1 1 \n", "[operator>> vector<double>] input error, reading size"},
        {tables + "1\nbolt 0\n2 1 1 \nQZ Int16Image 1 1 \nab\nQZ\n", "[NumImage::ReadFromStream] not compatible image type"},
    };
    for (const Case& c : cases) {
        // Every case gets a new set, so nothing read by an earlier one can hide a fault.
        ClassFeatureSet<ByteImage> set("");
        EXPECT_EQ(ReadText(set, c.text), c.error) << c.text;
    }
}

// A file cut at each of its field boundaries fails there, with what was read before kept; the
// tables join the set only together, once they fit each other.
TEST(ClassFeatureSetFile, CutAtEveryFieldBoundary) {
    struct Cut {
        std::string upTo;  // the file up to and including this text
        std::string error;
        std::string info;
        std::size_t classes;
        std::size_t images;  // of bolt
    };
    const std::string r = "[ClassFeatureSet::ReadFromStream] ";
    const std::string tab = "[operator>> ClassTab] ";
    // Each text is looked up in the demo file and the file is cut right after its first
    // occurrence, so it must be long enough to be found at the intended place. After "nut 1\n" the
    // class table has been read, but the set still has no class because the selection is missing;
    // with "10\n" both classes are there.
    const std::vector<Cut> cuts = {
        {"", r + "invalid start mark for cfs stream", "start", 0, 0},
        {"QZ_CFS", r + "invalid imageType field", "start", 0, 0},
        {"QZ_CFS ByteImage", r + "invalid info field", "", 0, 0},
        {"QZ_CFS ByteImage demo", r + "invalid scriptName field", "demo", 0, 0},
        {"calcfeat\n", tab + "read size from inputstream failed", "demo", 0, 0},
        {"calcfeat\n2", tab + "read className from inputstream failed", "demo", 0, 0},
        {"calcfeat\n2 area", tab + "read classId from inputstream failed", "demo", 0, 0},
        {"calcfeat\n2 area 0", tab + "read className from inputstream failed", "demo", 0, 0},
        {"mean 1\n", tab + "read size from inputstream failed", "demo", 0, 0},
        {"mean 1\n2 bolt 0 nut", tab + "read classId from inputstream failed", "demo", 0, 0},
        {"nut 1\n", "[operator>> vector<bool>] input error, reading size", "demo", 0, 0},
        {"nut 1\n10\n", r + "invalid size field", "demo", 2, 0},
        {"nut 1\n10\n1\n", r + "invalid className or imageIndex", "demo", 2, 0},
        {"nut 1\n10\n1\nbolt", r + "invalid className or imageIndex", "demo", 2, 0},
        {"bolt 0\n", "[operator>> vector<double>] input error, reading size", "demo", 2, 0},
        // Two values cannot follow in what is left.
        {"bolt 0\n2 ", r + "feature vector size 2 exceeds the file", "demo", 2, 0},
        {"bolt 0\n2 153 ", "[operator>> vector<double>] input error, reading vector value", "demo", 2, 0},
        {"42.5 \n", "[Image::ReadFromStream] invalid start mark:", "demo", 2, 0},
        {"42.5 \nQZ ", "[Image::ReadFromStream] unable to read imageType", "demo", 2, 0},
        {"42.5 \nQZ ByteImage ", "[Image::ReadFromStream] invalid height:0", "demo", 2, 0},
        {"42.5 \nQZ ByteImage 1 ", "[Image::ReadFromStream] invalid width:0", "demo", 2, 0},
        {"QZ ByteImage 1 2 \n", "[NumImage::ReadBinFromStream] read error, nr read = 0", "demo", 2, 0},
        {"QZ ByteImage 1 2 \n\x07", "[NumImage::ReadBinFromStream] read error, nr read = 1", "demo", 2, 0},
        {"QZ ByteImage 1 2 \n\x07\x09", "[Image::ReadFromStream] invalid end mark ", "demo", 2, 0},
        {"\x07\x09\nQZ\n", r + "invalid size field", "demo", 2, 1},
        {kDemoFile, kNoError, "demo", 2, 1},
    };
    for (const Cut& cut : cuts) {
        const std::size_t at = cut.upTo.empty() ? 0 : kDemoFile.find(cut.upTo) + cut.upTo.size();
        // For a text that is not found, the sum above wraps around to a meaningless position, so
        // this check has to come before it is used.
        ASSERT_NE(kDemoFile.find(cut.upTo), std::string::npos) << cut.upTo;
        // The info "start" tells three states apart: it stays while the header has not reached the
        // info field, becomes empty when that field cannot be read, and turns into demo once it
        // has been.
        ClassFeatureSet<ByteImage> set("start");
        EXPECT_EQ(ReadText(set, kDemoFile.substr(0, at)), cut.error) << cut.upTo;
        EXPECT_EQ(set.GetInfo(), cut.info) << cut.upTo;
        EXPECT_EQ(set.GetClassTab().size(), cut.classes) << cut.upTo;
        // Looking up bolt raises an error while the classes have not joined the set, and the range
        // table has no entry 0 before the features have.
        if (cut.classes == 2) {
            EXPECT_EQ(set.NrOfImages("bolt"), static_cast<int>(cut.images)) << cut.upTo;
            // The range table is recomputed only by a read that ends well.
            const MinMaxInput recomputed{153 * 0.95, 153 * 1.05};
            // The range of area is its only value widened by 5 percent each way: 153 gives 145.35
            // to 160.65. After a failed read the entry is still the default one.
            EXPECT_EQ(set.GetMinMaxTab().at(0), cut.error == kNoError ? recomputed : MinMaxInput{}) << cut.upTo;
        }
    }
}

TEST(ClassFeatureSetFile, LabelsAreIgnoredAndCountsBelowOneReadNoImages) {
    std::string text = kDemoFile;
    // The search text includes the following "\n2", so it finds the label in front of the vector
    // and not the entry in the class table, where " nut" follows. Both labels have six characters.
    text.replace(text.find("bolt 0\n2"), 6, "nut 77");
    // The last 0 on a line of its own is the image count of nut.
    text.replace(text.rfind("\n0\n"), 3, "\n-1\n");
    ClassFeatureSet<ByteImage> set("");
    ASSERT_EQ(ReadText(set, text), kNoError);
    // The image belongs to bolt although its label says nut 77: the class follows from the
    // position in the file.
    EXPECT_EQ(set.NrOfImages("bolt"), 1);
    EXPECT_EQ(set.NrOfImages("nut"), 0);
    // Writing builds the labels and counts anew, so the altered ones are gone.
    EXPECT_EQ(TextOf(set), kDemoFile);
}

TEST(ClassFeatureSetFile, SetsWithoutImagesClassesOrFeatures) {
    ClassFeatureSet<FloatImage> set("");
    set.AddFeature("x");
    // The lines after the header are one feature, no classes, and the selection of the one
    // feature. There are no image counts, as these come one per class.
    EXPECT_EQ(TextOf(set), "QZ_CFS FloatImage \"\" <no_script_name>\n1 x 0\n0\n1\n");  // empty info as ""
    ClassFeatureSet<FloatImage> read("old");
    ASSERT_EQ(ReadText(read, TextOf(set)), kNoError);
    EXPECT_EQ(read.GetInfo(), "");
    EXPECT_EQ(read.GetNrFeatures(), 1);
    // Without classes the highest id is -1.
    EXPECT_EQ(read.MaxClassId(), -1);

    ClassFeatureSet<FloatImage> noFeatures("none");
    noFeatures.AddClass("a");
    noFeatures.AddClass("b");
    // The empty line is the selection of a set with no features. The reader must not wait for a
    // word there, or it would take the first class's image count as the selection.
    EXPECT_EQ(TextOf(noFeatures), "QZ_CFS FloatImage none <no_script_name>\n0\n2 a 0 b 1\n\n0\n0\n");
    ClassFeatureSet<FloatImage> back("");
    ASSERT_EQ(ReadText(back, TextOf(noFeatures)), kNoError);  // no selection word to read
    EXPECT_EQ(back.GetClassTab(), noFeatures.GetClassTab());
    EXPECT_EQ(back.GetSelectTab(), Flags{});
}

TEST(ClassFeatureSetFile, ANonFiniteValueIsWrittenButRefusedAtItsVector) {
    DemoSet set;
    set.AddImage("nut", BytesImage(1, 1, "\x01"));
    // The setter takes the NaN, and the writer puts it out as nan; only the reader objects.
    set.SetFeaturesImage("nut", 0, {std::numeric_limits<double>::quiet_NaN(), 1});
    const std::string text = TextOf(set);
    EXPECT_NE(text.find("\n2 nan 1 \n"), std::string::npos);
    ClassFeatureSet<ByteImage> read("");
    EXPECT_EQ(ReadText(read, text), "[operator>> vector<double>] input error, reading vector value");
    EXPECT_EQ(read.NrOfImages("bolt"), 1);  // the class before it is read
    // The vector comes before its image in the file, so the refusal leaves nut with no image.
    EXPECT_EQ(read.NrOfImages("nut"), 0);
}

TEST(ClassFeatureSetFile, AReadKeepsEveryVectorWithItsImage) {
    // The image after the second vector cannot be read: the vector goes with it.
    DemoSet set;
    set.AddImage("bolt", BytesImage(1, 1, "\x05"));
    std::string text = TextOf(set);
    // The first image is 1 x 2, so this text matches only the second one. The cut leaves the
    // second vector complete, with its image missing.
    text.resize(text.find("QZ ByteImage 1 1"));
    ClassFeatureSet<ByteImage> read("");
    EXPECT_EQ(ReadText(read, text), "[Image::ReadFromStream] invalid start mark:");
    EXPECT_EQ(read.NrOfImages("bolt"), 1);
    // Index 1 must be invalid: a vector kept without its image would shift the vectors of images
    // added later.
    EXPECT_EQ(korv_test::ErrorOf<QZ_BPN::Error>([&] { read.GetFeaturesImage("bolt", 1); }),
              "[ClassFeatureSet<NumImageT>::GetFeaturesImage] invalid imageIndex");
}

TEST(ClassImageSetFile, TheDigitsSetByteForByte) {
    std::string pixels[3];
    ClassImageSet<ByteImage> set("digits", 16, 16);
    // zero before one is not alphabetical, which shows that the class table and the image blocks
    // are written in id order.
    set.AddClass("zero");
    set.AddClass("one");
    for (int i = 0; i < 3; ++i) {
        // Image i holds p * (i + 3) modulo 256. For i = 0 the factor 3 is odd, so each of the 256
        // byte values occurs once, among them zero, line feed and carriage return; the pixels can
        // therefore only be read by count and not up to some separator.
        for (int p = 0; p < 256; ++p) pixels[i] += static_cast<char>((p * (i + 3)) % 256);
        set.AddImage(i < 2 ? "zero" : "one", BytesImage(16, 16, pixels[i]));
    }
    // Unlike in a feature set, no vector stands between the label and the image. The header
    // carries height and width instead of a script name.
    const std::string expected = "QZ_CIS ByteImage digits 16 16\n2 zero 0 one 1\n2\nzero 0\n" +
                                 ByteImageStream(16, 16, pixels[0]) + "\nzero 1\n" + ByteImageStream(16, 16, pixels[1]) +
                                 "\n1\none 0\n" + ByteImageStream(16, 16, pixels[2]) + "\n";
    EXPECT_EQ(TextOf(set), expected);
    const std::string fileName = TempFile("digits.cis");
    set.WriteToFile(fileName);
    EXPECT_EQ(FileBytes(fileName), expected);
    ClassImageSet<ByteImage> read("", 1, 1);
    read.ReadFromFile(fileName);
    std::remove(fileName.c_str());
    EXPECT_EQ(read.GetInfo(), "digits");
    // The pixel patterns contain both 0 and 255, so the recomputed range is the full one.
    EXPECT_EQ(read.GetMinPixel(), 0);
    EXPECT_EQ(read.GetMaxPixel(), 255);
    EXPECT_TRUE(read.GetImage("one", 0) == BytesImage(16, 16, pixels[2]));
    EXPECT_EQ(korv_test::ErrorOf<QZ_BPN::Error>([&] { read.ReadFromFile(fileName); }),
              "[ClassImageSet::ReadFromFile] unable to open file " + fileName);
    EXPECT_EQ(korv_test::ErrorOf<QZ_BPN::Error>([&] { read.WriteToFile("/nonexistent folder/x.cis"); }),
              "[ClassImageSet::WriteToFile] unable to open file /nonexistent folder/x.cis");
}

TEST(ClassImageSetFile, CutAtEveryFieldBoundary) {
    ClassImageSet<ByteImage> source("two words", 1, 2);
    source.AddClass("dark");
    source.AddClass("light");
    source.AddImage("dark", BytesImage(1, 2, "\x03\x04"));
    // \xf0 and \xf1 are 240 and 241; the second is the maximum expected after a complete read.
    source.AddImage("light", BytesImage(1, 2, "\xf0\xf1"));
    const std::string file = TextOf(source);
    // The cuts below are searched for in this text, so a difference here would make their results
    // meaningless and ends the test.
    ASSERT_EQ(file, "QZ_CIS ByteImage \"two words\" 1 2\n2 dark 0 light 1\n1\ndark 0\n" + ByteImageStream(1, 2, "\x03\x04") +
                        "\n1\nlight 0\n" + ByteImageStream(1, 2, "\xf0\xf1") + "\n");
    struct Cut {
        std::string upTo;
        std::string error;
        std::string info;
        int height;
        std::size_t classes;
        int images;  // of both classes
    };
    const std::string r = "[ClassImageSet::ReadFromStream] ";
    const std::string tab = "[operator>> ClassTab] ";
    // A missing height or width raises no error of its own: reading goes on to the class table,
    // which reports that its size is missing. The height changes as soon as it has been read, so a
    // cut after "1" shows 1 while the width is still absent.
    const std::vector<Cut> cuts = {
        {"", r + "invalid start mark for cis stream", "old", 5, 0, 0},
        {"QZ_CIS", r + "invalid imageType field", "old", 5, 0, 0},
        {"QZ_CIS ByteImage", r + "invalid info field", "", 5, 0, 0},
        {"words\"", tab + "read size from inputstream failed", "two words", 5, 0, 0},
        {"words\" 1", tab + "read size from inputstream failed", "two words", 1, 0, 0},
        {"words\" 1 2\n", tab + "read size from inputstream failed", "two words", 1, 0, 0},
        {"2 dark", tab + "read classId from inputstream failed", "two words", 1, 0, 0},
        {"light 1\n", r + "invalid size field", "two words", 1, 2, 0},
        {"light 1\n1\n", r + "invalid className or imageIndex", "two words", 1, 2, 0},
        {"dark 0\n", "[Image::ReadFromStream] invalid start mark:", "two words", 1, 2, 0},
        {"\x03", "[NumImage::ReadBinFromStream] read error, nr read = 1", "two words", 1, 2, 0},
        {"\x03\x04\nQZ\n", r + "invalid size field", "two words", 1, 2, 1},
        {"light 0\n", "[Image::ReadFromStream] invalid start mark:", "two words", 1, 2, 1},
        {file, kNoError, "two words", 1, 2, 2},
    };
    for (const Cut& cut : cuts) {
        const std::size_t at = cut.upTo.empty() ? 0 : file.find(cut.upTo) + cut.upTo.size();
        ASSERT_NE(file.find(cut.upTo), std::string::npos) << cut.upTo;
        // Info and sizes start with values that differ from those in the file, so each check shows
        // whether the reader had reached that field.
        ClassImageSet<ByteImage> set("old", 5, 5);
        EXPECT_EQ(ReadText(set, file.substr(0, at)), cut.error) << cut.upTo;
        EXPECT_EQ(set.GetInfo(), cut.info) << cut.upTo;
        EXPECT_EQ(set.GetImageHeight(), cut.height) << cut.upTo;
        EXPECT_EQ(set.GetClassTab().size(), cut.classes) << cut.upTo;
        EXPECT_EQ(set.TotalNrOfImages(), cut.images) << cut.upTo;
        // The range is recomputed only by a read that ends well.
        EXPECT_EQ(set.GetMaxPixel(), cut.error == kNoError ? 241 : std::numeric_limits<double>::min()) << cut.upTo;
    }
}

TEST(ClassImageSetFile, WhatTheReaderAcceptsAndRefuses) {
    const std::string image = ByteImageStream(1, 1, "\x09");
    struct Case {
        std::string text;
        std::string error;
    };
    // The order of the cases matters, as cases[2] and cases[7] are used again below. In "2 a 1 b
    // 1" id 1 occurs twice and 0 is missing. The count 99999 fails only after the one image
    // present has been read, at the label that should follow.
    const std::vector<Case> cases = {
        {kDemoFile, "[ClassImageSet::ReadFromStream] invalid start mark for cis stream"},
        {"QZ_CIS FloatImage x 1 1\n0\n", "[ClassImageSet::ReadFromStream] incompatible imageType: FloatImage"},
        {"QZ_CIS ByteImage x -1 1\n0\n", "[ClassImageSet::ReadFromStream] height and width should be >= 0"},
        {"QZ_CIS ByteImage x 1 -1\n0\n", "[ClassImageSet::ReadFromStream] height and width should be >= 0"},
        {"QZ_CIS ByteImage x 0 0\n0\n", kNoError},
        {"QZ_CIS ByteImage x 1 1\n2 a 1 b 1\n", "[ClassImageSet::ReadFromStream] invalid classTab"},
        {"QZ_CIS ByteImage x 1 1\n1 a 0\n99999\na 0\n" + image + "\n",
         "[ClassImageSet::ReadFromStream] invalid className or imageIndex"},
        // Labels name anything, counts below one read no image, sizes are not compared.
        {"QZ_CIS ByteImage x 4 4\n2 a 0 b 1\n1\nb 9\n" + image + "\n-3\n", kNoError},
        {"QZ_CIS ByteImage x 1 1\n1 a 0\n1\na 0\nQZ Int8Image 1 1 \n\x01\nQZ\n",
         "[NumImage::ReadFromStream] not compatible image type"},
    };
    for (const Case& c : cases) {
        ClassImageSet<ByteImage> set("", 0, 0);
        EXPECT_EQ(ReadText(set, c.text), c.error) << c.text;
    }
    ClassImageSet<ByteImage> set("", 0, 0);
    ASSERT_EQ(ReadText(set, cases[7].text), kNoError);
    // The label says b 9, but the first block belongs to the class with id 0, so the image goes to
    // a.
    EXPECT_EQ(set.NrOfImages("a"), 1);
    EXPECT_EQ(set.NrOfImages("b"), 0);
    EXPECT_EQ(set.GetMinPixel(), 9);
    ClassImageSet<ByteImage> negative("", 0, 0);
    // The error text was compared in the loop above; here only the state left behind counts.
    ReadText(negative, cases[2].text);
    EXPECT_EQ(negative.GetInfo(), "x");
    // Info, height and width are stored before the sizes are checked, so the refused height of -1
    // remains in the set.
    EXPECT_EQ(negative.GetImageHeight(), -1);
    EXPECT_EQ(negative.GetImageWidth(), 1);
}

TEST(ClassImageSetFile, ASetWithoutClassesOrImages) {
    ClassImageSet<RGB888Image> set("", 3, 4);
    // Without classes the file ends after the class count, as image counts are written per class.
    EXPECT_EQ(TextOf(set), "QZ_CIS RGB888Image \"\" 3 4\n0\n");
    set.AddClass("empty");
    EXPECT_EQ(TextOf(set), "QZ_CIS RGB888Image \"\" 3 4\n1 empty 0\n0\n");
    ClassImageSet<RGB888Image> read("x", 0, 0);
    ASSERT_EQ(ReadText(read, TextOf(set)), kNoError);
    // The old info "x" is replaced by the empty one, which the quotes make readable as a field.
    EXPECT_EQ(read.GetInfo(), "");
    EXPECT_EQ(read.NrOfImages("empty"), 0);
    // A good read without any image ends with the range of a new set: the largest double as
    // minimum and the smallest normal one as maximum.
    EXPECT_EQ(read.GetMinPixel(), std::numeric_limits<double>::max());
    EXPECT_EQ(read.GetMaxPixel(), std::numeric_limits<double>::min());
}
