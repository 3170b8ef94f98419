#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/edges/gradient_engine.h"
#include "ops/edges/gradient_operators.h"
#include "ops/edges/square_root.h"
#include "tests/ops/edges/edge_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"

using namespace QZ_Korvcore_V3;
using korv_edges_test::Synthetic;
using korv_edges_test::VerticalStep;
using korv_test::ErrorOf;

namespace {
constexpr double kPi = 3.141592653589793;

Mask<int> Mask3(std::vector<int> cells) { return Mask<int>(3, 3, 1, 1, std::move(cells)); }

// A 3 x 3 mask padded to 5 x 5 with zeros: it takes the extension and the convolutions where the
// 3 x 3 one takes the direct pass.
Mask<int> Padded5(const std::vector<int>& cells) {
    std::vector<int> wide(25, 0);
    for (int i = 0; i < 9; ++i) wide[static_cast<std::size_t>((i / 3 + 1) * 5 + i % 3 + 1)] = cells[static_cast<std::size_t>(i)];
    return Mask<int>(5, 5, 2, 2, wide);
}

// Derivative masks of unusual weights (products that wrap and leave the integer range sooner).
const std::vector<int> kAcrossRows = {-3, -10, -3, 0, 0, 0, 3, 10, 3};
const std::vector<int> kAcrossColumns = {-100, 0, 100, -141, 0, 141, -100, 0, 100};
}  // namespace

TEST(SquareRootTest, RoundsInTheTableAndTruncatesAboveIt) {
    struct Case {
        int value, root;
    };
    for (const Case c : {Case{0, 0}, Case{1, 1}, Case{2, 1}, Case{3, 2}, Case{6, 2}, Case{7, 3}, Case{31999, 179},
                         Case{32000, 178}, Case{32400, 180}, Case{2147483647, 46340}})
        EXPECT_EQ(QZ_LUTs::SquareRoot(c.value), c.root) << c.value;
    EXPECT_EQ(ErrorOf<QZ_LUTs::Error>([] { QZ_LUTs::SquareRoot(-1); }), "[SquareRoot] value < 0");
    EXPECT_EQ(ErrorOf<QZ_LUTs::Error>([] { QZ_LUTs::SquareRoot(std::numeric_limits<int>::min()); }),
              "[SquareRoot] value < 0");
}

TEST(GradientAngleTest, MeasuresFromPlusXTowardPlusYWithPlusPiToTheLeft) {
    struct Case {
        double y, x, angle;
    };
    for (const Case c : {Case{0, 1, 0}, Case{0, -1, kPi}, Case{-0.0, -1, kPi}, Case{1, 0, kPi / 2},
                         Case{-1, 0, -kPi / 2}, Case{0, 0, 0}, Case{1, 1, kPi / 4}, Case{-1, -1, -3 * kPi / 4},
                         Case{1, -1, 3 * kPi / 4}, Case{-1, 1, -kPi / 4}})
        EXPECT_DOUBLE_EQ(GradientAngle(c.y, c.x), c.angle) << c.y << ", " << c.x;
    EXPECT_EQ(GradientAngle(0, -5), 3.141592653589793);  // exactly pi, never -pi
}

// The direction stage stores angle x scale truncated toward zero on the integer types.
TEST(GradientStagesTest, DirectionTruncatesTowardZero) {
    const Int16Image y = Synthetic<Int16Image>(1, 6, [](int x, int) { return std::vector{0, 0, 5, -5, 3, -3}[x]; });
    const Int16Image x = Synthetic<Int16Image>(1, 6, [](int x, int) { return std::vector{1, -1, 0, 0, 3, -3}[x]; });
    Int16Image dir;
    DGEdgeDirection(y, x, dir, short(1000));
    EXPECT_EQ((std::vector<short>(dir.GetFirstPixelPtr(), dir.GetFirstPixelPtr() + 6)),
              (std::vector<short>{0, 3141, 1570, -1570, 785, -2356}));
    DGEdgeDirection(y, x, dir, short(1));
    EXPECT_EQ((std::vector<short>(dir.GetFirstPixelPtr(), dir.GetFirstPixelPtr() + 6)),
              (std::vector<short>{0, 3, 1, -1, 0, -2}));
}

