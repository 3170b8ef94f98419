// The mask filters against a position-by-position reference, their refusals in order, and the
// cases whose arithmetic is easy to get wrong.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/numeric_cast.h"
#include "ops/filters/convolution.h"
#include "ops/filters/extreme_filters.h"
#include "ops/filters/local_extremum_filters.h"
#include "ops/filters/mean_filter.h"
#include "ops/filters/rank_filters.h"
#include "tests/ops/filters/filter_test_support.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/error_text.h"
#include "tests/support/image_fixtures.h"

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::Framed;
using korv_test::ImageOf;
using korv_test::MaskOf;

namespace {
// The same bits, except that any two NaNs match: the sign a NaN comes out with depends on which
// operand the processor sees first, which neither the arithmetic nor the compiler fixes.
template <class T>
bool SameBitsUpToNaN(const NumImage<T>& a, const NumImage<T>& b) {
    // The loop indexes both buffers by the pixel count of a, so the sizes must agree before it
    // runs.
    if (a.GetHeight() != b.GetHeight() || a.GetWidth() != b.GetWidth()) return false;
    for (std::int64_t i = 0; i < a.NrPixels(); ++i) {
        const T x = a.GetFirstPixelPtr()[i], y = b.GetFirstPixelPtr()[i];
        if constexpr (std::is_floating_point_v<T>)
            if (std::isnan(x) && std::isnan(y)) continue;
        // Comparing bytes tells 0.0 from -0.0, which == would take as equal.
        if (std::memcmp(&x, &y, sizeof(T)) != 0) return false;
    }
    return true;
}

// Each TYPED_TEST on this fixture runs once for every class in OrdinalImageClasses, with TypeParam
// as the image class and T as its pixel type.
template <class Img>
class MaskFilterTest : public ::testing::Test {};
TYPED_TEST_SUITE(MaskFilterTest, korv_test::OrdinalImageClasses);

constexpr FixEdge kEdges[] = {EdgeCopy, EdgeZero, EdgeRemove, EdgeExtend};

// Every filter of the frame with its selection-only mask, as one callable.
template <class T>
using Filter = std::function<void(const NumImage<T>&, NumImage<T>&, FixEdge, const Mask<int>&)>;

// The lambdas fix the extra arguments, background 0 for the local filters and divide factor 1 for
// Convolution, so that all eight share one signature. ReferenceOf assumes the same two values. The
// names do double duty: they choose the branch in ReferenceOf and form the bracketed prefix of the
// refusals, so they must match both.
template <class T>
std::vector<std::pair<const char*, Filter<T>>> SelectionFilters() {
    return {
        {"MaximumFilter", [](auto& s, auto& d, FixEdge e, auto& m) { MaximumFilter(s, d, e, m); }},
        {"MinimumFilter", [](auto& s, auto& d, FixEdge e, auto& m) { MinimumFilter(s, d, e, m); }},
        {"MeanFilter", [](auto& s, auto& d, FixEdge e, auto& m) { MeanFilter(s, d, e, m); }},
        {"MedianFilter", [](auto& s, auto& d, FixEdge e, auto& m) { MedianFilter(s, d, e, m); }},
        {"ModeFilter", [](auto& s, auto& d, FixEdge e, auto& m) { ModeFilter(s, d, e, m); }},
        {"LocalMaxFilter", [](auto& s, auto& d, FixEdge e, auto& m) { LocalMaxFilter(s, d, T(0), e, m); }},
        {"LocalMinFilter", [](auto& s, auto& d, FixEdge e, auto& m) { LocalMinFilter(s, d, T(0), e, m); }},
        {"Convolution", [](auto& s, auto& d, FixEdge e, auto& m) { Convolution(s, d, 1, e, m); }},
    };
}

// The reference of each filter, from the selected values in cell order and the origin pixel.
template <class T>
T ReferenceOf(const std::string& name, std::vector<T> v, const std::vector<int>& weights, T origin,
              const std::vector<T>& neighbours) {
    if (name == "MaximumFilter") {
        // The start is the lowest finite value and the comparison is strict. NaN compares false
        // and so is passed over, -infinity cannot replace the start, and of equal values the first
        // in cell order stays.
        T r = std::numeric_limits<T>::lowest();
        for (T p : v) r = p > r ? p : r;
        return r;
    }
    if (name == "MinimumFilter") {
        // The mirror of the maximum: a window of +infinity alone gives the largest finite value.
        T r = std::numeric_limits<T>::max();
        for (T p : v) r = p < r ? p : r;
        return r;
    }
    if (name == "MeanFilter") {
        // The sum runs in double for every pixel type, so float pixels do not lose low bits as
        // they would in a float sum.
        double s = 0;
        for (T p : v) s += p;
        return NumericCast<T>(s / static_cast<double>(v.size()));
    }
    if (name == "MedianFilter") {
        std::sort(v.begin(), v.end());
        // Index size / 2 is the upper middle of an even count: 1, 2, 3, 4 gives v[2], which is 3.
        // v is a copy, so sorting leaves the caller's cell order alone.
        return v[v.size() / 2];
    }
    if (name == "ModeFilter") {
        std::sort(v.begin(), v.end());
        T best = v[0];
        int bestCount = 0;
        for (T candidate : v) {
            const int count = static_cast<int>(std::count(v.begin(), v.end(), candidate));
            // Candidates come in ascending order and a later one must be strictly more frequent to
            // win, so a tie goes to the smallest value: 2, 2, 5, 5, 9 gives 2.
            if (count > bestCount) best = candidate, bestCount = count;
        }
        return best;
    }
    if (name == "LocalMaxFilter" || name == "LocalMinFilter") {
        // An origin equal to the background yields the background itself, so -0.0 comes out as
        // 0.0.
        if (origin == T(0)) return T(0);
        // Only a strictly greater or strictly smaller neighbour suppresses the origin. Equal
        // neighbours do not, which is why whole plateaus survive.
        for (T q : neighbours)
            if (name == "LocalMaxFilter" ? q > origin : q < origin) return T(0);
        return origin;
    }
    // Convolution with divide factor 1.
    std::uint32_t s = 0;
    // The sum is unsigned so that overflow wraps modulo 2^32 instead of being undefined as it is
    // for signed integers. For real pixels each product is formed in the pixel type and cut to an
    // integer before it is added: weight 2 on 2.7 adds 5, not 5.4.
    for (std::size_t j = 0; j < v.size(); ++j) {
        if constexpr (std::is_integral_v<T>)
            s += static_cast<std::uint32_t>(weights[j]) * static_cast<std::uint32_t>(v[j]);
        else
            s += static_cast<std::uint32_t>(TruncToInt32(static_cast<T>(static_cast<T>(weights[j]) * v[j])));
    }
    // Going back through a signed 32-bit value restores negative sums. A narrow integer type then
    // keeps the low bits: 9 x 255 = 2295 is stored in a byte as 247.
    return static_cast<T>(static_cast<std::int32_t>(s));
}
}  // namespace

