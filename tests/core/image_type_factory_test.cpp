/*
 * Checks that image classes, their type names and their objects agree, through both CreateNewImage
 * and the creator object. The typed case runs for each class in AllImageClasses, while the plain
 * cases feed in empty images, near-miss names and classes outside that set, then compare the exact
 * error text ErrorOf returns. The last case repeats failures inside an OpenMP region, where a call
 * stores its error and returns a substitute value until RethrowDeferred raises the error and
 * clears it.
 */
#include "core/image_type_factory.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/image_creator.h"
#include "core/image_dispatch.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;

namespace {

template <class Img>
class ImageTypeFactoryTest : public ::testing::Test {};
using korv_test::AllImageClasses;
TYPED_TEST_SUITE(ImageTypeFactoryTest, AllImageClasses);


// A class the fourteen do not include, and one derived from a ByteImage.
class OddImage : public NumImage<float> {
public:
    using NumImage<float>::NumImage;
};
class DerivedByteImage : public ByteImage {
public:
    using ByteImage::ByteImage;
};

}  // namespace

TYPED_TEST(ImageTypeFactoryTest, NamesClassesAndObjectsAgree) {
    const std::string name(ImageTypeName(kImageTypeOfClass<TypeParam>));
    std::unique_ptr<Image> image(CreateNewImage(name, 3, 5));
    ASSERT_NE(image, nullptr);
    // typeid on the dereferenced pointer gives the class of the object itself, so a base class or
    // a sibling made under this name would fail here.
    EXPECT_EQ(typeid(*image), typeid(TypeParam));
    EXPECT_EQ(image->GetHeight(), 3);
    EXPECT_EQ(image->GetWidth(), 5);
    EXPECT_TRUE(image->IsInitialised());
    EXPECT_EQ(GetImageType(*image), name);
    EXPECT_EQ(ConvImageType(typeid(TypeParam).name()), name);
    // A directly constructed 1 x 1 image is the reference: creation by name must leave the same
    // network order setting as the constructor does.
    EXPECT_EQ(image->GetNetworkOrder(), TypeParam(1, 1).GetNetworkOrder());

    std::unique_ptr<Image> created(CurrentImageCreator()->Create(name, 2, 4));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(typeid(*created), typeid(TypeParam));
    EXPECT_TRUE(created->SameHeightWidth(2, 4));
}

TEST(ImageTypeFactory, EmptyImagesHaveNoTypeName) {
    std::unique_ptr<Image> image(CreateNewImage("FloatImage", 0, 0));
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->IsInitialised());
    EXPECT_EQ(typeid(*image), typeid(FloatImage));
    EXPECT_EQ(ErrorOf([&] { GetImageType(*image); }), "[GetImageType] image is not initialised");
}

TEST(ImageTypeFactory, OnlyTheExactNamesAreTypeNames) {
    for (const std::string name : {"byteimage", "ByteImage ", " ByteImage", "ComplexImage", "NumImage", "Image", ""}) {
        // The delete frees the image should a wrong name be accepted; on the expected path the
        // exception leaves before it runs.
        EXPECT_EQ(ErrorOf([&] { delete CreateNewImage(name, 1, 1); }), "[CreateNewImage] invalid imageType " + name);
        EXPECT_EQ(ErrorOf([&] { delete CurrentImageCreator()->Create(name, 1, 1); }),
                  "[CreateNewImage] invalid imageType " + name);
    }
}

TEST(ImageTypeFactory, RunTimeNamesOfOtherClassesAreUnknown) {
    const std::string unknown = "[ConvImageType] unknown image type";
    for (const char* runTimeName : {typeid(Image).name(), typeid(NumImage<unsigned char>).name(),
                                    typeid(OrdImage<int>).name(), typeid(std::string).name(),
                                    typeid(DerivedByteImage).name(), "ByteImage", ""})
        EXPECT_EQ(ErrorOf([&] { ConvImageType(runTimeName); }), unknown) << runTimeName;
    // IntImage<char> is the one template instance in this case whose run-time name is known.
    EXPECT_EQ(ConvImageType(typeid(IntImage<char>).name()), "Int8Image");
}

TEST(ImageTypeFactory, ObjectsAreNamedByTheClassTheyDeriveFrom) {
    DerivedByteImage derived(2, 2);
    // An object of a derived class takes its base's name, although ConvImageType refuses the
    // run-time name of that same class. The object lookup therefore cannot be a plain comparison
    // of typeid names.
    EXPECT_EQ(GetImageType(derived), "ByteImage");
    OddImage odd(2, 2);
    EXPECT_EQ(ErrorOf([&] { GetImageType(odd); }), "[GetImageType] unknown image type");
    NumImage<short> storage(1, 1);
    EXPECT_EQ(ErrorOf([&] { GetImageType(storage); }), "[GetImageType] unknown image type");
}

TEST(ImageTypeFactory, CreatorIsOneInstanceForTheRun) {
    ASSERT_NE(CurrentImageCreator(), nullptr);
    EXPECT_EQ(CurrentImageCreator(), CurrentImageCreator());
    std::unique_ptr<Image> empty(CurrentImageCreator()->Create("Int16Image", -1, 7));
    EXPECT_FALSE(empty->IsInitialised());
    // The sizes are kept as given, even the -1, so an uninitialised image can still report a
    // height and width other than 0 x 0.
    EXPECT_TRUE(empty->SameHeightWidth(-1, 7));
}

TEST(ImageTypeFactory, InsideAParallelRegionFailuresAreDeferredWithSubstituteResults) {
    FloatImage empty;
    OddImage odd(1, 1);
    struct Case {
        std::function<std::string()> call;
        std::string result, error;
    };
    // The substitutes differ by failure: an uninitialised image gives an empty name, an unknown
    // class gives the words "unknown image type", and a refused creation gives a null pointer.
    const Case cases[] = {
        {[&] { return GetImageType(empty); }, "", "[GetImageType] image is not initialised"},
        {[&] { return GetImageType(odd); }, "unknown image type", "[GetImageType] unknown image type"},
        {[] { return ConvImageType("x"); }, "unknown image type", "[ConvImageType] unknown image type"},
        {[] { return std::string(CreateNewImage("Bogus", 1, 1) == nullptr ? "null" : "image"); }, "null",
         "[CreateNewImage] invalid imageType Bogus"},
    };
    for (const auto& c : cases) {
        std::string result = "(not run)";
#pragma omp parallel num_threads(1)
        // With one thread in the region the shared result is written without a race. The error has
        // to be held back, since an exception may not leave an OpenMP region.
        result = c.call();
        EXPECT_EQ(result, c.result);
        ASSERT_TRUE(DeferredErrorPending());
        EXPECT_EQ(DeferredErrorText(), c.error);
        // Rethrowing also clears the stored error. Without this step the next case would start
        // with the error of this one still pending.
        EXPECT_EQ(ErrorOf([] { RethrowDeferred(); }), c.error);
        EXPECT_FALSE(DeferredErrorPending());
    }
}