TEST(GradientStagesTest, IntegerMagnitudesWrapAndOverflowRaises) {
    // Derivatives of -128 both ways: sqrt(32768) = 181, stored in 8 bits as -75.
    const Int8Image d8 = Synthetic<Int8Image>(1, 1, [](int, int) { return -128; });
    Int8Image mag8;
    DGEdgeMagnitude(d8, d8, mag8);
    EXPECT_EQ(mag8.PixelAt(0, 0), -75);
    // A 32-bit sum of squares beyond 2^31 wraps negative: the square root refuses it, on one
    // thread as its own class and after a parallel loop with the same text.
    const Int32Image d32 = Synthetic<Int32Image>(2, 40, [](int x, int) { return x == 39 ? 40000 : 3; });
    for (bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        Int32Image mag;
        std::string text;
        try {
            DGEdgeMagnitude(d32, d32, mag);
        } catch (const std::exception& e) {
            text = e.what();
        }
        EXPECT_EQ(text, "[SquareRoot] value < 0") << parallel;
        Int32Image dir;
        EXPECT_EQ(korv_test::ErrorOf<std::exception>([&] { DGEdgeMagAndDir(d32, d32, mag, dir, 1, 0); }),
                  "[SquareRoot] value < 0");
    }
    // A ByteImage squares its unsigned derivatives: 255 and 0 give 255.
    const ByteImage y = Synthetic<ByteImage>(1, 1, [](int, int) { return 255; });
    const ByteImage x = Synthetic<ByteImage>(1, 1, [](int, int) { return 0; });
    ByteImage magB;
    DGEdgeMagnitude(y, x, magB);
    EXPECT_EQ(magB.PixelAt(0, 0), 255);
}

TEST(GradientStagesTest, MinEdgeZeroesTheDirectionOfWeakerPixelsOnly) {
    const FloatImage y = Synthetic<FloatImage>(1, 3, [](int x, int) { return std::vector{3.0, 0.0, 1.0}[x]; });
    const FloatImage x = Synthetic<FloatImage>(1, 3, [](int x, int) { return std::vector{4.0, -5.0, 0.0}[x]; });
    FloatImage mag, dir, plain;
    DGEdgeMagAndDir(y, x, mag, dir, 1.0f, 5.0f);
    DGEdgeMagnitude(y, x, plain);
    EXPECT_TRUE(korv_edges_test::SameImage(mag, plain));
    EXPECT_FLOAT_EQ(dir.PixelAt(0, 0), static_cast<float>(std::atan(0.75)));  // 5 = minEdge keeps it
    EXPECT_FLOAT_EQ(dir.PixelAt(1, 0), static_cast<float>(kPi));
    EXPECT_EQ(dir.PixelAt(2, 0), 0.0f);  // 1 < 5
    DGEdgeMagAndDir(y, x, mag, dir, 1.0f, 6.0f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dir.PixelAt(i, 0), 0.0f);
    // An Int8 magnitude that wrapped negative is below a minEdge of 0.
    const Int8Image d = Synthetic<Int8Image>(1, 1, [](int, int) { return -128; });
    Int8Image m8, dir8;
    DGEdgeMagAndDir(d, d, m8, dir8, char(10), char(0));
    EXPECT_EQ(m8.PixelAt(0, 0), -75);
    EXPECT_EQ(dir8.PixelAt(0, 0), 0);
}

