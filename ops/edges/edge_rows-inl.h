// Included once per target (no include guard of its own): the rows of the edge operators' rules
// (ops/edges/edge_pixels.h) in vector lanes, for the sources that compile them per target.
#if defined(KORV_OPS_EDGES_EDGE_ROWS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_EDGES_EDGE_ROWS_INL_H_
#undef KORV_OPS_EDGES_EDGE_ROWS_INL_H_
#else
#define KORV_OPS_EDGES_EDGE_ROWS_INL_H_
#endif

#include <hwy/highway.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "ops/edges/edge_pixels.h"
#include "ops/edges/square_root.h"
#include "simd/arctan_series.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::edge_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Square roots of a run in vector lanes (the library call per element kept loops scalar); the
// instruction rounds correctly, as the library does, so the results are the same.
template <class F>
HWY_INLINE void SqrtRun(const F* in, F* out, std::int32_t n) {
    const hn::ScalableTag<F> d;
    const auto lanes = static_cast<std::int32_t>(hn::Lanes(d));
    std::int32_t c = 0;
    for (; c + lanes <= n; c += lanes) hn::StoreU(hn::Sqrt(hn::LoadU(d, in + c)), d, out + c);
    for (; c < n; ++c) out[c] = std::sqrt(in[c]);
}

// out[c] = Magnitude(dy[c], dx[c]) for a row. Integers: the square root estimated in float,
// corrected to the exact integer root, then the table's rounding below its size; a negative
// sum (refused) sends the row through the per-pixel rule, which reports it.
template <class T>
void MagnitudeRow(const T* dy, const T* dx, std::int32_t n, T* out, MagnitudeScratch& scratch) {
    if constexpr (std::is_integral_v<T>) {
        std::int32_t* sums = scratch.sums.data();
        float* roots = scratch.roots.data();
        std::int32_t negative = 0;
#pragma omp simd reduction(| : negative)
        for (std::int32_t c = 0; c < n; ++c) {
            const auto y = static_cast<std::uint32_t>(static_cast<std::int32_t>(dy[c]));
            const auto x = static_cast<std::uint32_t>(static_cast<std::int32_t>(dx[c]));
            const auto sum = static_cast<std::int32_t>(y * y + x * x);
            negative |= static_cast<std::int32_t>(sum < 0);
            sums[c] = sum;
            roots[c] = static_cast<float>(sum < 0 ? 0 : sum);
        }
        if (negative) {
            for (std::int32_t c = 0; c < n; ++c) out[c] = Magnitude(dy[c], dx[c]);
            return;
        }
        SqrtRun(roots, roots, n);
#pragma omp simd
        for (std::int32_t c = 0; c < n; ++c) {
            // The float root is within one of the integer root of a sum below 2^31; the roots
            // stay below 46342, so their squares fit 32 unsigned bits.
            const auto sum = static_cast<std::uint32_t>(sums[c]);
            auto r = static_cast<std::uint32_t>(static_cast<std::int32_t>(roots[c]));
            r -= static_cast<std::uint32_t>(r * r > sum);
            r += static_cast<std::uint32_t>((r + 1) * (r + 1) <= sum);
            // The table: the least k with k (k + 1) >= sum, the root rounded.
            const std::uint32_t rounded = r + static_cast<std::uint32_t>(r * (r + 1) < sum);
            const auto tabled = static_cast<std::uint32_t>(QZ_LUTs::kSquareRootTabSize);
            out[c] = static_cast<T>(static_cast<std::int32_t>(sum < tabled ? rounded : r));
        }
    } else if constexpr (std::is_same_v<T, float>) {
        // The float root equals the double root rounded to float (a double carries more than
        // twice float's precision, so the second rounding of a square root is harmless).
#pragma omp simd
        for (std::int32_t c = 0; c < n; ++c) out[c] = dy[c] * dy[c] + dx[c] * dx[c];
        SqrtRun(out, out, n);
    } else {
#pragma omp simd
        for (std::int32_t c = 0; c < n; ++c) out[c] = dy[c] * dy[c] + dx[c] * dx[c];
        SqrtRun(out, out, n);
    }
}