TYPED_TEST(MaskFilterTest, EveryFilterMatchesThePositionByPositionReference) {
    using T = typename TypeParam::PixelType;
    const TypeParam src = korv_test::RandomImage<TypeParam>(9, 11, 7);
    for (const auto& [name, filter] : SelectionFilters<T>()) {
        // Seeds 1, 2 and 3 give masks of 2 x 3, 3 x 4 and 1 x 5 cells.
        for (unsigned seed : {1u, 2u, 3u}) {
            const Mask<int> mask = korv_test::RandomMask(1 + seed % 3, 2 + seed, seed);
            // Neighbours for the local filters: selected cells other than the origin's.
            auto at = [&, name = std::string(name)](const std::vector<T>& v, const std::vector<int>& w, T origin) {
                // v holds the selected cells alone, without their positions. The mask is therefore
                // walked again in the same row order to find which entry is the origin's and leave
                // it out.
                std::vector<T> neighbours;
                std::size_t k = 0;
                for (int y = 0; y < mask.height; ++y)
                    for (int x = 0; x < mask.width; ++x) {
                        // k must not advance on an unselected cell, or every later value would be
                        // paired with the wrong position.
                        if (mask.values[static_cast<std::size_t>(y * mask.width + x)] == 0) continue;
                        if (x != mask.orgX || y != mask.orgY) neighbours.push_back(v[k]);
                        ++k;
                    }
                return ReferenceOf<T>(name, v, w, origin, neighbours);
            };
            for (FixEdge edge : kEdges) {
                const Mask<int> before = mask;
                // EdgeExtend is modelled in two steps: Framed widens the source to suit the mask,
                // and the EdgeRemove reference of that takes the frame off again, which leaves the
                // size of the original source.
                const NumImage<T> expected = edge == EdgeExtend
                                                 ? korv_test::Reference<T>(Framed<T>(src, mask), EdgeRemove, mask, at)
                                                 : korv_test::Reference<T>(src, edge, mask, at);
                for (bool parallel : {false, true}) {
                    // mode lives to the end of the loop body, so it covers the filter call of this
                    // pass.
                    korv_test::ParallelMode mode(parallel);
                    // A fresh dest for each run keeps the size and pixels of the run before from
                    // hiding a result that was not written.
                    TypeParam dest;
                    filter(src, dest, edge, mask);
                    EXPECT_TRUE(static_cast<NumImage<T>&>(dest) == expected)
                        << name << " seed " << seed << " edge " << edge << " parallel " << parallel;
                }
                EXPECT_EQ(mask.values, before.values) << name << ": the caller's mask changed";
            }
        }
    }
}

// Masks with every cell selected take the separable, running-sum and histogram paths; images
// taller than a thread's share of rows, with the type's extremes (and for real types NaN,
// infinities and both zeros) so ties and NaN meet the row-by-row order.
TYPED_TEST(MaskFilterTest, FullMasksMatchTheReferenceWithExtremeValues) {
    using T = typename TypeParam::PixelType;
    using limits = std::numeric_limits<T>;
    // The median's reference sorts, which orders neither NaN nor the two zeros: it gets the
    // type's extremes only.
    auto imageWith = [](std::vector<T> specials) {
        TypeParam img = korv_test::RandomImage<TypeParam>(37, 23, 11, -128, 127);
        // Every fifth pixel takes the next special value in turn. The width 23 is no multiple of
        // 5, so the columns that are hit shift from row to row and the values meet in many
        // different windows.
        for (std::int64_t i = 0; i < img.NrPixels(); i += 5)
            img.GetFirstPixelPtr()[i] = specials[static_cast<std::size_t>(i / 5) % specials.size()];
        return img;
    };
    // specials starts as a copy of extremes, which works because extremes is declared before it.
    std::vector<T> extremes = {limits::lowest(), limits::max(), T(0)}, specials = extremes;
    if constexpr (std::is_floating_point_v<T>)
        specials.insert(specials.end(), {limits::quiet_NaN(), limits::infinity(), -limits::infinity(), T(-0.0)});
    const TypeParam withExtremes = imageWith(extremes), withSpecials = imageWith(specials);
    // A single cell, a row, a column and a centred square, then two masks with the origin on their
    // edge. The 4 x 6 mask with its origin at column 5 of row 0 reaches left and down but not
    // right or up, so mixing up two sides shows.
    const struct {
        int height, width, orgX, orgY;
    } shapes[] = {{1, 1, 0, 0}, {1, 4, 1, 0}, {5, 1, 0, 3}, {3, 3, 1, 1}, {4, 6, 5, 0}, {7, 5, 2, 6}};
    const char* names[] = {"MaximumFilter", "MinimumFilter", "MeanFilter", "MedianFilter", "Convolution"};
    for (const auto& [name, filter] : SelectionFilters<T>()) {
        // Of the filters in SelectionFilters, ModeFilter and the two local ones are left out here.
        // The names are compared as strings because equal literals need not share an address.
        if (std::find_if(std::begin(names), std::end(names), [&](const char* n) { return std::string(n) == name; }) ==
            std::end(names))
            continue;
        const TypeParam& src = std::string(name) == "MedianFilter" ? withExtremes : withSpecials;
        for (const auto& shape : shapes) {
            // Each cell holds 2 rather than 1. The selecting filters must treat that as plain
            // "selected", while Convolution must still double every pixel.
            const Mask<int> mask = MaskOf(shape.height, shape.width, shape.orgX, shape.orgY,
                                          std::vector<int>(static_cast<std::size_t>(shape.height * shape.width), 2));
            // The neighbour list can stay empty because the local filters, the one place where
            // ReferenceOf reads it, are skipped above.
            auto at = [name = std::string(name)](const std::vector<T>& v, const std::vector<int>& w, T origin) {
                return ReferenceOf<T>(name, v, w, origin, {});
            };
            for (FixEdge edge : kEdges) {
                const NumImage<T> expected = edge == EdgeExtend
                                                 ? korv_test::Reference<T>(Framed<T>(src, mask), EdgeRemove, mask, at)
                                                 : korv_test::Reference<T>(src, edge, mask, at);
                for (bool parallel : {false, true}) {
                    korv_test::ParallelMode mode(parallel);
                    TypeParam dest;
                    filter(src, dest, edge, mask);
                    // NaN is unequal even to itself, so results that hold it cannot be checked
                    // with a floating-point ==.
                    EXPECT_TRUE(SameBitsUpToNaN<T>(dest, expected))
                        << name << " " << shape.height << "x" << shape.width << " edge " << edge << " parallel "
                        << parallel;
                }
            }
        }
    }
}

