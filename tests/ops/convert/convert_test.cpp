/*
 * Checks Convert over fourteen image types against chains of single primitives, against values
 * worked out by hand, and on its errors. The table kRoutes gives the intermediate types for each
 * pair; one test runs Convert, then takes the same source through those types with Hop and
 * compares the two results. MakeSource supplies the 2 x 4 pixels both for that test and for the
 * one that converts an image into itself. The remaining tests fix sizes, channel counts, the
 * connectivity setting and error texts, including errors that are raised inside an OpenMP parallel
 * region and held back until it ends.
 */
#include <gtest/gtest.h>
#include <omp.h>

#include <complex>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include "base/numeric_cast.h"
#include "core/image_dispatch.h"
#include "ops/colour/color_space_conversion.h"
#include "ops/convert/convert.h"
#include "ops/convert/ord_rgb_conversion.h"
#include "ops/fourier/complex_ord_conversion.h"
#include "ops/ordinal/ord_image_conversion.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Row;
using korv_test::Text;
using korv_test::Values;

namespace {

using T = ImageType;
using Types = std::vector<ImageType>;

const Types kOrd = {T::Byte, T::Int8, T::Int16, T::Int32, T::Float, T::Double};
// Together these two lists make up kOrd. They are apart because a 16-bit colour source goes
// through RGB888 to reach Byte or Int8, but converts to the four wider types straight from
// RGB161616.
const Types kByteInt8 = {T::Byte, T::Int8};
const Types kWideOrd = {T::Int16, T::Int32, T::Float, T::Double};
const Types kComplex = {T::ComplexFloat, T::ComplexDouble};

// The routes: for sources and destinations of the listed types, the intermediate
// types a conversion passes through (none: one primitive, or an assignment).
struct Route {
    // Each source is paired with each destination, so the first row of the table, six types by
    // six, stands for 36 pairs. The order of via matters: it is the order in which the hops are
    // made.
    Types sources, dests, via;
};
// Example: HSV161616 to Byte has the via list HSV888, RGB888, which makes three hops: narrow the
// channels, change the colour space, then take the grey. HSV161616 to Float changes the colour
// space first, at full width, and takes the grey from RGB161616. The two orders can round
// differently, so a row fixes the path as well as the end type. A pair may appear in one row only,
// because the test counts pairs.
const std::vector<Route> kRoutes = {
    {kOrd, kOrd, {}},
    {kOrd, {T::RGB888, T::RGB161616}, {}},
    {kOrd, {T::HSV888, T::YUV888}, {T::RGB888}},
    {kOrd, {T::HSV161616, T::YUV161616}, {T::RGB161616}},
    {kOrd, kComplex, {}},

    {{T::RGB888}, kOrd, {}},
    {{T::RGB888}, {T::RGB888, T::RGB161616, T::HSV888, T::YUV888}, {}},
    {{T::RGB888}, {T::HSV161616}, {T::HSV888}},
    {{T::RGB888}, {T::YUV161616}, {T::YUV888}},
    {{T::RGB888}, kComplex, {T::Byte}},

    {{T::RGB161616}, kByteInt8, {T::RGB888}},
    {{T::RGB161616}, kWideOrd, {}},
    {{T::RGB161616}, {T::RGB888, T::RGB161616, T::HSV161616, T::YUV161616}, {}},
    {{T::RGB161616}, {T::HSV888, T::YUV888}, {T::RGB888}},
    {{T::RGB161616}, {T::ComplexFloat}, {T::Float}},
    {{T::RGB161616}, {T::ComplexDouble}, {T::Double}},

    {{T::HSV888}, kOrd, {T::RGB888}},
    {{T::HSV888}, {T::RGB888, T::RGB161616, T::YUV888}, {T::RGB888}},
    {{T::HSV888}, {T::HSV888, T::HSV161616}, {}},
    {{T::HSV888}, {T::YUV161616}, {T::RGB888, T::YUV888}},
    {{T::HSV888}, kComplex, {T::RGB888, T::Byte}},

    {{T::HSV161616}, kByteInt8, {T::HSV888, T::RGB888}},
    {{T::HSV161616}, kWideOrd, {T::RGB161616}},
    {{T::HSV161616}, {T::RGB888, T::YUV888}, {T::HSV888, T::RGB888}},
    {{T::HSV161616}, {T::RGB161616, T::HSV888, T::HSV161616}, {}},
    {{T::HSV161616}, {T::YUV161616}, {T::RGB161616}},
    {{T::HSV161616}, {T::ComplexFloat}, {T::RGB161616, T::Float}},
    {{T::HSV161616}, {T::ComplexDouble}, {T::RGB161616, T::Double}},

    {{T::YUV888}, kOrd, {T::RGB888}},
    {{T::YUV888}, {T::RGB888, T::RGB161616, T::HSV888}, {T::RGB888}},
    {{T::YUV888}, {T::HSV161616}, {T::RGB888, T::HSV888}},
    {{T::YUV888}, {T::YUV888, T::YUV161616}, {}},
    {{T::YUV888}, kComplex, {T::RGB888, T::Byte}},

    {{T::YUV161616}, kByteInt8, {T::YUV888, T::RGB888}},
    {{T::YUV161616}, kWideOrd, {T::RGB161616}},
    {{T::YUV161616}, {T::RGB888, T::HSV888}, {T::YUV888, T::RGB888}},
    {{T::YUV161616}, {T::RGB161616, T::YUV888, T::YUV161616}, {}},
    {{T::YUV161616}, {T::HSV161616}, {T::RGB161616}},
    {{T::YUV161616}, {T::ComplexFloat}, {T::RGB161616, T::Float}},
    {{T::YUV161616}, {T::ComplexDouble}, {T::RGB161616, T::Double}},

    {kComplex, kOrd, {}},  // the magnitude
    {kComplex, {T::RGB888}, {T::Byte}},  // the power as a byte, then grey into RGB
    {kComplex, {T::RGB161616, T::HSV888, T::YUV888}, {T::Byte, T::RGB888}},
    {kComplex, {T::HSV161616}, {T::Byte, T::RGB888, T::HSV888}},
    {kComplex, {T::YUV161616}, {T::Byte, T::RGB888, T::YUV888}},
    {kComplex, kComplex, {}},
};

// The fold compares the tag of each listed class with the wanted type and builds the class that
// matches. A type outside the list leaves the pointer null. The unnamed list argument is there
// only so that Imgs can be deduced.
template <class... Imgs>
std::unique_ptr<Image> MakeIn(ImageList<Imgs...>, ImageType type) {
    std::unique_ptr<Image> made;
    ((kImageTypeOfClass<Imgs> == type ? (made = std::make_unique<Imgs>(), 0) : 0), ...);
    return made;
}
std::unique_ptr<Image> MakeImage(ImageType type) { return MakeIn(AllImages{}, type); }

// These two flags are compile-time constants, so that Hop can use them in if constexpr and drop
// the branches whose primitive does not accept the pair of classes.
template <class Img>
inline constexpr bool kIsOrd = ImageListHas<OrdImages, Img>::value;
template <class Img>
inline constexpr bool kIsComplex = ImageListHas<ComplexImages, Img>::value;

// One primitive of a route, chosen by the two classes alone.
void Hop(const Image& from, Image& to, ConvComplex complexView) {
    // Two nested dispatches turn the run-time types of both images into the static classes A and
    // B. The inner body is therefore compiled for every combination of listed classes, also for
    // those that no route uses.
    DispatchImage(AllImages{}, from, "Hop", [&](const auto& a) {
        DispatchImage(AllImages{}, to, "Hop", [&](auto& b) {
            using A = std::remove_cvref_t<decltype(a)>;
            using B = std::remove_cvref_t<decltype(b)>;
            // The order of the branches counts. Ordinal pairs come first, so Byte to Byte runs
            // OrdImageTConversion and not the assignment below it. The assignment then takes equal
            // colour or complex classes, which leaves only differing classes for the rest.
            if constexpr (kIsOrd<A> && kIsOrd<B>) OrdImageTConversion(a, b);
            else if constexpr (std::is_same_v<A, B>) b = a;
            else if constexpr (kIsOrd<A> && std::is_same_v<B, RGB888Image>) ConvertOrdToRGB888Image(a, b);
            else if constexpr (kIsOrd<A> && std::is_same_v<B, RGB161616Image>) ConvertOrdToRGB161616Image(a, b);
            else if constexpr (std::is_same_v<A, RGB888Image> && kIsOrd<B>) ConvertRGB888ToOrdImage(a, b);
            else if constexpr (std::is_same_v<A, RGB161616Image> && ImageListHas<ImageList<Int16Image, Int32Image, FloatImage, DoubleImage>, B>::value)
                ConvertRGB161616ToOrdImage(a, b);
            else if constexpr (std::is_same_v<A, RGB888Image> && std::is_same_v<B, RGB161616Image>) ConvertRGB888To161616Image(a, b);
            else if constexpr (std::is_same_v<A, RGB161616Image> && std::is_same_v<B, RGB888Image>) ConvertRGB161616To888Image(a, b);
            else if constexpr (std::is_same_v<A, RGB888Image> && std::is_same_v<B, HSV888Image>) ConvertRGB888ToHSVImage(a, b);
            else if constexpr (std::is_same_v<A, RGB888Image> && std::is_same_v<B, YUV888Image>) ConvertRGB888ToYUVImage(a, b);
            else if constexpr (std::is_same_v<A, RGB161616Image> && std::is_same_v<B, HSV161616Image>) ConvertRGB161616ToHSVImage(a, b);
            else if constexpr (std::is_same_v<A, RGB161616Image> && std::is_same_v<B, YUV161616Image>) ConvertRGB161616ToYUVImage(a, b);
            else if constexpr (std::is_same_v<A, HSV888Image> && std::is_same_v<B, RGB888Image>) ConvertHSV888ToRGB888Image(a, b);
            else if constexpr (std::is_same_v<A, YUV888Image> && std::is_same_v<B, RGB888Image>) ConvertYUV888ToRGB888Image(a, b);
            else if constexpr (std::is_same_v<A, HSV161616Image> && std::is_same_v<B, RGB161616Image>) ConvertHSV161616ToRGB161616Image(a, b);
            else if constexpr (std::is_same_v<A, YUV161616Image> && std::is_same_v<B, RGB161616Image>) ConvertYUV161616ToRGB161616Image(a, b);
            else if constexpr (std::is_same_v<A, HSV888Image> && std::is_same_v<B, HSV161616Image>) ConvertHSV888To161616Image(a, b);
            else if constexpr (std::is_same_v<A, HSV161616Image> && std::is_same_v<B, HSV888Image>) ConvertHSV161616To888Image(a, b);
            else if constexpr (std::is_same_v<A, YUV888Image> && std::is_same_v<B, YUV161616Image>) ConvertYUV888To161616Image(a, b);
            else if constexpr (std::is_same_v<A, YUV161616Image> && std::is_same_v<B, YUV888Image>) ConvertYUV161616To888Image(a, b);
            else if constexpr (kIsComplex<A> && kIsOrd<B>) ConvertComplexToOrdImage(a, b, complexView);
            else if constexpr (kIsOrd<A> && kIsComplex<B>) ConvertOrdToComplexImage(a, b);
            else if constexpr (kIsComplex<A> && kIsComplex<B>) {
                using Part = typename B::PixelType::value_type;
                // Only float to double and double to float get here, since equal complex classes
                // were assigned above. The real and imaginary parts are cast one by one, which
                // gives the expected values without calling a library conversion.
                b.Resize(a.GetHeightWidth());
                for (std::int64_t i = 0; i < a.NrPixels(); ++i) {
                    const auto z = a.GetFirstPixelPtr()[i];
                    b.GetFirstPixelPtr()[i] = {static_cast<Part>(z.real()), static_cast<Part>(z.imag())};
                }
            } else {
                // This has to be a run-time failure. A static assertion would stop the build,
                // because the branch is also compiled for pairs such as HSV888 to YUV888 that need
                // an intermediate type.
                ADD_FAILURE() << "no primitive from " << ImageTypeName(from.GetType()) << " to "
                              << ImageTypeName(to.GetType());
            }
        });
    });
}

// A 2 x 4 source of the type with values that tell routes apart: out-of-range and negative
// numbers, fractions, values above 255 in 16-bit channels.
std::unique_ptr<Image> MakeSource(ImageType type) {
    // The three tables hold eight entries each, one for each pixel of the 2 x 4 image. A new entry
    // needs a larger image and a higher loop bound.
    static const double kOrdValues[] = {-2.7, 300.5, 255.9, -1, 70000, 128, 0, 40000.25};
    // The 8-bit channels keep the low byte, so 300 becomes 44 and 1000 becomes 232, while 16-bit
    // channels hold the full numbers. A route that narrows too early thus gives a different result
    // from one that stays wide.
    static const int kChannels[][3] = {{300, 1000, 5}, {255, 0, 0},   {12, 200, 77},   {32767, 16000, 300},
                                       {0, 0, 0},      {128, 64, 32}, {250, 250, 250}, {1, 2, 3}};
    // The magnitude and the power differ for most of these: 3+4i gives 5 against 25. For 1+1i the
    // magnitude is about 1.41 and the power is 2, and 0 gives 0 both ways.
    static const std::complex<double> kComplexValues[] = {{3, 4}, {-2.7, 5}, {20, 0}, {1, 1},
                                                          {0, 0}, {100, -7}, {0.5, 0.25}, {-300, 2}};
    auto src = MakeImage(type);
    src->Resize(HeightWidth(2, 4));
    DispatchImage(AllImages{}, *src, "MakeSource", [&](auto& img) {
        using P = typename std::remove_cvref_t<decltype(img)>::PixelType;
        for (int i = 0; i < 8; ++i) {
            P& p = img.GetFirstPixelPtr()[i];
            if constexpr (std::is_arithmetic_v<P>) {
                // A plain cast from a double that does not fit the integer type, such as 70000
                // into a byte, is undefined behaviour in C++, hence NumericCast.
                p = NumericCast<P>(kOrdValues[i]);
            } else if constexpr (requires { p.real(); }) {
                // The test for real() picks out the complex pixels before the last branch, which
                // needs a Channel type that std::complex does not have.
                p = P(static_cast<typename P::value_type>(kComplexValues[i].real()),
                      static_cast<typename P::value_type>(kComplexValues[i].imag()));
            } else {
                using C = typename P::Channel;
                p = P(static_cast<C>(kChannels[i][0]), static_cast<C>(kChannels[i][1]), static_cast<C>(kChannels[i][2]));
            }
        }
    });
    return src;
}

using korv_test::SameBytes;
}  // namespace