#if HWY_TARGET != HWY_AVX3 && HWY_TARGET != HWY_AVX3_DL
// ApproxDirectionRun's rule on whole vectors of doubles, for targets without masked vector
// instructions: there GCC moves the divisions and products that only some selects take into
// branches, which kept the plain loop scalar. Every operation is the loop's, lane by lane (the
// series as ArcTanSeries adds it). Returns how many of the n pixels it did (whole vectors).
template <class T>
[[gnu::always_inline]] inline std::int32_t ApproxDirectionLanes(const T* dy, const T* dx, double scale,
                                                                std::int64_t marginBits, std::int32_t n, T* out,
                                                                std::uint8_t* retry) {
    using V = simd::HWY_NAMESPACE::NativeVector<double>::type;
    using M = simd::HWY_NAMESPACE::NativeVector<std::int64_t>::type;  // a comparison's lanes, and a double's bits
    constexpr std::size_t kN = simd::HWY_NAMESPACE::NativeVector<double>::kLanes;
    typedef std::int32_t I32 __attribute__((vector_size(kN * 4)));
    typedef T Pixels __attribute__((vector_size(kN * sizeof(T))));
    typedef std::uint8_t Marks __attribute__((vector_size(kN)));
    constexpr double kPi = 3.141592653589793;
    constexpr std::int64_t kNoSign = 0x7FFFFFFFFFFFFFFF;
    auto abs = [](V v) { return reinterpret_cast<V>(reinterpret_cast<M>(v) & kNoSign); };
    auto load = [](const T* p) {
        Pixels v;
        std::memcpy(&v, p, sizeof v);
        return __builtin_convertvector(__builtin_convertvector(v, I32), V);
    };
    const V zero = V{}, one = zero + 1.0;
    std::int32_t c = 0;
    for (; c + static_cast<std::int32_t>(kN) <= n; c += static_cast<std::int32_t>(kN)) {
        const V y = load(dy + c), x = load(dx + c);
        const V ay = abs(y), ax = abs(x);
        const M steep = ay > ax;
        const V big = steep ? ay : ax, small = steep ? ax : ay;
        // t = small / big, reduced to (t - 1/sqrt 3) / (1 + t / sqrt 3) above tan(pi/12), in
        // one division of the reduced numerator and denominator: a few units in the last place
        // from the loop's two, far inside the margin that sends a pixel to the exact rule.
        const M reduce = small > kTanTwelfthPi * big;
        const V numerator = reduce ? small - kInvSqrt3 * big : small;
        const V denominator = reduce ? big + kInvSqrt3 * small : (big > zero ? big : one);
        const V z = numerator / denominator;
        const V series = ArcTanSeries(z);
        const M xNeg = x < zero, xPos = x > zero, yNeg = y < zero, yPos = y > zero;
        const M xZero = x == zero, yZero = y == zero;
        V a = (reduce ? zero + kArcTanSixthPi : zero) + series;
        a = steep ? kArcTanHalfPi - a : a;
        a = xNeg ? kPi - a : a;
        a = yNeg ? -a : a;
        const M exact = yZero | xZero;
        V yAxis = yPos ? zero + kArcTanHalfPi : zero;
        yAxis = yNeg ? zero - kArcTanHalfPi : yAxis;
        const V xAxis = xPos ? zero : zero + kPi;
        const V onAxis = xZero ? yAxis : xAxis;
        const V v = (exact ? onAxis : a) * scale;
        const V av = abs(v);
        const M inRange = av < 1073741824.0;
        const V bounded = inRange ? av : zero;
        const V nearest = (bounded + 6755399441055744.0) - 6755399441055744.0;
        const M close = reinterpret_cast<M>(abs(bounded - nearest)) < marginBits;
        const I32 whole = __builtin_convertvector(bounded, I32);
        const I32 truncated = __builtin_convertvector(v < zero, I32) ? -whole : whole;
        const M marked = (~exact & close) | ~inRange;
        const Pixels result = __builtin_convertvector(truncated, Pixels);
        const Marks marks = __builtin_convertvector(marked & 1, Marks);
        std::memcpy(out + c, &result, sizeof result);
        std::memcpy(retry + c, &marks, sizeof marks);
    }
    return c;
}
#endif