TEST(GradientEngineTest, RefusesBeforeTouchingTheOutputs) {
    const Int16Image src(4, 4), empty;
    Int16Image mag(2, 2), dir(2, 2);
    const Mask<int> sobelY = Mask3({-1, -2, -1, 0, 0, 0, 1, 2, 1});
    const Mask<int> wide(3, 5, 2, 1, std::vector<int>(15, 1));
    struct Case {
        const Int16Image* src;
        Mask<int> maskY, maskX;
        int divideFactor;
        std::string text;
    };
    for (const Case& c : {Case{&empty, sobelY, sobelY, 1, "[DGEdgeDetection] src is not initialised"},
                          Case{&src, Mask<int>(), sobelY, 1, "[DGEdgeDetection] mask.size == 0"},
                          Case{&src, sobelY, Mask<int>(), 1, "[DGEdgeDetection] mask.size == 0"},
                          Case{&src, sobelY, wide, 1, "[DGEdgeDetection] masks should be of same sizes"},
                          Case{&src, sobelY, sobelY, 0, "[Convolution] divideFactor = 0"}}) {
        EXPECT_EQ(ErrorOf([&] {
                      DGEdgeDetection(*c.src, mag, dir, c.maskY, c.divideFactor, c.maskX, 1, GradientBoth, short(1),
                                      short(0));
                  }),
                  c.text);
        EXPECT_EQ(mag.GetWidth(), 2);
        EXPECT_EQ(dir.GetWidth(), 2);
    }
}

TEST(GradientEngineTest, ReadsTheGradientWordsExactly) {
    std::istringstream words("GradientBoth GradientMagnitude gradientboth");
    Gradient g = GradientMagnitude;
    words >> g;
    EXPECT_EQ(g, GradientBoth);
    words >> g;
    EXPECT_EQ(g, GradientMagnitude);
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([&] { words >> g; }),
              "[StrToEnum] illegal value for parameter, value = gradientboth");
    EXPECT_TRUE(words.bad());
    std::istringstream none("");
    EXPECT_EQ(ErrorOf<QZ_Util::Error>([&] { none >> g; }),
              "[StrToEnum] empty string not allowed as value for parameter");
}

template <class Img>
class GradientOperatorsTyped : public ::testing::Test {};
TYPED_TEST_SUITE(GradientOperatorsTyped, korv_edges_test::OrdClasses);

TYPED_TEST(GradientOperatorsTyped, ConstantImageHasNoGradient) {
    using T = typename TypeParam::PixelType;
    const TypeParam src = Synthetic<TypeParam>(5, 6, [](int, int) { return 7; });
    TypeParam mag, dir;
    const Gradient g = std::is_same_v<T, unsigned char> ? GradientMagnitude : GradientBoth;
    Sobel(src, mag, dir, g, T(10), T(0));
    ASSERT_EQ(mag.GetHeight(), 5);
    ASSERT_EQ(mag.GetWidth(), 6);
    for (std::int64_t i = 0; i < mag.NrPixels(); ++i) ASSERT_EQ(mag.GetFirstPixelPtr()[i], T(0));
    for (std::int64_t i = 0; i < dir.NrPixels(); ++i) ASSERT_EQ(dir.GetFirstPixelPtr()[i], T(0));
}

// A step of 10 brighter to the right: the columns beside it carry 4h, 3h, 16h, 341h/100.
TYPED_TEST(GradientOperatorsTyped, StepMagnitudesPerOperator) {
    using T = typename TypeParam::PixelType;
    using Op = void (*)(const NumImage<T>&, NumImage<T>&, NumImage<T>&, Gradient, T, T);
    struct Case {
        Op op;
        double magnitude;
    };
    const TypeParam src = VerticalStep<TypeParam>(4, 6, 3, 10);
    for (const Case c : {Case{&Sobel<T>, 40}, Case{&Prewitt<T>, 30}, Case{&Scharr<T>, 160}, Case{&FreiChen<T>, 34}}) {
        if (std::is_same_v<T, char> && c.magnitude > 127) continue;
        TypeParam mag, dir;
        c.op(src, mag, dir, GradientMagnitude, T(1), T(0));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                ASSERT_EQ(mag.PixelAt(x, y), T(x == 2 || x == 3 ? c.magnitude : 0)) << x << "," << y;
    }
}