TYPED_TEST(MaskFilterTest, AOneByOneMaskCopies) {
    using T = typename TypeParam::PixelType;
    const TypeParam src = korv_test::RandomImage<TypeParam>(4, 5, 3);
    // One cell of weight 1 makes maximum, minimum, mean, median and mode return the pixel itself.
    // Convolution cuts real products to integers, so there the equality also relies on the random
    // pixels being whole numbers.
    const Mask<int> identity = MaskOf(1, 1, 0, 0, {1});
    for (const auto& [name, filter] : SelectionFilters<T>()) {
        if (std::string(name).starts_with("Local")) continue;  // they suppress against a background
        // A mask of one cell has no border strips, so all four edge modes must give the same
        // full-size copy.
        for (FixEdge edge : kEdges) {
            TypeParam dest;
            filter(src, dest, edge, identity);
            EXPECT_TRUE(static_cast<const NumImage<T>&>(dest) == src) << name << " edge " << edge;
        }
    }
}

TYPED_TEST(MaskFilterTest, RefusalsComeInTheFrameOrder) {
    using T = typename TypeParam::PixelType;
    const TypeParam src(3, 4), empty;
    TypeParam dest(2, 2);
    const Mask<int> full = MaskOf(3, 3, 1, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1});
    const std::string strips =
        "[FixEdges] upper, lower, left or width outside imagewhen used in mask operation, origin is outside mask";
    // edge is an int so that the table can hold 4 and -1, which name no mode. It is cast at the
    // call.
    struct Case {
        const TypeParam* source;
        bool sameImage;
        Mask<int> mask;
        int edge;
        std::string message;  // after the filter's name, or a whole text starting with '['
    };
    // Most rows differ from a valid call in one respect. The 1 x 3 mask with its origin at column
    // 3 appears twice: under EdgeExtend the right border is 3 - 1 - 3 = -1 and the extension
    // refuses it, under EdgeCopy the offset table does. The 5 x 1 mask with origin row 1 reaches
    // three rows down, the full height of src. With origin row 2 and EdgeRemove, 3 - 2 - 2 = -1
    // rows would remain.
    const Case cases[] = {
        {&empty, false, full, EdgeCopy, "src is not initialised"},
        {&src, true, full, EdgeCopy, "src and dest are the same image"},
        {&src, false, Mask<int>(), EdgeCopy, "mask.size == 0"},
        {&src, false, MaskOf(1, 3, 3, 0, {1, 1, 1}), EdgeExtend,
         "[ExtendBorderHW] top, left, right and bottom should be >= 0"},
        {&src, false, full, 4, "[EdgeMaskFilterHW] Invalid operand edge"},
        {&src, false, full, -1, "[EdgeMaskFilterHW] Invalid operand edge"},
        {&src, false, MaskOf(1, 3, -1, 0, {1, 1, 1}), EdgeCopy, strips},
        {&src, false, MaskOf(5, 1, 0, 1, {1, 1, 1, 1, 1}), EdgeZero, strips},
        {&src, false, MaskOf(1, 3, 3, 0, {1, 1, 1}), EdgeCopy, "[InitMaskOffsetTab] origin of mask is outside of mask"},
        {&src, false, MaskOf(5, 1, 0, 2, {1, 1, 1, 1, 1}), EdgeRemove, "[ROI] height or width <= 0"},
    };
    for (const auto& [name, filter] : SelectionFilters<T>()) {
        for (const Case& c : cases) {
            // A message that starts with a bracket comes from a shared helper and reads the same
            // for each filter. The others carry the name of the filter that was called.
            const std::string expected = c.message[0] == '[' ? c.message : "[" + std::string(name) + "] " + c.message;
            const TypeParam before = dest;
            const std::string got = ErrorOf([&] {
                // src is const and cannot serve as a destination, so the same-image case passes
                // dest twice and does not use source.
                if (c.sameImage) filter(dest, dest, static_cast<FixEdge>(c.edge), c.mask);
                else filter(*c.source, dest, static_cast<FixEdge>(c.edge), c.mask);
            });
            EXPECT_EQ(got, expected) << name;
        }
    }
}

