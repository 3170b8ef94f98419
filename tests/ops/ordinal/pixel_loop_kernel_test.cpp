// The point and two-image pixel loops against plain per-pixel rules: every value (and every
// pair of values) of the 8-bit types, random 16- and 32-bit values with their edges, random
// reals with NaN, infinities, denormals and both zeros; a width that is no multiple of any
// vector width, on one thread and on all.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "ops/ordinal/min_max_pixel.h"
#include "ops/ordinal/pixel_loops.h"
#include "ops/ordinal/point_operations.h"
#include "ops/ordinal/select_replace.h"
#include "ops/ordinal/two_image_operations.h"
#include "tests/ops/parallel_mode.h"
#include "tests/support/random_pixels.h"
#include "tests/support/typed_images.h"

using namespace QZ_Korvcore_V3;

namespace {
template <class Img>
class PixelLoopKernelTest : public ::testing::Test {};
using OrdImageClasses = korv_test::OrdinalImageClasses;
TYPED_TEST_SUITE(PixelLoopKernelTest, OrdImageClasses);

constexpr std::int32_t kLoopWidth = 257;
// Past the size from which the pixel loops take their memory-bound form.
constexpr std::int64_t kLargeImageBytes = (std::int64_t{4} << 20) + 1;

// The values every test draws from: all of an 8-bit type, else the edges and random values.
template <class T>
std::vector<T> LoopSamples(std::mt19937& random) {
    return korv_test::SampleValues<T>(random, 3000);
}

// A kLoopWidth-wide image holding the values in order and over again, at least `minBytes` large.
template <class Img>
Img LoopImage(const std::vector<typename Img::PixelType>& values, std::int64_t minBytes = 0) {
    const std::int64_t rowBytes = kLoopWidth * static_cast<std::int64_t>(sizeof(typename Img::PixelType));
    const auto rows = static_cast<std::int32_t>(
        std::max<std::int64_t>((values.size() + kLoopWidth - 1) / kLoopWidth, (minBytes + rowBytes - 1) / rowBytes));
    Img img(rows, kLoopWidth);
    auto* p = img.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) p[i] = values[static_cast<std::size_t>(i) % values.size()];
    return img;
}

template <class T>
bool SameValue(T a, T b) {
    if constexpr (std::is_floating_point_v<T>)
        return (std::isnan(a) && std::isnan(b)) || a == b;
    else
        return a == b;
}

// The image after op, on one thread and on all, beside rule applied to each pixel of `before`
// (and of `other`), the rule's values made once for both.
template <class Img, class Op, class Rule>
void ExpectEveryPixel(const char* what, const Img& before, Op op, Rule rule) {
    const auto* b = before.GetFirstPixelPtr();
    std::vector<typename Img::PixelType> want(static_cast<std::size_t>(before.NrPixels()));
    for (std::int64_t i = 0; i < before.NrPixels(); ++i) want[static_cast<std::size_t>(i)] = rule(i, b[i]);
    for (const bool parallel : {false, true}) {
        SCOPED_TRACE(parallel ? "all threads" : "one thread");
        korv_test::ParallelMode mode(parallel);
        Img after(before);
        op(after);
        const auto* a = after.GetFirstPixelPtr();
        // The first pixel that differs, if any, in one assertion.
        const std::int64_t n = before.NrPixels();
        std::int64_t i = 0;
        while (i < n && SameValue(a[i], want[static_cast<std::size_t>(i)])) ++i;
        ASSERT_EQ(i, n) << what << " pixel " << i << ": " << +b[i] << " gave " << +a[i];
    }
}

// Wrapped to T's width from an exact 64-bit integer.
template <class T>
T WrapTo(std::int64_t v) {
    return static_cast<T>(v);
}
}  // namespace