TYPED_TEST(GradientOperatorsTyped, StepDirectionsFollowTheBrighterSide) {
    using T = typename TypeParam::PixelType;
    if constexpr (!std::is_same_v<T, unsigned char>) {
        struct Case {
            std::function<double(int, int)> f;
            double angle;
        };
        for (const Case& c : {Case{[](int x, int) { return x >= 3 ? 10 : 0; }, 0},
                              Case{[](int x, int) { return x < 3 ? 10 : 0; }, kPi},
                              Case{[](int, int y) { return y >= 3 ? 10 : 0; }, kPi / 2},
                              Case{[](int, int y) { return y < 3 ? 10 : 0; }, -kPi / 2}}) {
            const TypeParam src = Synthetic<TypeParam>(6, 6, c.f);
            TypeParam mag, dir;
            Sobel(src, mag, dir, GradientDirection, T(10), T(0));
            EXPECT_EQ(mag.NrPixels(), 0);
            const double scaled = c.angle * 10;
            const T expected = std::is_integral_v<T> ? T(static_cast<int>(scaled)) : T(scaled);
            EXPECT_EQ(dir.PixelAt(3, 2), expected) << c.angle;
            EXPECT_EQ(dir.PixelAt(0, 0), T(0));
        }
    }
}

TYPED_TEST(GradientOperatorsTyped, SelectionLeavesTheOtherOutputAlone) {
    using T = typename TypeParam::PixelType;
    const TypeParam src = VerticalStep<TypeParam>(4, 5, 2, 10);
    TypeParam mag(1, 2), dir(1, 2);
    dir.PixelAt(1, 0) = T(9);
    Prewitt(src, mag, dir, GradientMagnitude, T(1), T(0));
    EXPECT_EQ(mag.GetWidth(), 5);
    EXPECT_EQ(dir.GetWidth(), 2);
    EXPECT_EQ(dir.PixelAt(1, 0), T(9));
    if constexpr (std::is_same_v<T, unsigned char>) {
        TypeParam fresh(1, 1);
        EXPECT_EQ(ErrorOf([&] { Sobel(src, fresh, dir, GradientDirection, T(1), T(0)); }),
                  "[DGEdgeDirection] edge detection for direction does not work for images with unsigned pixels");
        EXPECT_EQ(ErrorOf([&] { Sobel(src, fresh, dir, GradientBoth, T(1), T(0)); }),
                  "[DGEdgeMagAndDir] edge detection for direction does not work for images with unsigned pixels");
        EXPECT_EQ(fresh.GetWidth(), 1);
        EXPECT_EQ(dir.GetWidth(), 2);
    } else {
        TypeParam mag2(1, 2);
        Prewitt(src, mag2, dir, GradientDirection, T(1), T(0));
        EXPECT_EQ(mag2.GetWidth(), 2);
        EXPECT_EQ(dir.GetWidth(), 5);
        // Any other selection value writes both.
        TypeParam mag3, dir3;
        Prewitt(src, mag3, dir3, static_cast<Gradient>(7), T(1), T(0));
        EXPECT_EQ(mag3.GetWidth(), 5);
        EXPECT_EQ(dir3.GetWidth(), 5);
    }
}

TYPED_TEST(GradientOperatorsTyped, SourceMayBeAnOutput) {
    using T = typename TypeParam::PixelType;
    TypeParam src = VerticalStep<TypeParam>(4, 5, 2, 10), dir, reference, refDir;
    Sobel(src, reference, refDir, GradientMagnitude, T(1), T(0));
    Sobel(src, src, dir, GradientMagnitude, T(1), T(0));
    EXPECT_TRUE(korv_edges_test::SameImage(src, reference));
}

TYPED_TEST(GradientOperatorsTyped, OneAndManyThreadsAgree) {
    using T = typename TypeParam::PixelType;
    const TypeParam src = korv_edges_test::Noise<TypeParam>(37, 53, 5);
    const Gradient g = std::is_same_v<T, unsigned char> ? GradientMagnitude : GradientBoth;
    TypeParam mag[2], dir[2];
    for (int parallel : {0, 1}) {
        korv_test::ParallelMode mode(parallel != 0);
        Scharr(src, mag[parallel], dir[parallel], g, T(20), T(30));
    }
    EXPECT_TRUE(korv_edges_test::SameImage(mag[0], mag[1]));
    EXPECT_TRUE(korv_edges_test::SameImage(dir[0], dir[1]));
}