TEST(Convert, EveryPairFollowsItsRoute) {
    int pairs = 0;
    for (const Route& route : kRoutes) {
        for (ImageType srcType : route.sources) {
            for (ImageType destType : route.dests) {
                ++pairs;
                const auto src = MakeSource(srcType);
                // The destination is new for each pair, so neither size nor pixels can be left
                // over from the conversion before.
                auto dest = MakeImage(destType);
                Convert(*src, *dest);

                // The same chain of primitives, one hop at a time.
                std::vector<std::unique_ptr<Image>> chain;
                // The pointer always refers to the image produced last. The images are owned
                // through unique_ptr, so they stay where they are when the vector grows, and the
                // pointer stays valid.
                const Image* current = src.get();
                Types steps = route.via;
                // With the destination added, a direct route still makes one hop and a route with
                // two intermediate types makes three.
                steps.push_back(destType);
                // A complex source gives its magnitude when it converts straight to an ordinal
                // type, but its power when the byte is only a step towards colour. For 3+4i that
                // is 5 in a Byte image and 25 in each channel of an RGB888 image. Hop uses the
                // view only for complex to ordinal, so the value has no effect on other routes.
                const ConvComplex view = route.via.empty() ? ConvComplex::Magnitude : ConvComplex::Power;
                for (ImageType next : steps) {
                    chain.push_back(MakeImage(next));
                    Hop(*current, *chain.back(), view);
                    current = chain.back().get();
                }
                EXPECT_TRUE(dest->SameHeightWidth(2, 4));
                EXPECT_TRUE(SameBytes(*dest, *current))
                    << ImageTypeName(srcType) << " -> " << ImageTypeName(destType);
            }
        }
    }
    // Six ordinal sources give 84 pairs, the six colour sources another 84 and the two complex
    // sources 28, which adds up to 196.
    EXPECT_EQ(pairs, 14 * 14);  // the table names every pair once
}

