/*
 * Checks which display table an image gets by default: a stored entry per type name, overruled by
 * a two-value test for integer images and by a fixed answer for colour images. The stored entries
 * outlive a single test, so each test that changes one sets up a guard object first, which writes
 * the initial entry back at the end of the scope. Probing goes through a new all-zero image, whose
 * result shows the stored entry for non-colour types.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/display/display_lut.h"
#include "core/image_type_factory.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Row;

namespace {
// Restores a type's default when a test has changed it.
struct DefaultRestorer {
    std::string type;
    // The test supplies this value; it is not read from the table. It has to match the type's
    // entry in InitialTablePerType, or later tests see a wrong default.
    DisplayLUT lut;
    // Being a destructor, this also runs when an assertion or an exception ends the test early.
    ~DefaultRestorer() { SetDefaultLUTForImage(type, lut); }
};

DisplayLUT DefaultOfNew(const std::string& type) {
    // With every pixel 0 the image contains no 1, so the binary rule cannot hide the stored entry.
    std::unique_ptr<Image> img(CreateNewImage(type, 2, 3));  // all pixels 0
    return DefaultLUTForImage(*img);
}
}  // namespace

TEST(DefaultLUTForImage, InitialTablePerType) {
    const struct {
        const char* type;
        DisplayLUT lut;
    } cases[] = {
        {"ByteImage", Stretch},         {"Int8Image", Stretch},          {"Int16Image", Stretch},
        {"Int32Image", Stretch},        {"FloatImage", FloatLog},        {"DoubleImage", FloatLog},
        {"ComplexFloatImage", FloatLog}, {"ComplexDoubleImage", FloatLog}, {"RGB888Image", Default},
        {"RGB161616Image", Default},    {"HSV888Image", Default},        {"HSV161616Image", Default},
        {"YUV888Image", Default},       {"YUV161616Image", Default},
    };
    for (const auto& c : cases) EXPECT_EQ(DefaultOfNew(c.type), c.lut) << c.type;
}

// Binary needs both values, 0 and 1, and no other: a constant image or one that also holds -1
// falls back to the type's entry.
TEST(DefaultLUTForImage, IntegerImagesOfZeroAndOneAreBinary) {
    EXPECT_EQ(DefaultLUTForImage(Row<ByteImage>({0, 1, 1})), Binary);
    EXPECT_EQ(DefaultLUTForImage(Row<Int8Image>({1, 0})), Binary);
    EXPECT_EQ(DefaultLUTForImage(Row<Int16Image>({0, 1})), Binary);
    EXPECT_EQ(DefaultLUTForImage(Row<Int32Image>({0, 1})), Binary);
    EXPECT_EQ(DefaultLUTForImage(Row<ByteImage>({0, 0})), Stretch);
    EXPECT_EQ(DefaultLUTForImage(Row<ByteImage>({1, 1})), Stretch);
    EXPECT_EQ(DefaultLUTForImage(Row<Int16Image>({-1, 0, 1})), Stretch);
    EXPECT_EQ(DefaultLUTForImage(Row<DoubleImage>({0.0, 1.0})), FloatLog);  // real images never Binary
}

TEST(DefaultLUTForImage, UninitialisedImage) {
    DoubleImage empty;
    EXPECT_EQ(ErrorOf([&] { DefaultLUTForImage(empty); }), "[DefaultLUTForImage] image is not initialised");
}

TEST(SetDefaultLUTForImage, ChangesTheDefaultOfNewImages) {
    DefaultRestorer restore{"FloatImage", FloatLog};
    SetDefaultLUTForImage("FloatImage", FloatLinear);
    EXPECT_EQ(DefaultOfNew("FloatImage"), FloatLinear);
    // A neighbouring type with the same initial entry shows that the change touches just the named
    // type.
    EXPECT_EQ(DefaultOfNew("DoubleImage"), FloatLog);
}

TEST(SetDefaultLUTForImage, BinaryTestComesFirst) {
    DefaultRestorer restore{"Int16Image", Stretch};
    SetDefaultLUTForImage("Int16Image", Labelled);
    // The 7 rules out Binary, so the stored entry shows; the next row has only 0 and 1 and
    // overrides it.
    EXPECT_EQ(DefaultLUTForImage(Row<Int16Image>({0, 7})), Labelled);
    EXPECT_EQ(DefaultLUTForImage(Row<Int16Image>({0, 1})), Binary);
}

TEST(SetDefaultLUTForImage, ColourEntryIsStoredButNotUsed) {
    DefaultRestorer restore{"RGB888Image", Default};
    SetDefaultLUTForImage("RGB888Image", Stretch);
    EXPECT_EQ(DefaultOfNew("RGB888Image"), Default);
}

TEST(SetDefaultLUTForImage, NamesMustMatchExactly) {
    for (const char* name : {"byteimage", "Byte", "", "ByteImage "})
        EXPECT_EQ(ErrorOf([&] { SetDefaultLUTForImage(name, Clip); }),
                  std::string("[SetDefaultLUTForImage] unknown image type: ") + name);
    // If a near match such as "byteimage" had been accepted, Clip would show up here. No guard is
    // needed as long as each of these calls is refused.
    EXPECT_EQ(DefaultOfNew("ByteImage"), Stretch);
}