TEST(GradientOperatorsTest, NamesItselfForAnEmptySource) {
    const Int16Image empty;
    Int16Image mag, dir;
    using Op = void (*)(const NumImage<short>&, NumImage<short>&, NumImage<short>&, Gradient, short, short);
    struct Case {
        Op op;
        const char* name;
    };
    for (const Case c : {Case{&Sobel<short>, "Sobel"}, Case{&Prewitt<short>, "Prewitt"}, Case{&Scharr<short>, "Scharr"},
                         Case{&FreiChen<short>, "FreiChen"}})
        EXPECT_EQ(ErrorOf([&] { c.op(empty, mag, dir, GradientBoth, 1, 0); }),
                  std::string("[") + c.name + "] src is not initialised");
}

TEST(GradientOperatorsTest, RealImagesDifferentiateInWholeNumbers) {
    // FreiChen on a float step of 10: 3410 / 100 = 34, not 34.1.
    const FloatImage src = VerticalStep<FloatImage>(3, 5, 2, 10);
    FloatImage mag, dir;
    FreiChen(src, mag, dir, GradientMagnitude, 1.0f, 0.0f);
    EXPECT_EQ(mag.PixelAt(1, 1), 34.0f);
    // An Int8 step of 40: the Sobel derivative 160 is stored as -96, so the step reads as
    // brighter to the left.
    const Int8Image step = VerticalStep<Int8Image>(3, 5, 2, 40);
    Int8Image m8, d8;
    Sobel(step, m8, d8, GradientBoth, char(31), char(0));
    EXPECT_EQ(m8.PixelAt(1, 1), 96);
    EXPECT_EQ(d8.PixelAt(1, 1), 97);  // trunc(pi x 31)
}

// The 3 x 3 masks take a direct pass; the same masks padded to 5 x 5 with zeros take the
// extension and the convolutions. Both must agree bit for bit, wrapped and fractional pixels
// included.
TYPED_TEST(GradientOperatorsTyped, DirectPassAgreesWithTheConvolutions) {
    using T = typename TypeParam::PixelType;
    const std::vector<int>& y = kAcrossRows;
    const std::vector<int>& x = kAcrossColumns;
    const std::vector<Gradient> selections = std::is_same_v<T, unsigned char>
                                                 ? std::vector<Gradient>{GradientMagnitude}
                                                 : std::vector<Gradient>{GradientMagnitude, GradientDirection, GradientBoth};
    // A 32-bit scale of 10^9 puts most scaled angles beyond the approximation's range: the
    // direct pass then takes the exact rule for them, across rows wider than its skip blocks.
    const T scales[] = {T(20), std::is_integral_v<T> && sizeof(T) == 4 ? T(1000000000) : T(-7)};
    for (auto [height, width] : {std::pair{9, 13}, {1, 1}, {1, 5}, {2, 2}, {5, 1}, {4, 150}}) {
        TypeParam src = korv_edges_test::Noise<TypeParam>(height, width, 3);
        for (std::int64_t i = 0; i < src.NrPixels(); i += 3)
            src.GetFirstPixelPtr()[i] = static_cast<T>(std::is_floating_point_v<T> ? 37.75 : 120);
        for (Gradient g : selections)
            for (int factor : {1, 7})
                for (T scale : scales) {
                    TypeParam mag3, dir3, mag5, dir5;
                    DGEdgeDetection(src, mag3, dir3, Mask3(y), factor, Mask3(x), 100, g, scale, T(9));
                    DGEdgeDetection(src, mag5, dir5, Padded5(y), factor, Padded5(x), 100, g, scale, T(9));
                    EXPECT_TRUE(korv_edges_test::SameImage(mag3, mag5)) << g << " " << factor << " " << width;
                    EXPECT_TRUE(korv_edges_test::SameImage(dir3, dir5))
                        << g << " " << factor << " " << width << " scale " << +scale;
                }
    }
}

// Real pixels whose weighted values leave the 32-bit range or are not numbers: each such term
// of the direct pass truncates to the smallest 32-bit integer, as the convolutions' terms do, in
// the vector body of a row and in its last, partial block.
template <class Img>
class RealGradientsTyped : public ::testing::Test {};
using RealClasses = ::testing::Types<FloatImage, DoubleImage>;
TYPED_TEST_SUITE(RealGradientsTyped, RealClasses);