TEST(Convert, KnownValues) {
    // Fractions are cut towards zero first, then the integer is reduced to the low bits of the
    // destination. So -2.7 becomes -2 and, as a byte, 254; 300.5 becomes 300 and then 300 - 256 =
    // 44. A short holds all four integers unchanged.
    const auto floats = Row<FloatImage>({2.7f, -2.7f, 300.5f, -1.0f});
    ByteImage bytes;
    Int16Image shorts;
    Convert(floats, bytes);
    Convert(floats, shorts);
    EXPECT_EQ(Values(bytes), (std::vector<unsigned char>{2, 254, 44, 255}));
    EXPECT_EQ(Values(shorts), (std::vector<short>{2, -2, 300, -1}));

    Int8Image int8;
    // 200 does not fit a signed byte and reads as 200 - 256 = -56. The way back restores 200,
    // because the bit pattern is the same.
    Convert(Row<ByteImage>({200}), int8);
    EXPECT_EQ(int8.PixelAt(0, 0), -56);
    Convert(int8, bytes);
    EXPECT_EQ(bytes.PixelAt(0, 0), 200);

    // The same pixel goes both ways: directly to Int16 as the magnitude, the root of 9 + 16, and
    // through Byte to RGB888 as the power, 25.
    const auto complex = Row<ComplexFloatImage>({{3, 4}});
    Convert(complex, shorts);
    EXPECT_EQ(shorts.PixelAt(0, 0), 5);
    RGB888Image rgb;
    Convert(complex, rgb);
    EXPECT_EQ(Text(rgb.PixelAt(0, 0)), "(25,25,25)");

    // Colour to grey: (30 R + 59 G + 11 B + 50) / 100.
    const auto colour = Row<RGB888Image>({{100, 50, 200}});
    // For (100,50,200) the sum is 3000 + 2950 + 2200 + 50 = 8200, so the grey is 82. That fits
    // even Int8, and reading each result back as double lets one check serve all six types.
    for (ImageType t : kOrd) {
        auto dest = MakeImage(t);
        Convert(colour, *dest);
        DoubleImage asDouble;
        Convert(*dest, asDouble);
        EXPECT_EQ(asDouble.PixelAt(0, 0), 82) << ImageTypeName(t);
    }
}