// ApproxDirectionRow's work on n pixels. Out of line: inlined into the row loop it grew the
// gradient passes past what the compiler inlines into one unit, and slowed all of them.
template <class T>
[[gnu::noinline]] void ApproxDirectionRun(const T* dy, const T* dx, T gradientScale, std::int32_t n, T* out,
                                          std::uint8_t* retry) {
    static_assert(std::is_integral_v<T>);
    constexpr double kPi = 3.141592653589793;
    const double scale = static_cast<double>(gradientScale);
    const auto marginBits = std::bit_cast<std::int64_t>(1e-11 * (std::abs(scale) + 1.0));
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    constexpr std::int32_t first = 0;  // masked vector instructions keep the plain loop in lanes
#else
    const std::int32_t first =
        ApproxDirectionLanes<T>(dy, dx, scale, marginBits, n, out, retry);
#endif
#pragma omp simd
    for (std::int32_t c = first; c < n; ++c) {
        const double y = static_cast<std::int32_t>(dy[c]), x = static_cast<std::int32_t>(dx[c]);
        const double ay = std::abs(y), ax = std::abs(x);
        const double big = ay > ax ? ay : ax, small = ay > ax ? ax : ay;
        const double t = small / (big > 0.0 ? big : 1.0);  // 0 .. 1
        const bool reduce = t > kTanTwelfthPi;
        const double reduced = (t - kInvSqrt3) / (1.0 + t * kInvSqrt3);
        const double z = reduce ? reduced : t;  // |z| <= tan(pi/12)
        // Every comparison made unconditionally: selects then need no branch.
        const bool steep = ay > ax, xNeg = x < 0.0, xPos = x > 0.0, yNeg = y < 0.0, yPos = y > 0.0;
        const bool xZero = x == 0.0, yZero = y == 0.0;
        double a = (reduce ? kArcTanSixthPi : 0.0) + ArcTanSeries(z);
        a = steep ? kArcTanHalfPi - a : a;
        a = xNeg ? kPi - a : a;
        a = yNeg ? -a : a;
        // The exact cases of the rule: on the x axis 0 or pi, on the y axis +-pi/2 or 0.
        const bool exact = yZero | xZero;
        double yAxis = yPos ? kArcTanHalfPi : 0.0;
        yAxis = yNeg ? -kArcTanHalfPi : yAxis;
        const double xAxis = xPos ? 0.0 : kPi;
        const double onAxis = xZero ? yAxis : xAxis;
        const double v = (exact ? onAxis : a) * scale;
        const double av = std::abs(v);
        const bool inRange = av < 1073741824.0;
        // The distance to the nearest whole number: adding and taking 2^52 + 2^51 rounds a
        // value below 2^51 to a whole one (a conversion to an integer here kept the loop scalar).
        const double bounded = inRange ? av : 0.0;
        const double nearest = (bounded + 6755399441055744.0) - 6755399441055744.0;
        // Two non-negative doubles compare as their bit patterns: an integer comparison, which
        // the compiler may make in every lane (a floating one made for some lanes only kept the
        // loop scalar).
        const bool close = std::bit_cast<std::int64_t>(std::abs(bounded - nearest)) < marginBits;
        const bool nearStep = (!exact) & close;
        // Truncation toward zero of the magnitude, then the sign (a select before the conversion
        // kept the loop scalar).
        const auto whole = static_cast<std::int32_t>(bounded);
        const std::int32_t truncated = v < 0.0 ? -whole : whole;
        out[c] = static_cast<T>(truncated);
        retry[c] = static_cast<std::uint8_t>(nearStep | (!inRange));
    }
}

// The direction of integer derivatives without a library arc tangent per pixel: a polynomial
// arc tangent (error below 1e-13) gives the scaled angle; where it is whole-number exact (no
// gradient, or along an axis) or clearly inside an integer step, its truncation is the one the
// library's angle gives. The few pixels near a step (or out of the 32-bit range) are marked in
// retry for the exact rule.
template <class T>
void ApproxDirectionRow(const T* dy, const T* dx, T gradientScale, std::int32_t n, T* out, std::uint8_t* retry) {
    ApproxDirectionRun<T>(dy, dx, gradientScale, n, out, retry);
}

}  // namespace QZ_Korvcore_V3::edge_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