TEST(MaskFilterFrame, AMaskLargerThanTheImageCopiesOrClearsWithEdgeCopyAndZero) {
    const ByteImage src = ImageOf<ByteImage>(3, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // A 5 x 5 window does not fit into a 3 x 3 image at any position, so no maximum is computed
    // without a frame and the border rule decides every pixel.
    const Mask<int> wide(5, 5, 1);
    ByteImage dest;
    MaximumFilter(src, dest, EdgeCopy, wide);
    EXPECT_TRUE(dest == src);
    MaximumFilter(src, dest, EdgeZero, wide);
    EXPECT_TRUE(dest == ImageOf<ByteImage>(3, 3, std::vector<double>(9, 0)));
    MaximumFilter(src, dest, EdgeExtend, wide);
    // In the extended image every window takes in the 9 in the last corner, so the result is 9
    // throughout.
    EXPECT_TRUE(dest == ImageOf<ByteImage>(3, 3, std::vector<double>(9, 9)));
}

TEST(Convolution, IntegerArithmeticKeepsTheLowBitsAndTruncates) {
    const Mask<int> ones(3, 3, 1);
    struct Case {
        double pixel;
        int divideFactor;
        double expected;
    };
    // The sum is divided at full width and cut to a byte last. 2295 / 9 gives 255 back, which a
    // sum clipped to a byte would not. 2295 / 1 keeps its low eight bits, 247, and 90 / -9 = -10
    // is stored as 246.
    const Case byteCases[] = {{255, 9, 255}, {255, 1, 247}, {10, -9, 246}};
    for (const Case& c : byteCases) {
        ByteImage src = ImageOf<ByteImage>(3, 3, std::vector<double>(9, c.pixel)), dest;
        Convolution(src, dest, c.divideFactor, EdgeRemove, ones);
        EXPECT_EQ(dest.PixelAt(0, 0), c.expected) << c.pixel << " / " << c.divideFactor;
    }
    Int8Image i8 = ImageOf<Int8Image>(1, 2, {-3, -4}), out8;
    Convolution(i8, out8, 2, EdgeRemove, MaskOf(1, 2, 0, 0, {1, 1}));
    // -7 / 2 is cut toward zero to -3, not rounded down to -4.
    EXPECT_EQ(out8.PixelAt(0, 0), -3);
    // The one quotient outside 32 bits must not trap.
    Int32Image big = ImageOf<Int32Image>(1, 1, {-2147483648.0}), out32;
    // -2^31 divided by -1 is 2^31, one more than a 32-bit int holds, and the x86 divide
    // instruction faults on it. The call just has to return, so no pixel is checked.
    Convolution(big, out32, -1, EdgeCopy, MaskOf(1, 1, 0, 0, {1}));
}

TEST(Convolution, RealImagesWithAnIntegerMaskTruncateEveryProduct) {
    const Mask<int> ones(3, 3, 1);
    FloatImage half = ImageOf<FloatImage>(3, 3, std::vector<double>(9, 0.5)), out;
    // The integer mask cuts each product 0.5 to 0 before the sum, so there is nothing left to
    // divide.
    Convolution(half, out, 9, EdgeRemove, ones);
    EXPECT_EQ(out.PixelAt(0, 0), 0.0f);
    // With a real mask the products stay whole: 9 x 0.5 = 4.5, and 4.5 / 9 = 0.5.
    Convolution(half, out, 9.0f, EdgeRemove, Mask<float>(3, 3, 1.0f));
    EXPECT_EQ(out.PixelAt(0, 0), 0.5f);
    FloatImage f27 = ImageOf<FloatImage>(3, 3, std::vector<double>(9, 2.7));
    Convolution(f27, out, 1, EdgeRemove, ones);
    // Each 2.7 counts as 2, so nine of them give 18 rather than 24.3.
    EXPECT_EQ(out.PixelAt(0, 0), 18.0f);
    FloatImage large = ImageOf<FloatImage>(1, 2, {16777216.0, 1.0});
    Convolution(large, out, 1, EdgeRemove, MaskOf(1, 2, 0, 0, {1, 1}));
    // 16777217 is 2^24 + 1, which float cannot hold. It lies midway between two floats, and the
    // tie goes to the even one, 16777216.
    EXPECT_EQ(out.PixelAt(0, 0), 16777216.0f);
    // An all-zero real mask divides 0.0 by the factor: -0.0 for a negative one.
    DoubleImage d = ImageOf<DoubleImage>(1, 1, {5}), dout;
    Mask<double> zero(1, 1, 0.0);
    Convolution(d, dout, -2.0, EdgeCopy, zero);
    // -0.0 == 0.0 holds, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(dout.PixelAt(0, 0)) && dout.PixelAt(0, 0) == 0.0);
    // -0.0 compares equal to zero, so it is refused as a divisor just like 0.0.
    EXPECT_EQ(ErrorOf([&] { Convolution(d, dout, -0.0, EdgeCopy, zero); }), "[Convolution] divideFactor = 0");
}

// Real masks on real images: each sum in cell order in the pixel precision, then divided, bit
// for bit, with infinities and NaN among the pixels and masks of every cell count up to 5 x 5.
template <class T>
void ExpectRealConvolutionInCellOrder() {
    using Img = std::conditional_t<std::is_same_v<T, float>, FloatImage, DoubleImage>;
    Img src = korv_test::RandomImage<Img>(12, 70, 21);
    // The three special pixels lie at least 20 columns apart and no mask is wider than 5, so no
    // window holds two of them. Each one's effect is seen by itself.
    src.PixelAt(5, 3) = std::numeric_limits<T>::infinity();
    src.PixelAt(30, 6) = -std::numeric_limits<T>::infinity();
    src.PixelAt(50, 9) = std::numeric_limits<T>::quiet_NaN();
    std::mt19937 gen(3);
    for (int cells = 1; cells <= 25; ++cells) {
        // h is cells / 5 rounded up and w is cells / h rounded up, so the mask has room for at
        // least cells entries. Seven cells give 2 x 4, whose eighth entry keeps the 0 set below.
        const int h = (cells + 4) / 5, w = (cells + h - 1) / h;
        Mask<T> mask(h, w, T(0));
        // The weights run from -10 to about 10.6 in steps of 1/97. Most of these have no exact
        // binary form, so adding the products in another order can change the last bits.
        for (int k = 0; k < cells; ++k) mask.values[static_cast<std::size_t>(k)] = static_cast<T>(gen() % 2001) / T(97) - T(10);
        const T divide = T(3.5);
        auto at = [&](const std::vector<T>& v, const std::vector<T>& weights, T) {
            // The sum is kept in T and not in double: for float images each step has to round as
            // float does, or the bytes would differ.
            T sum = 0;
            for (std::size_t j = 0; j < v.size(); ++j) sum = sum + weights[j] * v[j];
            return sum / divide;
        };
        Img dest;
        Convolution(src, dest, divide, EdgeRemove, mask);
        EXPECT_TRUE(korv_test::SameBytes(dest, korv_test::Reference<T>(src, EdgeRemove, mask, at))) << cells << " cells";
    }
}

TEST(Convolution, RealMasksSumInCellOrder) {
    ExpectRealConvolutionInCellOrder<float>();
    ExpectRealConvolutionInCellOrder<double>();
}

TEST(Convolution, ColourChannelsSaturateWrapAndCycle) {
    // Fills the image with one pixel value and convolves it. EdgeRemove with a mask as large as
    // the image leaves a single position, so the pixel at (0, 0) is the whole result.
    auto one = [](auto img, auto pixel, auto mask, auto factor) {
        decltype(img) dest;
        for (std::int64_t i = 0; i < img.NrPixels(); ++i) img.GetFirstPixelPtr()[i] = pixel;
        Convolution(img, dest, factor, EdgeRemove, mask);
        return dest.PixelAt(0, 0);
    };
    // Sets each field of a square mask by hand, for cell types that are pixels or complex numbers.
    // size and the length of values must both equal side x side.
    auto maskOf = [](int side, auto value) {
        Mask<decltype(value)> m;
        m.height = m.width = side;
        m.size = side * side;
        m.orgX = m.orgY = side / 2;
        m.values.assign(static_cast<std::size_t>(side * side), value);
        return m;
    };
    // The channel sums 1800, 900 and 450 all stop at 255 before the division, and 255 / 9 is cut
    // to 28. The HSV case below starts from 900 in each channel: the hue wraps to 900 - 768 = 132
    // and gives 14, while the other two stop at 255 and give 28.
    EXPECT_EQ(one(RGB888Image(3, 3), RGB888Pixel(200, 100, 50), maskOf(3, RGB888Pixel(1, 1, 1)), RGB888Pixel(9, 9, 9)),
              RGB888Pixel(28, 28, 28));
    // The sum 180 stays below 255, so the mean comes back exact.
    EXPECT_EQ(one(RGB888Image(3, 3), RGB888Pixel(20, 20, 20), maskOf(3, RGB888Pixel(1, 1, 1)), RGB888Pixel(9, 9, 9)),
              RGB888Pixel(20, 20, 20));
    // HSV holds the hue first in text form: it cycles, V and S saturate.
    EXPECT_EQ(one(HSV888Image(3, 3), HSV888Pixel(100, 100, 100), maskOf(3, HSV888Pixel(1, 1, 1)), HSV888Pixel(9, 9, 9)),
              HSV888Pixel(14, 28, 28));
    using P16 = RGB161616Pixel;
    // 16-bit RGB channels wrap instead of stopping at the top: 270000 modulo 65536 is 7856, and
    // 7856 / 9 is cut to 872.
    EXPECT_EQ(one(RGB161616Image(3, 3), P16(30000, 30000, 30000), maskOf(3, P16(1, 1, 1)), P16(9, 9, 9)),
              P16(872, 872, 872));
    EXPECT_EQ(one(RGB161616Image(1, 1), P16(-25536, 30000, 0), maskOf(1, P16(1, 1, 1)), P16(2, 2, 2)),
              P16(-12768, 15000, 0));  // 40000 read as -25536 halves to -12768, that is 52768
    // A 16-bit hue of 32767 comes round to 0, while the other two channels pass unchanged.
    EXPECT_EQ(one(HSV161616Image(1, 1), HSV161616Pixel(32767, 5, 6), maskOf(1, HSV161616Pixel(1, 1, 1)),
                  HSV161616Pixel(1, 1, 1)),
              HSV161616Pixel(0, 5, 6));
    EXPECT_EQ(ErrorOf([&] {
                  one(RGB888Image(1, 1), RGB888Pixel(), maskOf(1, RGB888Pixel(1, 1, 1)), RGB888Pixel(0, 0, 0));
              }),
              "[Convolution] divideFactor = 0");
    using C = std::complex<float>;
    // (2 + 3i) x i = -3 + 2i, so the mask cell takes part as a full complex number and not channel
    // by channel.
    EXPECT_EQ(one(ComplexFloatImage(1, 1), C(2, 3), maskOf(1, C(0, 1)), C(1, 0)), C(-3, 2));
    using Z = std::complex<double>;
    const Z inf = one(ComplexDoubleImage(1, 1), Z(1, INFINITY), maskOf(1, Z(1, 0)), Z(2, 0));
    // In complex arithmetic the real part takes in the infinite imaginary part times a zero one,
    // which is NaN. The test pins that this NaN is not tidied away.
    EXPECT_TRUE(std::isnan(inf.real()));
}

TEST(ExtremeFilters, NaNNeverWinsAndInfinitiesGiveTheFiniteStart) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    const Mask<int> pair = MaskOf(1, 2, 0, 0, {1, 1});
    FloatImage out;
    MaximumFilter(ImageOf<FloatImage>(1, 2, {nan, -3}), out, EdgeRemove, pair);
    EXPECT_EQ(out.PixelAt(0, 0), -3.0f);
    // No NaN replaces the start value, so the lowest finite float is what remains.
    MaximumFilter(ImageOf<FloatImage>(1, 2, {nan, nan}), out, EdgeRemove, pair);
    EXPECT_EQ(out.PixelAt(0, 0), std::numeric_limits<float>::lowest());
    // Infinity is not below the start value, the largest finite float, so that start value is the
    // result.
    MinimumFilter(ImageOf<FloatImage>(1, 2, {inf, inf}), out, EdgeRemove, pair);
    EXPECT_EQ(out.PixelAt(0, 0), std::numeric_limits<float>::max());
    // Of equal extremes the first in cell order stays: -0.0 before +0.0.
    MaximumFilter(ImageOf<FloatImage>(1, 2, {-0.0, 0.0}), out, EdgeRemove, pair);
    EXPECT_TRUE(std::signbit(out.PixelAt(0, 0)));
    Int8Image i8;
    // With no cell selected there is nothing to compare and the start value of the type, -128,
    // comes out. No refusal is raised.
    MaximumFilter(ImageOf<Int8Image>(1, 2, {5, 7}), i8, EdgeRemove, MaskOf(1, 2, 0, 0, {0, 0}));
    EXPECT_EQ(i8.PixelAt(0, 0), -128);
}