TYPED_TEST(RealGradientsTyped, TermsOutsideTheIntegerRangeAgreeWithTheConvolutions) {
    using T = typename TypeParam::PixelType;
    constexpr T kInf = std::numeric_limits<T>::infinity();
    const T values[] = {T(37.75), T(-2.5),   T(3e7),          T(-3e7), T(1e10), std::numeric_limits<T>::quiet_NaN(),
                        kInf,     -kInf,     T(2147483520.0), T(-2147483648.0), T(0)};
    const std::vector<int>& y = kAcrossRows;
    const std::vector<int>& x = kAcrossColumns;
    std::mt19937 gen(11);
    for (const int width : {37, 150}) {
        TypeParam src = Synthetic<TypeParam>(6, width, [&](int, int) { return 0.0; });
        for (std::int64_t i = 0; i < src.NrPixels(); ++i) src.GetFirstPixelPtr()[i] = values[gen() % std::size(values)];
        for (const int factor : {1, 7}) {
            TypeParam mag3, dir3, mag5, dir5;
            DGEdgeDetection(src, mag3, dir3, Mask3(y), factor, Mask3(x), 100, GradientBoth, T(20), T(0));
            DGEdgeDetection(src, mag5, dir5, Padded5(y), factor, Padded5(x), 100, GradientBoth, T(20), T(0));
            EXPECT_TRUE(korv_edges_test::SameImage(mag3, mag5)) << width << " " << factor;
            EXPECT_TRUE(korv_edges_test::SameImage(dir3, dir5)) << width << " " << factor;
        }
    }
}

// Directions with a magnitude threshold: the direct pass takes the arc tangent only for the
// pixels that reach minEdge, packed together. Against the convolutions' per-pixel rule, on
// random rows around the vector widths and with thresholds from nothing kept to all kept.
template <class Img>
class SignedDirectionsTyped : public ::testing::Test {};
using SignedIntClasses = ::testing::Types<Int8Image, Int16Image, Int32Image>;
TYPED_TEST_SUITE(SignedDirectionsTyped, SignedIntClasses);

TYPED_TEST(SignedDirectionsTyped, ThresholdedDirectionsMatchThePerPixelRule) {
    using T = typename TypeParam::PixelType;
    const std::vector<int> y = {-1, -2, -1, 0, 0, 0, 1, 2, 1}, x = {-1, 0, 1, -2, 0, 2, -1, 0, 1};
    std::vector<int> wideY(25, 0), wideX(25, 0);
    for (int i = 0; i < 9; ++i) {
        wideY[static_cast<std::size_t>((i / 3 + 1) * 5 + i % 3 + 1)] = y[static_cast<std::size_t>(i)];
        wideX[static_cast<std::size_t>((i / 3 + 1) * 5 + i % 3 + 1)] = x[static_cast<std::size_t>(i)];
    }
    const Mask<int> padY(5, 5, 2, 2, wideY), padX(5, 5, 2, 2, wideX);
    const T minEdges[] = {std::numeric_limits<T>::min(), T(0), T(1), T(40), T(100), T(180),
                          std::numeric_limits<T>::max()};
    std::vector<int> widths;  // every vector tail of the packing
    for (int w = 1; w <= 70; ++w) widths.push_back(w);
    widths.insert(widths.end(), {97, 127, 128, 129, 130});
    for (const int width : widths) {
        TypeParam src = korv_edges_test::Noise<TypeParam>(5, width, static_cast<unsigned>(width));
        // Flat stretches give zero gradients, whose direction is exact.
        for (int c = 0; c < width / 3; ++c) src.PixelAt(c, 2) = src.PixelAt(c, 1) = src.PixelAt(c, 3) = T(7);
        for (T minEdge : minEdges)
            // A 32-bit scale of 10^9 sends most kept pixels to the exact rule, packed or not.
            for (T scale : {T(31), T(-17), sizeof(T) == 4 ? T(1000000000) : T(97)}) {
                TypeParam mag3, dir3, mag5, dir5;
                Sobel(src, mag3, dir3, GradientBoth, scale, minEdge);
                DGEdgeDetection(src, mag5, dir5, padY, 1, padX, 1, GradientBoth, scale, minEdge);
                EXPECT_TRUE(korv_edges_test::SameImage(mag3, mag5)) << width << " " << +minEdge;
                EXPECT_TRUE(korv_edges_test::SameImage(dir3, dir5)) << width << " " << +minEdge << " " << +scale;
            }
    }
}

