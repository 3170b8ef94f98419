/*
 * Checks how the default display table of an image is chosen, with the scoped DisplayLUT
 * enumerators. Integer images that hold both 0 and 1 and nothing else are Binary, colour images
 * stay at Default, and the others take the entry stored under their type name. That entry can be
 * replaced at run time and stays replaced, so tests that do so declare a guard before the change.
 * One test spreads the deciding pixel over a long image, so that a scan that stops early or skips
 * the tail is noticed.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/display_lut.h"
#include "core/image_classes.h"
#include "core/image_type_factory.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Row;

namespace {
// Restores a type's default when a test has changed it.
struct DefaultRestorer {
    std::string type;
    // Filled in by the test with the initial entry for the type; a wrong value here would leak
    // into the tests that run later in the same process.
    DisplayLUT lut;
    // Runs on each way out of the test, including a failed assertion that returns early.
    ~DefaultRestorer() { SetDefaultLUTForImage(type, lut); }
};

DisplayLUT DefaultOfNew(const std::string& type) {
    // The factory hands over a raw pointer, and the unique_ptr frees it after the lookup. Zero
    // pixels keep integer types from counting as Binary, so their stored entry is returned.
    std::unique_ptr<Image> img(CreateNewImage(type, 2, 3));  // all pixels 0
    return DefaultLUTForImage(*img);
}
}  // namespace

// Relies on no earlier test having left a changed entry behind, which is what the guards in the
// tests below ensure.
TEST(DefaultLUTForImage, InitialTablePerType) {
    const struct {
        const char* type;
        DisplayLUT lut;
    } cases[] = {
        {"ByteImage", DisplayLUT::Stretch},         {"Int8Image", DisplayLUT::Stretch},          {"Int16Image", DisplayLUT::Stretch},
        {"Int32Image", DisplayLUT::Stretch},        {"FloatImage", DisplayLUT::FloatLog},        {"DoubleImage", DisplayLUT::FloatLog},
        {"ComplexFloatImage", DisplayLUT::FloatLog}, {"ComplexDoubleImage", DisplayLUT::FloatLog}, {"RGB888Image", DisplayLUT::Default},
        {"RGB161616Image", DisplayLUT::Default},    {"HSV888Image", DisplayLUT::Default},        {"HSV161616Image", DisplayLUT::Default},
        {"YUV888Image", DisplayLUT::Default},       {"YUV161616Image", DisplayLUT::Default},
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultOfNew(c.type), c.lut) << c.type;
}

TEST(DefaultLUTForImage, IntegerImagesOfZeroAndOneAreBinary) {
    EXPECT_EQ(DefaultLUTForImage(Row<ByteImage>({0, 1, 1})), DisplayLUT::Binary);
    EXPECT_EQ(DefaultLUTForImage(Row<Int8Image>({1, 0})), DisplayLUT::Binary);
    EXPECT_EQ(DefaultLUTForImage(Row<Int16Image>({0, 1})), DisplayLUT::Binary);
    EXPECT_EQ(DefaultLUTForImage(Row<Int32Image>({0, 1})), DisplayLUT::Binary);
    EXPECT_EQ(DefaultLUTForImage(Row<ByteImage>({0, 0})), DisplayLUT::Stretch);
    EXPECT_EQ(DefaultLUTForImage(Row<ByteImage>({1, 1})), DisplayLUT::Stretch);
    // Having 0 and 1 is not enough; the extra -1 makes this an ordinary integer image.
    EXPECT_EQ(DefaultLUTForImage(Row<Int16Image>({-1, 0, 1})), DisplayLUT::Stretch);
    EXPECT_EQ(DefaultLUTForImage(Row<DoubleImage>({0.0, 1.0})), DisplayLUT::FloatLog);  // real images never Binary
}

TEST(DefaultLUTForImage, BinaryDependsOnEveryPixelOfLargeImages) {
    // Images over several scan blocks: the deciding value sits far from the first pixel.
    struct Case {
        const char* what;
        std::int64_t zeros;     // leading zeros, then ones to the end
        // Written after the zeros and ones, so it replaces whatever stood at that index.
        std::int64_t otherAt;   // where one value other than 0 and 1 goes, -1 for none
        short other;
        DisplayLUT expected;
    };
    // 12305 pixels: three blocks of 4096 and a tail of 17 that starts at index 12288. A length
    // without a remainder would leave the tail handling untested.
    const std::int64_t n = 3 * 4096 + 17;
    // The cases put the deciding value where a partial scan would miss it. With n - 1 zeros, the
    // single 1 sits at index 12304, the last pixel. The value 257 is 0x0101, so a comparison that
    // looked at the low byte alone would take it for 1 and wrongly answer Binary.
    const Case cases[] = {
        {"zeros in the first block, ones after", 100, -1, 0, DisplayLUT::Binary},
        {"one only in the tail", n - 1, -1, 0, DisplayLUT::Binary},
        {"all ones", 0, -1, 0, DisplayLUT::Stretch},
        {"all zeros", n, -1, 0, DisplayLUT::Stretch},
        {"2 in the last pixel", 100, n - 1, 2, DisplayLUT::Stretch},
        {"-1 in the third block", 100, 2 * 4096 + 5, -1, DisplayLUT::Stretch},
        {"257 (low byte 1) in the tail", 100, n - 3, 257, DisplayLUT::Stretch},
    };
    for (const Case& c : cases) {
        Int16Image img(1, static_cast<std::int32_t>(n));
        short* p = img.GetFirstPixelPtr();
        // A zero count of 0 gives all ones and a count of n gives all zeros, the two constant
        // images that must not be Binary.
        for (std::int64_t i = 0; i < n; ++i) p[i] = i < c.zeros ? 0 : 1;
        if (c.otherAt >= 0) p[c.otherAt] = c.other;
        EXPECT_EQ(DefaultLUTForImage(img), c.expected) << c.what;
    }
}

TEST(DefaultLUTForImage, UninitialisedImage) {
    DoubleImage empty;
    EXPECT_EQ(ErrorOf([&] { DefaultLUTForImage(empty); }), "[DefaultLUTForImage] image is not initialised");
}

TEST(SetDefaultLUTForImage, ChangesTheDefaultOfNewImages) {
    DefaultRestorer restore{"FloatImage", DisplayLUT::FloatLog};
    SetDefaultLUTForImage("FloatImage", DisplayLUT::FloatLinear);
    EXPECT_EQ(DefaultOfNew("FloatImage"), DisplayLUT::FloatLinear);
    // DoubleImage starts with the same entry as FloatImage, so a change shared between the real
    // types would show here.
    EXPECT_EQ(DefaultOfNew("DoubleImage"), DisplayLUT::FloatLog);
}

TEST(SetDefaultLUTForImage, BinaryTestComesFirst) {
    DefaultRestorer restore{"Int16Image", DisplayLUT::Stretch};
    SetDefaultLUTForImage("Int16Image", DisplayLUT::Labelled);
    // Labelled appears because 7 breaks the two-value rule; the image of 0 and 1 ignores the
    // stored entry.
    EXPECT_EQ(DefaultLUTForImage(Row<Int16Image>({0, 7})), DisplayLUT::Labelled);
    EXPECT_EQ(DefaultLUTForImage(Row<Int16Image>({0, 1})), DisplayLUT::Binary);
}

TEST(SetDefaultLUTForImage, ColourEntryIsStoredButNotUsed) {
    DefaultRestorer restore{"RGB888Image", DisplayLUT::Default};
    SetDefaultLUTForImage("RGB888Image", DisplayLUT::Stretch);
    // Setting the colour entry raises no error, yet the lookup still answers Default. The guard is
    // needed all the same, because the entry itself was changed.
    EXPECT_EQ(DefaultOfNew("RGB888Image"), DisplayLUT::Default);
}

TEST(SetDefaultLUTForImage, NamesMustMatchExactly) {
    // Case, a missing suffix and a trailing blank each make a name unknown, and the message
    // repeats the name exactly as given.
    for (const char* name : {"byteimage", "Byte", "", "ByteImage "})
        EXPECT_EQ(ErrorOf([&] { SetDefaultLUTForImage(name, DisplayLUT::Clip); }),
                  std::string("[SetDefaultLUTForImage] unknown image type: ") + name);
    // Confirms that the refused calls stored nothing: the entry is still Stretch, not Clip.
    EXPECT_EQ(DefaultOfNew("ByteImage"), DisplayLUT::Stretch);
}