TEST(MeanFilter, SumsInDoubleAndStoresByThePlainCast) {
    FloatImage f;
    // In double the sum is 16777218, exactly 3 x 5592406. A float sum would drop both ones and
    // miss the result.
    MeanFilter(ImageOf<FloatImage>(1, 3, {16777216, 1, 1}), f, EdgeRemove, MaskOf(1, 3, 1, 0, {1, 1, 1}));
    EXPECT_EQ(f.PixelAt(0, 0), 5592406.0f);
    Int8Image i8;
    // The mean -2.5 is cut toward zero to -2.
    MeanFilter(ImageOf<Int8Image>(1, 2, {-3, -2}), i8, EdgeRemove, MaskOf(1, 2, 0, 0, {1, 1}));
    EXPECT_EQ(i8.PixelAt(0, 0), -2);
    Int32Image i32;
    // With no cell selected the quotient is 0.0 / 0, a NaN, and the pixel expected for it is the
    // lowest int.
    MeanFilter(ImageOf<Int32Image>(1, 2, {4, 5}), i32, EdgeRemove, MaskOf(1, 2, 0, 0, {0, 0}));
    EXPECT_EQ(i32.PixelAt(0, 0), std::numeric_limits<int>::min());
}

// Float windows may be summed in any order where every sum is exact: the results must still be
// those of the cell-by-cell double sum, bit for bit, on both sides of the exactness bound and
// with values that rule it out.
TEST(MeanFilter, FloatWindowsGiveTheCellByCellSumBitForBit) {
    // Pixels of full 24-bit mantissas with exponents in [lowest, lowest + spread]; a few special
    // values may be put in.
    auto image = [](unsigned seed, int lowest, int spread, std::vector<float> special) {
        // The mask and the OR give an integer from 2^23 up to 2^24 - 1, so all 24 bits of a float
        // are in use. Scaling by 2^(e - 23) puts its magnitude at 2^e or above and below 2^(e +
        // 1).
        std::mt19937 gen(seed);
        FloatImage img(23, 31);
        for (int y = 0; y < img.GetHeight(); ++y)
            for (int x = 0; x < img.GetWidth(); ++x) {
                const double mantissa = static_cast<double>((gen() & 0x7fffffu) | 0x800000u);
                const int e = lowest + static_cast<int>(gen() % static_cast<unsigned>(spread + 1));
                img.PixelAt(x, y) = static_cast<float>(std::ldexp(gen() % 2 ? mantissa : -mantissa, e - 23));
            }
        // The special values go to row 7 at columns 3, 8, 13 and so on. Five columns between them
        // keep any two out of the same 3 x 3 window.
        for (std::size_t i = 0; i < special.size(); ++i) img.PixelAt(static_cast<int>(3 + 5 * i), 7) = special[i];
        return img;
    };
    // The bound comes from the 53 bits of a double. The 24 bits of a float, the spread of the
    // exponents and the growth of the sum must fit into them: 24 + 25 + 4, 24 + 24 + 5 and 24 + 21
    // + 8 each make 53. The growth is the binary logarithm of the cell count, rounded up: 4 for 9
    // cells, 5 for 25 and 8 for 225.
    struct Case {
        const char* what;
        FloatImage src;
        int side;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // A 3 x 3 window takes k = 4 bits of growth, 5 x 5 takes 5, 15 x 15 takes 8: exponents may
    // then lie 25, 24 and 21 apart.
    const Case cases[] = {
        {"on the bound, 3x3", image(1, -3, 25, {}), 3},
        {"past the bound, 3x3", image(2, -3, 26, {}), 3},
        {"on the bound, 5x5", image(3, 10, 24, {}), 5},
        {"past the bound, 5x5", image(4, 10, 25, {}), 5},
        {"on the bound, 15x15", image(5, -40, 21, {}), 15},
        {"past the bound, 15x15", image(6, -40, 22, {}), 15},
        {"tiny and huge", image(7, -120, 240, {}), 5},
        {"zeros of both signs", image(8, 0, 3, {0.0f, -0.0f, -0.0f, 0.0f}), 3},
        {"an infinity", image(9, 0, 3, {inf}), 3},
        {"a NaN", image(10, 0, 3, {std::numeric_limits<float>::quiet_NaN()}), 3},
        {"subnormals", image(11, -149, 12, {}), 3},
        // Cell order loses the 1 beside 2^60; a sum of the columns first would keep it.
        {"order decides", ImageOf<FloatImage>(3, 3, {0x1p60, 1, 0, -0x1p60, 0, 0, 0, 0, 0}), 3},
    };
    for (const Case& c : cases) {
        const Mask<int> full(c.side, c.side, 1);
        // The yardstick is the plain sum in cell order, divided once and rounded to float once. A
        // faster route has to land on these same bits.
        const auto mean = [](const std::vector<float>& v, const std::vector<int>&, float) {
            double sum = 0.0;
            for (float p : v) sum += static_cast<double>(p);
            return static_cast<float>(sum / static_cast<double>(v.size()));
        };
        // EdgeCopy computes the windows that lie inside the image, and EdgeExtend adds those over
        // the replicated border, where cells repeat.
        for (FixEdge edge : {EdgeCopy, EdgeExtend}) {
            const NumImage<float> expected = edge == EdgeExtend
                                                 ? korv_test::Reference<float>(Framed<float>(c.src, full), EdgeRemove, full, mean)
                                                 : korv_test::Reference<float>(c.src, edge, full, mean);
            FloatImage dest;
            MeanFilter(c.src, dest, edge, full);
            EXPECT_TRUE(SameBitsUpToNaN(static_cast<const NumImage<float>&>(dest), expected)) << c.what << " edge " << edge;
        }
    }
}

// Each window's quotient against the double division of its sum, truncated: every sum n pixels
// of an 8-bit type can have (up to the ends of the 16-bit sums), and for the wider types the sums beside each of many multiples of n
// and at the ends. One window per row, a row of n pixels adding up to its sum.
TYPED_TEST(MaskFilterTest, MeanOfEverySumIsItsTruncatedQuotient) {
    using T = typename TypeParam::PixelType;
    if constexpr (std::is_integral_v<T>) {
        const long long lowest = std::numeric_limits<T>::lowest(), highest = std::numeric_limits<T>::max();
        // Besides 257, whose byte sums reach 65535, 256 pixels of -128 sum to -32768, the low end
        // of a signed 16-bit sum.
        std::vector<int> counts{225, 256, 257};  // 257 x 255 fills 16 bits
        for (int n = 2; n <= 50; ++n) counts.push_back(n);
        for (int n : counts) {
            std::vector<long long> sums;
            if (sizeof(T) == 1) {
                for (long long s = n * lowest; s <= n * highest; ++s) sums.push_back(s);
            } else {
                // Walking all sums of a wider type would take too long, so about a thousand pixel
                // values k spread over the range stand for them, each with the sums from k x n - 2
                // to k x n + 2, where a truncated quotient changes.
                const long long step = (highest - lowest) / 997;
                // Stopping one step short of highest keeps k x n + 2 within n x highest. At k =
                // lowest the test below drops the sums that no n pixels can reach.
                for (long long k = lowest; k <= highest - step; k += step)
                    for (long long d = -2; d <= 2; ++d)
                        if (k * n + d >= n * lowest) sums.push_back(k * n + d);
                // Adds the three sums at either end, since the loop above stops short of the top.
                for (long long d = 0; d < 3; ++d) sums.insert(sums.end(), {n * lowest + d, n * highest - d});
            }
            // A mask of 1 x n on rows of n pixels leaves one position per row, so row r of dest
            // holds the mean of sums[r].
            TypeParam src(static_cast<int>(sums.size()), n);
            for (std::size_t r = 0; r < sums.size(); ++r) {
                // The surplus is handed out greedily: each pixel takes as much as the type allows
                // until nothing is left. For three bytes and a sum of 300 the row is 255, 45, 0.
                long long left = sums[r] - n * lowest;  // above the lowest pixels, at most n x (highest - lowest)
                for (int x = 0; x < n; ++x) {
                    const long long add = std::min(left, highest - lowest);
                    src.PixelAt(x, static_cast<int>(r)) = static_cast<T>(lowest + add);
                    left -= add;
                }
            }
            TypeParam dest;
            MeanFilter(src, dest, EdgeRemove, Mask<int>(1, n, 1));
            for (std::size_t r = 0; r < sums.size(); ++r) {
                // Even for 32-bit pixels the sums stay far below 2^53, so the conversion to double
                // is exact and the division is the first step that can round.
                const auto expected = static_cast<T>(static_cast<double>(sums[r]) / n);
                ASSERT_EQ(dest.PixelAt(0, static_cast<int>(r)), expected) << "n " << n << " sum " << sums[r];
            }
        }
    }
}

// Windows whose sum is an exact multiple of the cell count: the quotient must come out whole
// (a reciprocal alone rounds some of them just below). Rows of one value each, for many values.
TYPED_TEST(MaskFilterTest, MeanOfEqualValuesIsThatValue) {
    using T = typename TypeParam::PixelType;
    // 256 rows let a byte image take each of its values once. The other types run in steps of 97
    // from -12416 to 12319. Where the cast wraps these into 8 bits, the odd step still makes all
    // 256 values occur.
    const int rows = 256;
    TypeParam src(rows, 60);
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < 60; ++x)
            src.PixelAt(x, y) = static_cast<T>(std::is_same_v<T, unsigned char> ? y : (y - 128) * 97);
    // The widest window, 49, still leaves twelve positions in a row of 60.
    for (int n : {3, 5, 7, 9, 11, 13, 25, 41, 49}) {
        TypeParam dest;
        MeanFilter(src, dest, EdgeRemove, Mask<int>(1, n, 1));
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < dest.GetWidth(); ++x)
                ASSERT_EQ(dest.PixelAt(x, y), src.PixelAt(0, y)) << "n " << n << " row " << y;
    }
}

