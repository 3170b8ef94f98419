/*
 * Checks that images become network inputs in the right order and number, and that an image
 * classifier behaves as a feature classifier fed with those same values. Conversion is compared
 * with a plain loop over the pixels, for many widths and pixel types. A colour pixel gives three
 * inputs and a single-channel pixel one. The classifier tests copy weights from one network to the
 * other and reseed the global generator before each training run, because otherwise the two could
 * not agree.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "classifiers/bpn/bpn_image_classifier.h"
#include "classifiers/bpn/image_input.h"
#include "classifiers/nn_error.h"
#include "base/random.h"
#include "core/image_classes.h"
#include "tests/classifiers/sets/set_images.h"
#include "tests/support/error_text.h"

using namespace QZ_BPN;
using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using set_test::Filled;
using Vec = std::vector<double>;

// Images of distinct channel values whose pixel counts fall on and beside the four-pixel
// shuffles, the last shuffle that fits the buffer and the 256-pixel chunks, against a plain loop.
template <class Image, class Convert>
void ExpectChannelsInOrder(Convert convert, int modulus) {
    // With two rows the pixel counts are 2, 6, 8, 10, 510, 512, 514 and 1030, so they lie just
    // below, on and just above 512, two full chunks.
    for (const std::int32_t width : {1, 3, 4, 5, 255, 256, 257, 515}) {
        Image image(2, width);
        auto* pixels = image.GetFirstPixelPtr();
        const std::int64_t n = image.NrPixels();
        Vec expected;
        for (std::int64_t i = 0; i < n; ++i) {
            // The step of 7 makes neighbouring pixels differ. For the large modulus the values
            // start at -32766, so negative channels are tested too.
            const int v = static_cast<int>(i * 7 % modulus) - (modulus > 256 ? modulus / 2 : 0);
            using C = typename Image::PixelType::Channel;
            // The three channels get consecutive values, so two swapped channels show up as a
            // difference.
            pixels[i] = typename Image::PixelType(static_cast<C>(v), static_cast<C>(v + 1), static_cast<C>(v + 2));
            expected.insert(expected.end(), {double(pixels[i].first), double(pixels[i].second), double(pixels[i].third)});
        }
        Vec inputs;
        // The count passed is the number of inputs, three per pixel, not the number of pixels.
        convert(image, inputs, static_cast<int>(3 * n));
        EXPECT_EQ(inputs, expected) << "width " << width;
    }
}

TEST(ImageInput, ChannelsInOrderAtEveryChunkBoundary) {
    // 253 keeps the largest channel value at 252 + 2 = 254, which still fits in a byte.
    ExpectChannelsInOrder<RGB888Image>(
        [](const RGB888Image& i, Vec& in, int n) { Col8ImageToInput(i, in, n); }, 253);
    ExpectChannelsInOrder<RGB161616Image>(
        [](const RGB161616Image& i, Vec& in, int n) { Col16ImageToInput(i, in, n); }, 65533);
}

TEST(ImageInput, ChannelsInTextOrderPixelsInBufferOrder) {
    RGB888Image rgb(2, 2);
    const int values[4][3] = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
    for (int i = 0; i < 4; ++i)
        rgb.GetFirstPixelPtr()[i] = RGB888Pixel(static_cast<std::uint8_t>(values[i][0]),
                                                static_cast<std::uint8_t>(values[i][1]),
                                                static_cast<std::uint8_t>(values[i][2]));
    Vec inputs;
    // Twelve inputs for four pixels: first, second and third of each pixel in turn, whatever the
    // channel order in memory.
    Col8ImageToInput(rgb, inputs, 12);
    EXPECT_EQ(inputs, (Vec{10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120}));
    EXPECT_EQ(rgb.GetFirstPixelPtr()[0].third, 30);  // blue lies first in memory

    YUV888Image yuv(1, 1);
    yuv.GetFirstPixelPtr()[0] = YUV888Pixel(200, 1, 255);  // Y, U, V
    // The vector still holds twelve values from the call before; the conversion must leave exactly
    // three.
    Col8ImageToInput(yuv, inputs, 3);
    EXPECT_EQ(inputs, (Vec{200, 1, 255}));

    HSV161616Image hsv(1, 2);
    hsv.GetFirstPixelPtr()[0] = HSV161616Pixel(-2, 300, -32768);  // a high bit set reads negative
    // 0xfffe as a signed 16-bit value is -2, so it must give the same input as the -2 above.
    hsv.GetFirstPixelPtr()[1] = HSV161616Pixel(static_cast<std::int16_t>(0xfffe), 0, 32767);
    Col16ImageToInput(hsv, inputs, 6);
    EXPECT_EQ(inputs, (Vec{-2, 300, -32768, -2, 0, 32767}));

    OrdImageToInput(Filled<Int8Image>(1, 2, -5), inputs, 2);
    EXPECT_EQ(inputs, (Vec{-5, -5}));
    OrdImageToInput(Filled<ByteImage>(1, 1, 251), inputs, 1);
    // Vec{251} is a vector with the single value 251, not one of 251 zeros.
    EXPECT_EQ(inputs, Vec{251});
    FloatImage f(1, 2);
    f.GetFirstPixelPtr()[0] = 0.1f;
    f.GetFirstPixelPtr()[1] = -3.5f;
    OrdImageToInput(f, inputs, 2);
    // 0.1f widened to double is not the double 0.1, so the expected value takes the same route
    // through float.
    EXPECT_EQ(inputs, (Vec{static_cast<double>(0.1f), -3.5}));
    OrdImageToInput(Filled<Int32Image>(1, 1, -2000000000), inputs, 1);
    // A double holds every 32-bit integer exactly, so no tolerance is needed.
    EXPECT_EQ(inputs, Vec{-2000000000});
}

TEST(ImageInput, TheInputCountMustFitTheImage) {
    // Marker values, to show that a refused conversion leaves the vector as it was.
    Vec inputs = {1, 2};
    const RGB888Image colour = Filled<RGB888Image>(10, 10, 3);
    // 10 x 10 colour pixels need 300 inputs; giving the pixel count of 100 is refused.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { Col8ImageToInput(colour, inputs, 100); }),
              "[BPN::Col8ImageToInput] number of pixels is not equal to number of inputs neural network");
    EXPECT_EQ(inputs, (Vec{1, 2}));
    Col8ImageToInput(colour, inputs, 300);
    EXPECT_EQ(inputs.size(), 300u);
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { Col16ImageToInput(Filled<YUV161616Image>(2, 2, 1), inputs, 4); }),
              "[BPN::Col16ImageToInput] number of pixels is not equal to number of inputs neural network");
    // A single-channel image gives one input per pixel, so this one fits 4 inputs and not 12.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { OrdImageToInput(Filled<DoubleImage>(2, 2, 1), inputs, 12); }),
              "[BPN::OrdImageToInput] number of pixels is not equal to number of inputs neural network");
}

TEST(BPNImageClassifier, InputsTypeAndRange) {
    // The first argument counts pixels: 100 colour pixels make 300 inputs, while 100
    // single-channel pixels make 100.
    EXPECT_EQ(BPN_ImageClassifier<RGB888Image>(100, 2, 0, 3, Bias, 0, 255).NrInputs(), 300);
    EXPECT_EQ(BPN_ImageClassifier<ByteImage>(100, 2, 0, 3, Bias, 0, 255).NrInputs(), 100);
    EXPECT_EQ(BPN_ImageClassifier<Int8Image>(100, 2, 0, 3, Bias, -128, 127).NrInputs(), 100);
    const BPN_ImageClassifier<HSV161616Image> hsv(4, 2, 1, 2, NoBias, -5, 5);
    EXPECT_EQ(hsv.GetType(), "HSV161616Image");
    EXPECT_EQ(hsv.GetImageType(), "HSV161616Image");
    // Input layer, hidden layers of 2 and 1 nodes, and output layer. A second hidden size of 0, as
    // used elsewhere, leaves that layer out.
    EXPECT_EQ(hsv.NrLayers(), 4);
    // The one range given is repeated for every input, 4 pixels x 3 channels = 12 times.
    EXPECT_EQ(hsv.GetMinMaxInputs(), MinMaxInputTab(12, MinMaxInput{-5, 5}));

    // A pixel outside the range is scaled beyond the input range, not clipped.
    BPN_ImageClassifier<ByteImage> byte(2, 2, 0, 2, Bias, 0, 10);
    double confidence = 0;
    byte.Classify(Filled<ByteImage>(1, 2, 20), confidence);
    // The range 0 to 10 is mapped to -1 to 1, so 20 becomes 20 / 10 x 2 - 1 = 3.
    EXPECT_EQ(byte.GetLayer(0).outputs, (Vec{3, 3}));

    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([] { BPN_ImageClassifier<ByteImage>(0, 2, 0, 2, Bias, 0, 1); }),
              "[BPN_Classifier::Init] nrFeatures < 1");
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([] { BPN_ImageClassifier<RGB161616Image>(-4, 2, 0, 2, Bias, 0, 1); }),
              "[BPN_Classifier::Init] nrFeatures < 1");
    // 2000000000 x 3 does not fit in a 32-bit int; the message must show the full product, not a
    // wrapped one.
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([] { BPN_ImageClassifier<RGB888Image>(2000000000, 2, 0, 2, Bias, 0, 1); }),
              "[BPN_ImageClassifier] not enough memory for 6000000000 inputs");
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { byte.Classify(Filled<ByteImage>(9, 10, 1), confidence); }),
              "[BPN::OrdImageToInput] number of pixels is not equal to number of inputs neural network");
    // A default-constructed classifier has no layers, so asking it for its number of inputs fails
    // before any pixel is converted.
    BPN_ImageClassifier<ByteImage> empty;
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { empty.Classify(Filled<ByteImage>(1, 1, 1), confidence); }),
              "[BPN::NrInputs] network is not initialised");
}

TEST(BPNImageClassifier, ImagesGoThroughTheFeatureClassifier) {
    BPN_ImageClassifier<RGB888Image> images(2, 3, 0, 2, Bias, 0, 255);
    BPN_Classifier features(6, 3, 0, 2, Bias, MinMaxInputTab(6, MinMaxInput{0, 255}));
    // Starts at layer 1, because the input layer has no weights. After the copy both networks must
    // give identical results.
    for (int i = 1; i < 3; ++i)
        for (int j = 0; j < images.GetSizeLayer(i); ++j)
            for (int k = 0; k < images.GetLayer(i).nrWeights; ++k) features.SetWeight(i, j, k, images.GetWeight(i, j, k));
    RGB888Image img(1, 2);
    img.GetFirstPixelPtr()[0] = RGB888Pixel(10, 200, 30);
    img.GetFirstPixelPtr()[1] = RGB888Pixel(0, 90, 255);
    // The pixels of img written out by hand in input order, so the feature classifier gets the
    // same values without any conversion.
    const Vec x = {10, 200, 30, 0, 90, 255};
    double c1 = 0, c2 = 0;
    EXPECT_EQ(images.Classify(img, c1), features.Classify(x, c2));
    EXPECT_EQ(c1, c2);
    OutputTab t1, t2;
    EXPECT_EQ(images.ClassifyOutputTab(img, t1), features.ClassifyOutputTab(x, t2));
    EXPECT_EQ(t1, t2);
    int f1 = 0, f2 = 0;
    Vec o1, o2;
    EXPECT_EQ(images.EvaluateImage(img, 1, f1, c1, o1), features.EvaluateClass(x, 1, f2, c2, o2));
    EXPECT_EQ(o1, o2);

    // Trained alike from the same seed.
    double a1 = 0, a2 = 0;
    // Seeded again before each run, so both sets are shuffled alike. The two samples differ only
    // in their class, so the order shows in the targets.
    QZ_Util::RandomSeed(4);
    const double e1 = images.TrainImageSet(3, 0.1, 0.2, {img, img}, {1, 0}, a1);
    QZ_Util::RandomSeed(4);
    const double e2 = features.TrainClassSet(3, 0.1, 0.2, {x, x}, {1, 0}, a2);
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(a1, a2);
    // Continues from the weights both networks reached above, so a difference left by the set
    // training would show here as well.
    EXPECT_EQ(images.TrainImage(0.1, 0, img, 0), features.TrainClass(0.1, 0, x, 0));
}

TEST(BPNImageClassifier, SetsAreConvertedBeforeAnythingIsEvaluated) {
    BPN_ImageClassifier<Int16Image> c(4, 3, 0, 2, Bias, -10, 10);
    // Marker values, which must survive the refused call.
    std::vector<int> found = {9};
    Vec confidences = {9};
    std::vector<Vec> outputs;
    double mean = 0;
    // The middle image has 3 pixels instead of 4. The first one fits, so evaluating image by image
    // would already have overwritten the markers.
    const std::vector<Int16Image> images = {Filled<Int16Image>(2, 2, 1), Filled<Int16Image>(1, 3, 1),
                                            Filled<Int16Image>(2, 2, 5)};
    EXPECT_EQ(ErrorOf<QZ_BPN::Error>([&] { c.EvaluateImageSet(images, {0, 1, 1}, found, confidences, outputs, mean); }),
              "[BPN::OrdImageToInput] number of pixels is not equal to number of inputs neural network");
    EXPECT_EQ(found, std::vector<int>{9});
    EXPECT_EQ(confidences, Vec{9});

    ClassImageSet<Int16Image> set("", 2, 2);
    set.AddClass("a");
    set.AddClass("b");
    // Images are added out of class order on purpose. The set is expected to hand them over by
    // class: 4 for a, then -3 and 7 for b, with ids 0, 1, 1.
    set.AddImage("b", Filled<Int16Image>(2, 2, -3));
    set.AddImage("a", Filled<Int16Image>(2, 2, 4));
    set.AddImage("b", Filled<Int16Image>(2, 2, 7));
    const double largest = c.EvaluateClassImageSet(set, found, confidences, outputs, mean);
    std::vector<int> found2;
    Vec confidences2;
    double mean2 = 0;
    EXPECT_EQ(c.EvaluateImageSet({Filled<Int16Image>(2, 2, 4), Filled<Int16Image>(2, 2, -3), Filled<Int16Image>(2, 2, 7)},
                                 {0, 1, 1}, found2, confidences2, outputs, mean2),
              largest);
    EXPECT_EQ(found, found2);
    EXPECT_EQ(mean, mean2);

    // Copied before c is trained, so that both training runs start from equal weights.
    BPN_ImageClassifier<Int16Image> twin(4, 3, 0, 2, Bias, -10, 10);
    for (int i = 1; i < 3; ++i)
        for (int j = 0; j < c.GetSizeLayer(i); ++j)
            for (int k = 0; k < c.GetLayer(i).nrWeights; ++k) twin.SetWeight(i, j, k, c.GetWeight(i, j, k));
    double a1 = 0, a2 = 0;
    QZ_Util::RandomSeed(8);
    const double e1 = c.TrainClassImageSet(2, 0.1, 0.1, set, a1);
    QZ_Util::RandomSeed(8);
    // The list must follow the set's class order. With the same seed but another order, the
    // shuffle would train the samples in a different sequence.
    const double e2 = twin.TrainImageSet(
        2, 0.1, 0.1, {Filled<Int16Image>(2, 2, 4), Filled<Int16Image>(2, 2, -3), Filled<Int16Image>(2, 2, 7)}, {0, 1, 1},
        a2);
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(a1, a2);
}

namespace {
// Empty fixture: it only carries the image type, and the test below runs once for each type in the
// list.
template <class Img>
class ImageInputTyped : public ::testing::Test {};
TYPED_TEST_SUITE(ImageInputTyped, set_test::ClassSetImageClasses);
}  // namespace

// Every image width through the conversion against the plain walk over the pixels, so the
// runs of whole vectors, the chunks and the pixels after them are all checked.
TYPED_TEST(ImageInputTyped, EveryLengthAgainstThePlainWalk) {
    using P = typename TypeParam::PixelType;
    for (int width : {1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 16, 17, 255, 256, 257, 600}) {
        TypeParam img(1, width);
        std::vector<double> expected;
        for (int i = 0; i < width; ++i) {
            // Spreads the values over -32768 to 32767: pixel 0 gets -32768, pixel 1 gets -24849,
            // and pixel 9 has wrapped round to -27033.
            const int v = (i * 7919) % 65536 - 32768;
            P& p = img.GetFirstPixelPtr()[i];
            // Pixel types with a Channel member are colours and give three inputs; the others are
            // plain numbers and give one.
            if constexpr (requires { typename P::Channel; }) {
                using C = typename P::Channel;
                p = P(static_cast<C>(v), static_cast<C>(v / 3 + 7), static_cast<C>(-v));
                // The expected values are read back from the pixel, so any narrowing to the
                // channel type is already included in them.
                expected.insert(expected.end(), {static_cast<double>(p.first), static_cast<double>(p.second),
                                                 static_cast<double>(p.third)});
            } else {
                p = static_cast<P>(v * 1.25);
                expected.push_back(static_cast<double>(p));
            }
        }
        std::vector<double> inputs;
        // The size of the expected list is the input count, which is the width or three times the
        // width depending on the pixel type.
        ImageToInput(img, inputs, static_cast<int>(expected.size()));
        ASSERT_EQ(inputs, expected) << width;
    }
}