TEST(Convert, ComplexPrecisionRoundTrip) {
    // These values lose something in float: 0.1 is rounded, -1e-50 is too small and becomes a
    // zero, and 1e300 is too large and becomes infinity. Widening again does not bring the lost
    // digits back, so the last check expects 0.1f as a double and not 0.1.
    const auto precise = Row<ComplexDoubleImage>({{0.1, -1e-50}, {1e300, 3.0}});
    ComplexFloatImage single;
    Convert(precise, single);
    EXPECT_EQ(single.PixelAt(0, 0), std::complex<float>(0.1f, static_cast<float>(-1e-50)));
    EXPECT_EQ(single.PixelAt(1, 0).real(), std::numeric_limits<float>::infinity());
    ComplexDoubleImage back;
    Convert(single, back);
    EXPECT_EQ(back.PixelAt(0, 0), std::complex<double>(static_cast<double>(0.1f), -0.0));
}

TEST(Convert, SizesAndChannelCounts) {
    // This pair passes through RGB161616, so the size has to survive an intermediate image as
    // well.
    ByteImage small(2, 3);
    HSV161616Image hsv;
    Convert(small, hsv);
    EXPECT_TRUE(hsv.SameHeightWidth(2, 3));

    // A change of type does not take over the channel count: the source has three channels and the
    // result one. The pixel values still arrive complete and in the same order, from -500 upwards
    // in steps of 100.
    Int16Image bands(2, 6);
    bands.SetNrChans(3);
    for (std::int64_t i = 0; i < bands.NrPixels(); ++i) bands.GetFirstPixelPtr()[i] = static_cast<short>(i * 100 - 500);
    FloatImage floats;
    Convert(bands, floats);
    EXPECT_EQ(floats.GetNrChans(), 1);
    for (std::int64_t i = 0; i < bands.NrPixels(); ++i) EXPECT_EQ(floats.GetFirstPixelPtr()[i], i * 100 - 500);

    // An assignment carries the channel count; HSV into RGB888 assigns a fresh temporary.
    RGB888Image colour(1, 2);
    colour.SetNrChans(2);
    RGB888Image copy;
    Convert(colour, copy);
    EXPECT_EQ(copy.GetNrChans(), 2);
    RGB888Image fromHsv;
    // The 5 is a marker. It differs from the count of 1 that the temporary brings, so the check
    // can tell that the assignment replaced it.
    fromHsv.SetNrChans(5);
    Convert(HSV888Image(1, 1), fromHsv);
    EXPECT_EQ(fromHsv.GetNrChans(), 1);

    // Connected of an integer destination is never changed.
    Int32Image labels;
    labels.SetConnected(Connected::EightConnected);
    Convert(colour, labels);
    EXPECT_EQ(labels.GetConnected(), Connected::EightConnected);
}