// Rows wide enough for the blocks of many positions that sum cell by cell, and their tails: every
// position still adds its cells in table order. Real pixels span 2^-30 .. 2^30, so that another
// order would round differently.
TYPED_TEST(MaskFilterTest, MeanOfWideRowsAddsEachWindowsCellsInOrder) {
    using T = typename TypeParam::PixelType;
    // 157 columns leave 155 positions for a mask three cells wide and 153 for one of five. Both
    // are odd, so blocks of any even length leave a tail.
    TypeParam src = korv_test::RandomImage<TypeParam>(11, 157, 5);
    if constexpr (std::is_floating_point_v<T>) {
        T* p = src.GetFirstPixelPtr();
        // The exponent cycles through -30 to 30 along the buffer, so neighbouring cells differ in
        // size and rounding depends on the order. Adding 0.375 keeps whole-number pixels, zero
        // among them, from turning into zeros that would add nothing.
        for (std::int64_t i = 0; i < src.NrPixels(); ++i)
            p[i] = static_cast<T>(std::ldexp(p[i] + T(0.375), static_cast<int>(i % 61) - 30));
    }
    // Two random masks and a full one, so that the sums are checked for scattered cells as well as
    // for a solid block.
    const Mask<int> masks[] = {korv_test::RandomMask(3, 5, 4), korv_test::RandomMask(4, 3, 9), Mask<int>(3, 3, 1)};
    auto at = [](const std::vector<T>& v, const std::vector<int>& w, T origin) {
        return ReferenceOf<T>("MeanFilter", v, w, origin, {});
    };
    for (const Mask<int>& mask : masks) {
        for (FixEdge edge : kEdges) {
            const NumImage<T> expected = edge == EdgeExtend
                                             ? korv_test::Reference<T>(Framed<T>(src, mask), EdgeRemove, mask, at)
                                             : korv_test::Reference<T>(src, edge, mask, at);
            TypeParam dest;
            MeanFilter(src, dest, edge, mask);
            EXPECT_TRUE(static_cast<NumImage<T>&>(dest) == expected) << mask.height << "x" << mask.width << " edge " << edge;
        }
    }
}