TYPED_TEST(PixelLoopKernelTest, TwoImageOperations) {
    using T = typename TypeParam::PixelType;
    std::mt19937 random(11);
    const std::vector<T> values = LoopSamples<T>(random);
    // Every pair: dest runs through the values, src through them once per dest value (8-bit),
    // or src is the values shuffled.
    std::vector<T> dest, src;
    if constexpr (sizeof(T) == 1) {
        for (T d : values)
            for (T s : values) dest.push_back(d), src.push_back(s);
    } else {
        dest = values;
        src = values;
        std::shuffle(src.begin(), src.end(), random);
        dest.insert(dest.end(), values.begin(), values.end());  // each value against itself too
        src.insert(src.end(), values.begin(), values.end());
    }
    // Small images stay in the cache; large ones take the loops' memory-bound form.
    for (const std::int64_t minBytes : {std::int64_t{0}, kLargeImageBytes}) {
        const TypeParam d = LoopImage<TypeParam>(dest, minBytes), s = LoopImage<TypeParam>(src, minBytes);
        const T* sp = s.GetFirstPixelPtr();
        {
            SCOPED_TRACE(minBytes > 0 ? "large" : "small");
            ExpectEveryPixel(
                "Difference", d, [&](TypeParam& t) { Difference(t, s); },
                [&](std::int64_t i, T v) {
                    if constexpr (std::is_integral_v<T>)
                        return WrapTo<T>(std::llabs(std::int64_t{v} - std::int64_t{sp[i]}));
                    else
                        return static_cast<T>(std::fabs(v - sp[i]));
                });
            ExpectEveryPixel(
                "Max", d, [&](TypeParam& t) { Max(t, s); }, [&](std::int64_t i, T v) { return v > sp[i] ? v : sp[i]; });
            ExpectEveryPixel(
                "Min", d, [&](TypeParam& t) { Min(t, s); }, [&](std::int64_t i, T v) { return v < sp[i] ? v : sp[i]; });
            ExpectEveryPixel(
                "Mean", d, [&](TypeParam& t) { Mean(t, s); },
                [&](std::int64_t i, T v) {
                    // The Int32 sum wraps first.
                    if constexpr (std::is_same_v<T, int>)
                        return WrapTo<int>(std::int64_t{v} + sp[i]) / 2;
                    else if constexpr (std::is_integral_v<T>)
                        return static_cast<T>((std::int64_t{v} + sp[i]) / 2);
                    else
                        return static_cast<T>((sp[i] + v) * T(0.5));
                });
        }
    }
}

TYPED_TEST(PixelLoopKernelTest, OneImageOperations) {
    using T = typename TypeParam::PixelType;
    std::mt19937 random(12);
    const std::vector<T> samples = LoopSamples<T>(random);
    // Bounds inside the type's range, and the replacing value.
    const T low = std::is_signed_v<T> ? T(-5) : T(5), high = T(100), value = T(42);
    for (const std::int64_t minBytes : {std::int64_t{0}, kLargeImageBytes}) {
        const TypeParam img = LoopImage<TypeParam>(samples, minBytes);
        {
            SCOPED_TRACE(minBytes > 0 ? "large" : "small");
            ExpectEveryPixel(
                "Abs", img, [](TypeParam& t) { Abs(t); },
                [](std::int64_t, T v) {
                    if constexpr (std::is_unsigned_v<T>)
                        return v;
                    else if constexpr (std::is_integral_v<T>)
                        return WrapTo<T>(std::llabs(std::int64_t{v}));
                    else
                        return static_cast<T>(std::fabs(v));
                });
            ExpectEveryPixel(
                "ClipPixelValue", img, [&](TypeParam& t) { ClipPixelValue(t, low, high); },
                [&](std::int64_t, T v) { return v < low    ? low
                                                : v > high ? high
                                                           : v; });
            ExpectEveryPixel(
                "SetSelectedToValue", img, [&](TypeParam& t) { SetSelectedToValue(t, low, high, value); },
                [&](std::int64_t, T v) { return v >= low && v <= high ? value : v; });
            if constexpr (std::is_integral_v<T>) {
                // Reals with infinities among them have no finite mirror: their rule is the table test's.
                std::int64_t min = std::numeric_limits<std::int64_t>::max(),
                             max = std::numeric_limits<std::int64_t>::min();
                for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
                    min = std::min<std::int64_t>(min, img.GetFirstPixelPtr()[i]);
                    max = std::max<std::int64_t>(max, img.GetFirstPixelPtr()[i]);
                }
                ExpectEveryPixel(
                    "Invert", img, [](TypeParam& t) { Invert(t); },
                    [&](std::int64_t, T v) { return static_cast<T>(min + max - v); });
                // The stretch onto [low, high] and the gamma curve over [min, max], in double,
                // truncated to 32 bits (every result lies in the type's range here).
                const double span = static_cast<double>(max - min);
                const double scale = static_cast<double>(high - low) / span;
                ExpectEveryPixel(
                    "ContrastStretch", img, [&](TypeParam& t) { ContrastStretch(t, low, high); },
                    [&](std::int64_t, T v) {
                        return static_cast<T>(static_cast<std::int32_t>(static_cast<double>(v - min) * scale + low));
                    });
                ExpectEveryPixel(
                    "Gamma", img, [](TypeParam& t) { Gamma(t, 0.25); },
                    [&](std::int64_t, T v) {
                        const double q = static_cast<double>(v - min) / span;
                        return static_cast<T>(static_cast<std::int32_t>(std::pow(q, 0.25) * span + static_cast<double>(min)));
                    });
            }
        }
    }
}