// The fixture is empty; typed tests need a class template to be instantiated once per image class.
// A new image class has to be added to the type list by hand.
template <class Img>
class ConvertIntoItself : public ::testing::Test {};
using AllImageClasses =
    ::testing::Types<ByteImage, Int8Image, Int16Image, Int32Image, FloatImage, DoubleImage, ComplexFloatImage,
                     ComplexDoubleImage, RGB888Image, RGB161616Image, HSV888Image, HSV161616Image, YUV888Image,
                     YUV161616Image>;
TYPED_TEST_SUITE(ConvertIntoItself, AllImageClasses);

TYPED_TEST(ConvertIntoItself, ChangesNothing) {
    const auto made = MakeSource(kImageTypeOfClass<TypeParam>);
    // The cast is valid because MakeSource builds exactly the class that belongs to this tag.
    auto& img = static_cast<TypeParam&>(*made);
    const TypeParam before(img);
    // The buffer address is compared besides the bytes, because a conversion through a temporary
    // could end with equal pixels in a new buffer.
    const void* buffer = img.GetBuf();
    Convert(img, img);
    EXPECT_EQ(img.GetBuf(), buffer);
    EXPECT_TRUE(SameBytes(img, before));
}

TEST(Convert, Errors) {
    Int16Image dest(3, 3);
    // The value 77 and the 3 x 3 size show that the source is checked before the destination is
    // resized or written.
    dest.PixelAt(1, 1) = 77;
    EXPECT_EQ(ErrorOf([&] { Convert(DoubleImage(), dest); }), "[Convert] source is not initialised");
    EXPECT_TRUE(dest.SameHeightWidth(3, 3));
    EXPECT_EQ(dest.PixelAt(1, 1), 77);

    // A storage image is none of the fourteen types.
    NumImage<unsigned char> storage(2, 2);
    EXPECT_EQ(ErrorOf([&] { Convert(storage, dest); }), "[Convert] does not support src image type");
    EXPECT_TRUE(dest.SameHeightWidth(2, 2));  // resized before the type is looked at

    struct Case { ImageType src; const char* step; };
    // The step named in the message depends on the source alone: ordinal types share one name, the
    // two complex types share another, and each colour type has its own.
    const Case cases[] = {
        {T::Byte, "ConvertOrd"},           {T::Double, "ConvertOrd"},
        {T::RGB888, "ConvertRGB888"},      {T::RGB161616, "ConvertRGB161616"},
        {T::HSV888, "ConvertHSV888"},      {T::HSV161616, "ConvertHSV161616"},
        {T::YUV888, "ConvertYUV888"},      {T::YUV161616, "ConvertYUV161616"},
        {T::ComplexFloat, "ConvertFloatComplex"}, {T::ComplexDouble, "ConvertFloatComplex"},
    };
    for (const auto& c : cases) {
        const auto src = MakeSource(c.src);
        NumImage<double> unknown;
        EXPECT_EQ(ErrorOf([&] { Convert(*src, unknown); }),
                  std::string("[") + c.step + "] unknown imageType for dest");
        // Here too the destination has already taken the source's size when its type is rejected.
        EXPECT_TRUE(unknown.SameHeightWidth(2, 4));
    }
}

TEST(Convert, ErrorsInsideAParallelRegionAreDeferred) {
    DoubleImage empty;
    bool threw = false;
#pragma omp parallel num_threads(2)
    {
        ByteImage dest(1, 1);
        try {
            // An exception may not leave an OpenMP parallel region, so Convert is expected to
            // record the error and return normally. The catch would see any exception in the
            // thread that threw it.
            Convert(empty, dest);
        } catch (...) {
#pragma omp critical
            threw = true;
        }
    }
    EXPECT_FALSE(threw);
    // The pending error is read after the region, on the initial thread. Without one the remaining
    // checks would mean nothing, so the test stops here.
    ASSERT_TRUE(DeferredErrorPending());
    EXPECT_EQ(DeferredErrorText(), "[Convert] source is not initialised");
    EXPECT_THROW(RethrowDeferred(), QZ_Korvcore_V3::Error);
}