TEST(RankFilters, MedianIsTheUpperMiddleAndModeTheSmallestMostFrequent) {
    struct Case {
        std::vector<double> window;
        double median, mode;
    };
    // In the first window, sorted 1, 2, 3, 4, the upper middle is 3, and as each value occurs once
    // the smallest, 1, is the mode. In the second, 2 and 5 both occur twice: the median is 5, and
    // the tie for the mode goes to 2.
    const Case cases[] = {
        {{4, 1, 3, 2}, 3, 1},
        {{5, 5, 2, 2, 9}, 5, 2},
        {{7, 3, 9}, 7, 3},
        {{4, 4, 4, 1, 1}, 4, 4},
        {{9, 1, 8, 2, 7, 3, 6, 4, 5}, 5, 1},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.window.size());
        // The mask is as wide as the image, so EdgeRemove leaves one position and the window is
        // the whole row.
        const Mask<int> row = MaskOf(1, n, 0, 0, std::vector<int>(static_cast<std::size_t>(n), 1));
        Int16Image median, mode;
        MedianFilter(ImageOf<Int16Image>(1, n, c.window), median, EdgeRemove, row);
        ModeFilter(ImageOf<Int16Image>(1, n, c.window), mode, EdgeRemove, row);
        EXPECT_EQ(median.PixelAt(0, 0), c.median);
        EXPECT_EQ(mode.PixelAt(0, 0), c.mode);
    }
    ByteImage src(3, 3), dest;
    // An empty selection has no middle element, so the median refuses it. The maximum and the
    // mean, tested above, return a value instead.
    EXPECT_EQ(ErrorOf([&] { MedianFilter(src, dest, EdgeCopy, Mask<int>(3, 3, 0)); }),
              "[MedianFilter] mask has no cell set");
}