// Integer derivatives with a divisor of 1 or -1 whose masks are a derivative pair (-a -b -a over
// a b a, or its transpose) are summed as weighted differences. Against the convolutions on the
// same masks padded to 5 x 5, with wrapping weights and with six-cell masks that only look alike,
// on full-range pixels and rows that end in every vector tail.
template <class Img>
class DerivativePairTyped : public ::testing::Test {};
using IntClasses = ::testing::Types<ByteImage, Int8Image, Int16Image, Int32Image>;
TYPED_TEST_SUITE(DerivativePairTyped, IntClasses);

TYPED_TEST(DerivativePairTyped, WeightedDifferencesMatchTheConvolutions) {
    using T = typename TypeParam::PixelType;
    auto across = [](int a, int b) { return std::vector<int>{-a, -b, -a, 0, 0, 0, a, b, a}; };
    auto along = [](int a, int b) { return std::vector<int>{-a, 0, a, -b, 0, b, -a, 0, a}; };
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        std::vector<int> y, x;
    };
    const Case cases[] = {
        {across(1, 2), along(1, 2)},       {across(3, 10), along(1, 1)},  {across(-7, 300), along(70000, -5)},
        {across(kMin, 3), along(2, kMin)},  // -INT_MIN wraps to itself
        {{-1, -2, -1, 0, 0, 0, 1, 2, 2}, {-1, 0, 1, -2, 0, 2, -1, 0, 2}},   // not symmetric
        {{-1, -2, -1, 0, 0, 0, 1, -2, 1}, {1, 0, 1, -2, 0, 2, -1, 0, 1}},   // a sign off
        {{1, 2, 1, 0, 0, 0, 1, 2, 1}, {-1, -2, -1, 0, 0, 0, 1, 2, 1}},      // a sum; x across rows
    };
    std::vector<int> widths;
    for (int w = 1; w <= 70; ++w) widths.push_back(w);
    widths.insert(widths.end(), {127, 128, 129});
    // Magnitudes where the sums of squares cannot wrap negative; the directions at a large scale
    // show the 32-bit derivatives (and the signed ones again).
    std::vector<Gradient> selections;
    if (sizeof(T) <= 2) selections.push_back(GradientMagnitude);
    if (!std::is_same_v<T, unsigned char>) selections.push_back(GradientDirection);
    const T scale = sizeof(T) == 4 ? T(1000000000) : T(sizeof(T) == 2 ? 1000 : 31);
    std::mt19937 random(11);
    std::uniform_int_distribution<long long> value(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    for (const int width : widths)
        for (const int height : {1, 3}) {
            const TypeParam src = Synthetic<TypeParam>(height, width, [&](int, int) { return static_cast<double>(value(random)); });
            for (std::size_t i = 0; i < std::size(cases); ++i)
                for (const int factor : {1, -1})
                    for (const Gradient g : selections) {
                        TypeParam mag3, dir3, mag5, dir5;
                        DGEdgeDetection(src, mag3, dir3, Mask3(cases[i].y), factor, Mask3(cases[i].x), factor, g, scale,
                                        T(0));
                        DGEdgeDetection(src, mag5, dir5, Padded5(cases[i].y), factor, Padded5(cases[i].x), factor, g, scale,
                                        T(0));
                        ASSERT_TRUE(korv_edges_test::SameImage(mag3, mag5) && korv_edges_test::SameImage(dir3, dir5))
                            << "case " << i << " factor " << factor << " " << g << " " << height << "x" << width;
                    }
        }
}
