// The one dispatch over the fourteen image classes, and every all-type command reaching each.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "core/image_dispatch.h"
#include "core/image_type_names.h"
#include "tests/commands/all_types/all_type_test_support.h"

namespace {

using namespace QZ_Korvcore_V3;
using all_type_test::Answer;

// A value text of each class and how it reads back.
template <class Img> struct Sample;
// The value wraps to 8 bits: 300 - 256 = 44. Input and output differ on purpose, so a command
// working in a wider type would be noticed.
template <> struct Sample<ByteImage> { static constexpr const char* in = "300"; static constexpr const char* out = "44"; };
// The same wrap in a signed byte: 200 - 256 = -56.
template <> struct Sample<Int8Image> { static constexpr const char* in = "200"; static constexpr const char* out = "-56"; };
template <> struct Sample<Int16Image> { static constexpr const char* in = "-7"; static constexpr const char* out = "-7"; };
// One above the smallest 32-bit value, which neither a 16-bit pixel nor a float could hold
// exactly.
template <> struct Sample<Int32Image> {
    static constexpr const char* in = "-2147483647";
    static constexpr const char* out = "-2147483647";
};
// A binary fraction, stored exactly, so the text comes back unchanged and adding and subtracting
// it gives an exact zero.
template <> struct Sample<FloatImage> { static constexpr const char* in = "0.5"; static constexpr const char* out = "0.5"; };
template <> struct Sample<DoubleImage> { static constexpr const char* in = "-2.25"; static constexpr const char* out = "-2.25"; };
template <> struct Sample<ComplexFloatImage> {
    static constexpr const char* in = "(1.5,-2)";
    static constexpr const char* out = "(1.5,-2)";
};
// A plain number is taken as the real part with an imaginary part of 0, and is written back as a
// pair.
template <> struct Sample<ComplexDoubleImage> { static constexpr const char* in = "3"; static constexpr const char* out = "(3,0)"; };
template <> struct Sample<RGB888Image> { static constexpr const char* in = "(1,2,3)"; static constexpr const char* out = "(1,2,3)"; };
// The channels wrap one by one: 300 becomes 44 while 4 and 5 stay.
template <> struct Sample<HSV888Image> { static constexpr const char* in = "(4,5,300)"; static constexpr const char* out = "(4,5,44)"; };
// A single number for a colour pixel fills all three channels.
template <> struct Sample<YUV888Image> { static constexpr const char* in = "9"; static constexpr const char* out = "(9,9,9)"; };
// 65536 wraps to 0 in 16 bits, and -1 comes back as -1, so these channels are signed.
template <> struct Sample<RGB161616Image> {
    static constexpr const char* in = "(-1,2,65536)";
    static constexpr const char* out = "(-1,2,0)";
};
template <> struct Sample<HSV161616Image> { static constexpr const char* in = "(1,-2,3)"; static constexpr const char* out = "(1,-2,3)"; };
template <> struct Sample<YUV161616Image> { static constexpr const char* in = "1000"; static constexpr const char* out = "(1000,1000,1000)"; };

template <class Img>
class AllTypeDispatchTest : public testing::Test {};
using Classes = testing::Types<ByteImage, Int16Image, Int32Image, RGB888Image, HSV888Image, FloatImage, DoubleImage,
                               RGB161616Image, HSV161616Image, YUV888Image, YUV161616Image, ComplexFloatImage,
                               ComplexDoubleImage, Int8Image>;
// Runs each typed test below once for each of the fourteen classes. A class added to the list also
// needs a Sample specialisation.
TYPED_TEST_SUITE(AllTypeDispatchTest, Classes);

// Some other class than Img, for a list that lacks Img.
template <class Img>
using OtherClass = std::conditional_t<std::is_same_v<Img, ByteImage>, Int8Image, ByteImage>;

TYPED_TEST(AllTypeDispatchTest, FindsTheImagesOwnClass) {
    TypeParam image(2, 3);
    Image& base = image;
    // The image is passed as its base class, so the class has to be found at run time. The generic
    // lambda then checks the static type it was called with and that it received the same object,
    // not a copy.
    const bool exact = DispatchImage(AllTypeCmdImages{}, base, "Op", [&](auto& typed) {
        return std::is_same_v<std::decay_t<decltype(typed)>, TypeParam> && static_cast<Image*>(&typed) == &base;
    });
    EXPECT_TRUE(exact);
}

TYPED_TEST(AllTypeDispatchTest, AnImageOutsideTheListIsUnsupported) {
    TypeParam image(1, 1);
    Image& base = image;
    const std::string name(ImageTypeName(image.GetType()));
    try {
        // The list holds one other class, so no entry fits. The operation name given here becomes
        // the bracketed part of the error.
        DispatchImage(ImageList<OtherClass<TypeParam>>{}, base, "Zoom", [](auto&) {});
        FAIL() << "no error";
    } catch (const QZ_Korvcore_V3::Error& e) {
        EXPECT_EQ(std::string(e.what()), "[Zoom] does not support image type " + name);
    }
    const Image* seen = nullptr;
    // This form raises no error: the second function gets the unmatched image and its result is
    // returned, so 2 shows that the typed one was not called.
    const int result = DispatchImageOr(
        ImageList<OtherClass<TypeParam>>{}, base, [](auto&) { return 1; },
        [&](const Image& unsupported) {
            seen = &unsupported;
            return 2;
        });
    EXPECT_EQ(result, 2);
    EXPECT_EQ(seen, &image);
}

// Every command of the set reaches the class and works in its pixel type.
TYPED_TEST(AllTypeDispatchTest, EveryCommandWorksOnTheClass) {
    // The steps below form one sequence on two 2 by 3 images, and most of them rely on the pixels
    // left by the step before.
    auto ws = all_type_test::MakeWorkspace();
    ws->InsertImage("a", std::make_unique<TypeParam>(2, 3), DisplayLUT::Default, "", true);
    ws->InsertImage("b", std::make_unique<TypeParam>(2, 3), DisplayLUT::Default, "", true);
    const std::string in = Sample<TypeParam>::in;
    const std::string out = Sample<TypeParam>::out;

    EXPECT_EQ(Answer(*ws, "isequal a b"), "true");
    // Coordinates are x, then y, so 2 1 is the last of the six pixels. That matters for the text
    // check further down.
    EXPECT_EQ(Answer(*ws, "setpixel a 2 1 " + in), "");
    EXPECT_EQ(Answer(*ws, "getpixel a 2 1"), out);
    // The searched value is converted like the stored one: in a ByteImage, 300 finds the pixel
    // holding 44.
    EXPECT_EQ(Answer(*ws, "countpixel a " + in), "1");
    EXPECT_EQ(Answer(*ws, "isequal a b"), "false");
    EXPECT_EQ(Answer(*ws, "testequal a b"), "[TestEqual] images are not equal");

    const std::string text = Answer(*ws, "pixelstostr a");
    // Each pixel text ends with a blank, so the last pixel takes the final out.size() + 1
    // characters, for example "44 " for ByteImage.
    EXPECT_EQ(text.substr(text.size() - out.size() - 1), out + " ");
    std::string oneLine = text;
    // Line ends become blanks so that the pixel text fits into a one-line request.
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    EXPECT_EQ(Answer(*ws, "strtopixels b " + oneLine), "");
    EXPECT_EQ(Answer(*ws, "testequal a b"), "");
    EXPECT_EQ(Answer(*ws, "dump a"), text + "\n");
    EXPECT_EQ(Answer(*ws, "load b " + in + " " + in), "");
    // The load set the first two pixels, and the last one still holds the value copied from a,
    // which makes three.
    EXPECT_EQ(Answer(*ws, "countpixel b " + in), "3");

    // The zeroed b is the reference for subtracting a from itself three lines on.
    EXPECT_EQ(Answer(*ws, "settozeros b"), "");
    EXPECT_EQ(Answer(*ws, "setallpixels a " + in), "");
    EXPECT_EQ(Answer(*ws, "countpixel a " + in), "6");
    EXPECT_EQ(Answer(*ws, "subtract a a"), "");
    EXPECT_EQ(Answer(*ws, "isequal a b"), "true");
    EXPECT_EQ(Answer(*ws, "addpixel a " + in), "");
    EXPECT_EQ(Answer(*ws, "getpixel a 0 0"), out);
    // b is all zeros here, so the sum must equal a.
    EXPECT_EQ(Answer(*ws, "add b a"), "");
    EXPECT_EQ(Answer(*ws, "isequal b a"), "true");
    // Factor and divisor 1 are valid in every pixel type, complex and colour included.
    EXPECT_EQ(Answer(*ws, "multiplypixel a 1"), "");
    EXPECT_EQ(Answer(*ws, "dividepixel a 1"), "");
    EXPECT_EQ(Answer(*ws, "multiply a b"), "");
    // b equalled a sample-filled image since the addition, so this makes it all zeros again, which
    // the division by b needs to fail.
    EXPECT_EQ(Answer(*ws, "subtractpixel b " + in), "");
    EXPECT_EQ(Answer(*ws, "divide a b"), "[NumImage::operator /=] divide by zero error");
    EXPECT_EQ(Answer(*ws, "dividepixel a 0"), "[NumImage::operator /=] divide by zero error");

    ws->InsertImage("other", std::make_unique<OtherClass<TypeParam>>(2, 3), DisplayLUT::Default, "", true);
    // Differing image classes are an error even for isequal, which does not answer "false" here.
    EXPECT_EQ(Answer(*ws, "add a other"), "[Add] imageType of src incompatible with dest");
    EXPECT_EQ(Answer(*ws, "isequal a other"), "[IsEqual] imageType of src incompatible with dest");
}

// An image of none of the fourteen classes: the type-name lookup of the unsupported answer
// reports its own error, for the replying and the raising handlers alike.
TEST(AllTypeDispatch, AnImageOfNoneOfTheClassesAnswersWithTheTypeLookupError) {
    auto ws = all_type_test::MakeWorkspace();
    // It has byte pixels, but a plain NumImage<unsigned char> matches no class in the command
    // list.
    ws->InsertImage("x", std::make_unique<NumImage<unsigned char>>(1, 1), DisplayLUT::Clip, "", true);
    for (const char* request : {"getpixel x 0 0", "load x 1", "dump x", "add x x", "isequal x x", "settozeros x"})
        EXPECT_EQ(Answer(*ws, request), "[GetImageType] unknown image type") << request;
}

TEST(AllTypeDispatch, TheCommandOrderTriesInt8Last) {
    std::vector<std::string_view> names;
    // The lambda takes the list only to deduce its classes. The comma fold runs from left to
    // right, so names come out in the order in which the dispatch lists them.
    [&]<class... Images>(ImageList<Images...>) {
        (names.push_back(ImageTypeName(kImageTypeOfClass<Images>)), ...);
    }(AllTypeCmdImages{});
    // Compared element by element, so adding, dropping or moving a class in AllTypeCmdImages needs
    // a change here too.
    const std::vector<std::string_view> expected{
        "ByteImage",      "Int16Image",     "Int32Image", "RGB888Image",    "HSV888Image",
        "FloatImage",     "DoubleImage",    "RGB161616Image", "HSV161616Image", "YUV888Image",
        "YUV161616Image", "ComplexFloatImage", "ComplexDoubleImage", "Int8Image"};
    EXPECT_EQ(names, expected);
}

}  // namespace