// Real windows holding NaN or -0 leave the median to the selection itself, position by
// position; elsewhere in the same rows the fast path must agree with it bit for bit.
template <class Img>
void ExpectMedianOfSpecialRealsAsSelected() {
    using T = typename Img::PixelType;
    // Seven possible whole values, or reals between -3 and 3, over 150 columns leave long
    // stretches without a special value beside those that hold one.
    Img src = korv_test::RandomImage<Img>(9, 150, 4, -3, 3);  // many ties, many zeros
    // The NaN and the run of -0.0 sit in different rows and far apart in columns, so ordinary
    // windows surround both.
    src.PixelAt(100, 4) = std::numeric_limits<T>::quiet_NaN();
    for (int x = 10; x < 20; ++x) src.PixelAt(x, 2) = T(-0.0);
    // When 0.0 and -0.0 tie, which of them nth_element leaves in the middle depends on the order
    // it is given. The reference must therefore hand it the values in cell order, and must not
    // sort them first.
    auto select = [](std::vector<T> v, const std::vector<int>&, T) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    for (const Mask<int>& mask : {Mask<int>(3, 3, 1), korv_test::RandomMask(3, 4, 8)}) {
        Img dest;
        MedianFilter(src, dest, EdgeRemove, mask);
        // The comparison is by bytes because == would accept 0.0 for -0.0 and reject a matching
        // NaN.
        EXPECT_TRUE(korv_test::SameBytes(dest, korv_test::Reference<T>(src, EdgeRemove, mask, select)))
            << typeid(T).name() << " " << mask.height << "x" << mask.width;
    }
}

TEST(RankFilters, MedianOfRealWindowsWithNaNOrNegativeZeroIsTheSelectionsValue) {
    ExpectMedianOfSpecialRealsAsSelected<FloatImage>();
    ExpectMedianOfSpecialRealsAsSelected<DoubleImage>();
}

TEST(LocalExtremumFilters, KeepPeaksAndPlateausAgainstTheBackground) {
    const ByteImage src = ImageOf<ByteImage>(5, 5, {10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 10, 50, 10, 10,
                                                    10, 10, 10, 10, 10, 10, 10, 10, 10, 10});
    const Mask<int> full(3, 3, 1);
    ByteImage dest;
    LocalMaxFilter(src, dest, static_cast<unsigned char>(0), EdgeRemove, full);
    // Each of the nine inner positions sees the 50. The tens around it have a greater neighbour
    // and fall to the background, and just the peak stays.
    EXPECT_TRUE(dest == ImageOf<ByteImage>(3, 3, {0, 0, 0, 0, 50, 0, 0, 0, 0}));
    LocalMinFilter(src, dest, static_cast<unsigned char>(0), EdgeRemove, full);
    // For the minimum the tens have no smaller neighbour and stay as a plateau, while the 50 is
    // suppressed.
    EXPECT_TRUE(dest == ImageOf<ByteImage>(3, 3, {10, 10, 10, 10, 0, 10, 10, 10, 10}));
    // The border strips are never set to the background.
    LocalMaxFilter(src, dest, static_cast<unsigned char>(99), EdgeCopy, full);
    // The corner keeps its copied 10, although the background is 99.
    EXPECT_EQ(dest.PixelAt(0, 0), 10);
    FloatImage f;
    LocalMaxFilter(ImageOf<FloatImage>(1, 1, {-0.0}), f, 0.0f, EdgeCopy, MaskOf(1, 1, 0, 0, {1}));
    // -0.0 equals the background 0.0, so the background value is stored in its place and the sign
    // is gone.
    EXPECT_FALSE(std::signbit(f.PixelAt(0, 0)));
}