namespace {
template <class T>
void ExpectExtremesAsMinMaxPixel(const OrdImage<T>& img, const std::string& what) {
    T min, max;
    MinMaxPixel(img, min, max);
    const auto [lo, hi] = ordinal_detail::MapExtremes(OpCode::Invert, img);
    // Bit for bit: a zero extreme keeps the sign MinMaxPixel gives it.
    EXPECT_EQ(std::memcmp(&lo, &min, sizeof(T)), 0) << what << ": " << +lo << " beside " << +min;
    EXPECT_EQ(std::memcmp(&hi, &max, sizeof(T)), 0) << what << ": " << +hi << " beside " << +max;
}
}  // namespace

// The extremes scanned in the map's pieces beside MinMaxPixel: the sample values (NaN,
// infinities, denormals, both zeros), a large image, zero extremes whose first zero is -0 or
// +0, and NaN first; on one thread and on all.
TYPED_TEST(PixelLoopKernelTest, ExtremesInTheMapsPieces) {
    using T = typename TypeParam::PixelType;
    std::mt19937 random(31);
    const std::vector<T> samples = LoopSamples<T>(random);
    for (const bool parallel : {false, true}) {
        korv_test::ParallelMode mode(parallel);
        const std::string where = parallel ? " all threads" : " one thread";
        ExpectExtremesAsMinMaxPixel(LoopImage<TypeParam>(samples), "samples" + where);
        ExpectExtremesAsMinMaxPixel(LoopImage<TypeParam>(samples, kLargeImageBytes), "large" + where);
        if constexpr (std::is_floating_point_v<T>) {
            const T nan = std::numeric_limits<T>::quiet_NaN();
            const std::vector<std::vector<T>> rows = {
                {nan, T(-5), -T(0), T(0), T(-3)}, {T(-5), T(0), -T(0), nan}, {T(0), -T(0), T(7)}, {-T(0), T(0), T(7)}};
            for (const std::vector<T>& row : rows) {
                std::vector<T> values;
                for (int k = 0; k < 3000; ++k) values.push_back(k % 997 < static_cast<int>(row.size()) ? row[k % 997] : row.back());
                ExpectExtremesAsMinMaxPixel(LoopImage<TypeParam>(values), "zeros" + where);
            }
            // The only zeros in the last pieces, the first of them of either sign; the other
            // pixels all above zero (a zero minimum) or all below (a zero maximum).
            for (const T other : {T(3), T(-3)}) {
                for (const T first : {-T(0), T(0)}) {
                    std::vector<T> values(20000, other);
                    values[values.size() - 900] = first;
                    values[values.size() - 20] = -first;
                    values[values.size() - 1] = first;
                    ExpectExtremesAsMinMaxPixel(LoopImage<TypeParam>(values), "late zeros" + where);
                }
            }
        }
    }
}

namespace {
// NaNs of distinct payloads and both signs, beside numbers, infinities and both zeros.
template <class T>
std::vector<T> NaNPayloadValues() {
    using Bits = std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>;
    const Bits kQuiet = std::bit_cast<Bits>(std::numeric_limits<T>::quiet_NaN());
    constexpr Bits kSign = Bits{1} << (8 * sizeof(T) - 1);
    std::vector<T> v;
    for (Bits payload : {Bits{1}, Bits{2}, Bits{77}}) {
        v.push_back(std::bit_cast<T>(kQuiet | payload));
        v.push_back(std::bit_cast<T>(kSign | kQuiet | payload));
    }
    const T inf = std::numeric_limits<T>::infinity();
    for (T x : {T(0), -T(0), T(1.5), T(-2), inf, -inf}) v.push_back(x);
    return v;
}
}  // namespace

// The real difference bit for bit as its rule, s >= d ? s - d : d - s: of two NaNs the one the
// subtraction passes on (the dest's), the sign of a NaN kept, infinity less infinity the
// processor's NaN; every pair, so each lands in every place of a vector and of the tail.
TEST(PixelLoopKernel, RealDifferenceKeepsTheBitsOfItsRule) {
    const auto check = []<class T>(T) {
        const std::vector<T> values = NaNPayloadValues<T>();
        std::vector<T> dest, src;
        for (T d : values)
            for (T s : values) dest.push_back(d), src.push_back(s);
        OrdImage<T> d(1, static_cast<std::int32_t>(dest.size())), s(1, static_cast<std::int32_t>(src.size()));
        std::copy(dest.begin(), dest.end(), d.GetFirstPixelPtr());
        std::copy(src.begin(), src.end(), s.GetFirstPixelPtr());
        Difference(d, s);
        for (std::size_t i = 0; i < dest.size(); ++i) {
            volatile T a = dest[i], b = src[i];  // the rule as the processor computes it, not folded
            const T want = b >= a ? b - a : a - b;
            const T got = d.GetFirstPixelPtr()[i];
            ASSERT_EQ(std::memcmp(&got, &want, sizeof(T)), 0) << sizeof(T) << "-byte pixel " << i;
        }
    };
    check(0.0f);
    check(0.0);
}
