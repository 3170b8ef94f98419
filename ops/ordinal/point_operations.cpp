#include "ops/ordinal/point_operations.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/point_operations.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#include "base/error.h"
#include "simd/cast_kernel.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/pixel_loops.h"
#include "ops/ordinal/stretch_rule.h"

#include "ops/ordinal/pixel_loops-inl.h"
#include "simd/lanes-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::ordinal_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The stretch of n 16-bit values v: int((v - base) * scale + offset), each value lying in the
// image's range, so the stretched value lies in low..high up to a rounding that truncation takes
// back inside: its low 16 bits are the plain cast's. v - base is taken in 16 bits (it lies in
// 0..65535) and made a double without a conversion: byte shuffles put each word into the low
// word of a 64-bit lane under 2^52's bits, less 2^52, exact. The truncation is a rounding toward
// zero, and the sum with 1.5 * 2^52 then holds the truncated value's low 32 bits in its own
// (exact: the value lies far inside 2^31); byte shuffles gather the low words back in order.
// Cheaper than the conversion instructions, which take two steps each way per vector.
[[KORV_LINE_ALIGNED_LOOPS]]
void StretchShorts(short* p, std::int64_t n, std::int32_t base, double scale, double offset) {
    std::int64_t i = 0;
#if HWY_TARGET != HWY_SCALAR
    const hn::ScalableTag<std::uint8_t> d8;
    const hn::Repartition<std::uint16_t, decltype(d8)> d16;
    const hn::Repartition<std::uint64_t, decltype(d8)> d64;
    const hn::Repartition<double, decltype(d8)> df;
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(d16));
    // Within each 16-byte block (the shuffles' reach): words 2q and 2q + 1 to the low words of
    // the two 64-bit lanes of vector q, and back.
    alignas(16) std::uint8_t spreadBytes[4][16], gatherBytes[4][16];
    for (int q = 0; q < 4; ++q) {
        for (int k = 0; k < 16; ++k) {
            spreadBytes[q][k] = k % 8 < 2 ? static_cast<std::uint8_t>(4 * q + 2 * (k / 8) + k % 8) : 0x80;
            gatherBytes[q][k] = k / 4 == q ? static_cast<std::uint8_t>(k % 4 < 2 ? k % 4 : 8 + k % 4 - 2) : 0x80;
        }
    }
    using Bytes = decltype(hn::Zero(d8));
    const Bytes spread[4] = {hn::LoadDup128(d8, spreadBytes[0]), hn::LoadDup128(d8, spreadBytes[1]),
                             hn::LoadDup128(d8, spreadBytes[2]), hn::LoadDup128(d8, spreadBytes[3])};
    const Bytes gather[4] = {hn::LoadDup128(d8, gatherBytes[0]), hn::LoadDup128(d8, gatherBytes[1]),
                             hn::LoadDup128(d8, gatherBytes[2]), hn::LoadDup128(d8, gatherBytes[3])};
    const auto b = hn::Set(d16, static_cast<std::uint16_t>(base));
    const auto exponent = hn::Set(d64, 0x4330000000000000ull);
    const auto two52 = hn::Set(df, 4503599627370496.0), lowBits = hn::Set(df, 6755399441055744.0);
    const auto s = hn::Set(df, scale), o = hn::Set(df, offset);
    const auto part = [&](Bytes d, int q) {
        const auto bits = hn::Or(hn::BitCast(d64, hn::TableLookupBytesOr0(d, spread[q])), exponent);
        const auto x = hn::Sub(hn::BitCast(df, bits), two52);
        const auto t = hn::Trunc(hn::Add(hn::Mul(x, s), o));
        return hn::TableLookupBytesOr0(hn::BitCast(d8, hn::Add(t, lowBits)), gather[q]);
    };
    for (; i + lanes <= n; i += lanes) {
        const Bytes d = hn::BitCast(d8, hn::Sub(hn::LoadU(d16, reinterpret_cast<std::uint16_t*>(p + i)), b));
        const Bytes out = hn::Or(hn::Or(part(d, 0), part(d, 1)), hn::Or(part(d, 2), part(d, 3)));
        hn::StoreU(hn::BitCast(d16, out), d16, reinterpret_cast<std::uint16_t*>(p + i));
    }
#endif
    for (; i < n; ++i) {
        const double d = static_cast<double>(static_cast<std::int32_t>(p[i]) - base);
        p[i] = static_cast<short>(static_cast<std::int32_t>(d * scale + offset));
    }
}

// The stretch rule of float pixels, float(double(v - min) * scale + offset), a vector of
// doubles at a time.
[[KORV_LINE_ALIGNED_LOOPS]]
void StretchFloats(float* p, std::int64_t n, float min, double scale, double offset) {
    const hn::ScalableTag<double> df;
    const hn::Rebind<float, decltype(df)> d32;
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(df));
    const auto m = hn::Set(d32, min);
    const auto s = hn::Set(df, scale), o = hn::Set(df, offset);
    std::int64_t i = 0;
    for (; i + 2 * lanes <= n; i += 2 * lanes) {
        const auto d0 = hn::PromoteTo(df, hn::Sub(hn::LoadU(d32, p + i), m));
        const auto d1 = hn::PromoteTo(df, hn::Sub(hn::LoadU(d32, p + i + lanes), m));
        hn::StoreU(hn::DemoteTo(d32, hn::Add(hn::Mul(d0, s), o)), d32, p + i);
        hn::StoreU(hn::DemoteTo(d32, hn::Add(hn::Mul(d1, s), o)), d32, p + i + lanes);
    }
    for (; i < n; ++i) p[i] = static_cast<float>(static_cast<double>(p[i] - min) * scale + offset);
}

}  // namespace QZ_Korvcore_V3::ordinal_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "ops/ordinal/kept_tables.h"
#include "ops/ordinal/remembered_values.h"
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

using namespace ordinal_detail;

namespace {
// Differences of pixel values: exact for the integer types (64 bits, so no Int32Image span can
// overflow), in the pixel's own precision for float and double.
template <class T>
using Difference = std::conditional_t<std::is_integral_v<T>, std::int64_t, T>;

template <class T>
double DifferenceOf(T a, T b) {
    using D = Difference<T>;
    return static_cast<double>(static_cast<D>(static_cast<D>(a) - static_cast<D>(b)));
}

}  // namespace

template <class T>
void Abs(OrdImage<T>& image) {
    if (!image.IsInitialised()) return RaiseOrDefer("Abs", "image is not initialised");
    if constexpr (std::is_unsigned_v<T>) {
        return;  // every pixel is its own absolute value
    } else if constexpr (std::is_integral_v<T>) {
        MapPixels(OpCode::Abs, image, [](T v) { return v < 0 ? WrapSub(T(0), v) : v; });
    } else {
        MapPixels(OpCode::Abs, image, [](T v) { return std::fabs(v); });
    }
}

template <class T>
void ClipPixelValue(OrdImage<T>& image, T low, T high) {
    if (!image.IsInitialised()) return RaiseOrDefer("ClipPixelValue", "image is not initialised");
    // Two selects rather than nested branches, so the loop runs in vector lanes; the same
    // result: below low gives low, else above high gives high.
    MapPixels(OpCode::ClipPixelValue, image, [=](T v) {
        const T r = v > high ? high : v;
        return v < low ? low : r;
    });
}

template <class T>
void ContrastStretch(OrdImage<T>& image, T low, T high) {
    if (!image.IsInitialised()) return RaiseOrDefer("ContrastStretch", "image is not initialised");
    const auto passes = JointPixelPasses<struct StretchPasses>(OpCode::ContrastStretch, image);
    const auto [min, max] = MapExtremes(OpCode::ContrastStretch, image);
    if (min == max) return;
    // Onto the image's own range the rule keeps every integer pixel (scale 1 and offset min are
    // exact in double), so no pass is needed; a real pixel can change, v - min rounding in its
    // own precision.
    if constexpr (std::is_integral_v<T>) {
        if (low == min && high == max) return;
    }
    // Onto a span a whole number c of times the image's own (a shift, a mirror, a widening):
    // scale c and (v - min) * c + low are exact in double, so the rule gives low + c * (v - min)
    // exactly, a value in low..high that arithmetic wrapping in T's width gives too. Bytes too:
    // a table of the range takes a byte shuffle per 16 values, several times what the
    // arithmetic costs.
    if constexpr (std::is_integral_v<T>) {
        const std::int64_t span = static_cast<std::int64_t>(max) - min, onto = static_cast<std::int64_t>(high) - low;
        if (onto % span == 0) {
            // Bytes have no vector multiply: a shift and a mirror, the spans as wide as the
            // image's, take one addition or subtraction (low + (v - min), low - (v - min)).
            if constexpr (sizeof(T) == 1) {
                if (onto == span) {
                    const T shift = WrapSub(low, min);
                    return MapPixels(OpCode::ContrastStretch, image, [=](T v) { return WrapAdd(v, shift); });
                }
                if (onto == -span) {
                    const T sum = WrapAdd(low, min);
                    return MapPixels(OpCode::ContrastStretch, image, [=](T v) { return WrapSub(sum, v); });
                }
            }
            const T times = static_cast<T>(static_cast<Unsigned<T>>(onto / span));
            return MapPixels(OpCode::ContrastStretch, image,
                             [=](T v) { return WrapAdd(low, WrapMul(times, WrapSub(v, min))); });
        }
    }

    const StretchRule<T> rule = StretchRule<T>::Of(min, max, low, high);
    const auto stretch = [=](T v) { return rule(v); };
    // Cheap in vector lanes: a table only where its look-up in vector lanes is cheaper still
    // (the byte values of the image's range; a 16-bit range of at most kPermutedWords values).
    if constexpr (sizeof(T) == 1) {
        MapValueRange(OpCode::ContrastStretch, image, min, max, stretch);
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 2) {
        // A narrow range is a table looked up in vector lanes. Otherwise: every pixel lies in
        // [min, max], so the stretched value lies in low..high up to a rounding, far inside the
        // 32-bit range, and the plain conversion gives what the cast rule gives.
        if (static_cast<std::int64_t>(max) - min < kPermutedWords)
            return MapValueRange(OpCode::ContrastStretch, image, min, max, stretch);
        const auto base = static_cast<std::int32_t>(min);
        const double scale = rule.scale, offset = rule.offset;
        const auto n = static_cast<std::int32_t>(image.NrPixels());
        T* pixels = image.GetFirstPixelPtr();
        ParallelRanges(UseParallel(OpCode::ContrastStretch, n), n, [=](std::int64_t begin, std::int64_t end) {
            KORV_DISPATCH(StretchShorts)(pixels + begin, end - begin, base, scale, offset);
        }, LoopCost::Steady);
    } else if constexpr (std::is_same_v<T, float>) {
        // Onto a span as wide as the image's (a shift or a mirror), scale is 1 or -1: the product
        // is exact, and the sum of two floats rounded to double and then to float is the float
        // sum (53 bits hold twice 24 and two more), so float lanes give the same pixels, NaNs
        // and zero signs included, at twice the width and without conversions.
        if (rule.scale == 1.0)
            return MapPixels(OpCode::ContrastStretch, image, [=](float v) { return (v - min) + low; });
        if (rule.scale == -1.0)
            return MapPixels(OpCode::ContrastStretch, image, [=](float v) { return low - (v - min); });
        const double scale = rule.scale, offset = rule.offset;
        const auto n = static_cast<std::int32_t>(image.NrPixels());
        float* pixels = image.GetFirstPixelPtr();
        ParallelRanges(UseParallel(OpCode::ContrastStretch, n), n, [=](std::int64_t begin, std::int64_t end) {
            KORV_DISPATCH(StretchFloats)(pixels + begin, end - begin, min, scale, offset);
        }, LoopCost::Steady);
    } else {
        MapPixels(OpCode::ContrastStretch, image, stretch);
    }
}

template <class T>
void Gamma(OrdImage<T>& image, double gamma) {
    if (!image.IsInitialised()) return RaiseOrDefer("Gamma", "image is not initialised");
    const auto passes = JointPixelPasses<struct GammaPasses>(OpCode::Gamma, image);
    const auto [min, max] = MapExtremes(OpCode::Gamma, image);
    if (min == max) return;

    const double span = DifferenceOf(max, min);
    const double base = static_cast<double>(min);
    const auto curve = [=](T v) {
        const double q = DifferenceOf(v, min) / span;
        return CastLane<T>(std::pow(q, gamma) * span + base);
    };
    // A power costs more than a pass over the image: 8- and 16-bit images compute it once for
    // each value between their extremes (kept for the next call with the same gamma and
    // extremes), wider ones once for each value they remember.
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
        static KeptTable<T> kept;
        using U = std::make_unsigned_t<T>;
        const TableKey key{std::bit_cast<std::uint64_t>(gamma), static_cast<U>(min), static_cast<U>(max)};
        MapKeptValueRange(OpCode::Gamma, image, min, max, kept, key, curve);
    } else {
        MapRememberedValues(OpCode::Gamma, image, curve);
    }
}

template <class T>
void Invert(OrdImage<T>& image) {
    if (!image.IsInitialised()) return RaiseOrDefer("Invert", "image is not initialised");
    const auto passes = JointPixelPasses<struct InvertPasses>(OpCode::Invert, image);
    const auto [min, max] = MapExtremes(OpCode::Invert, image);
    if constexpr (std::is_integral_v<T>) {
        // The true result lies within [min, max], so wrap-around arithmetic gives it exactly.
        const T sum = WrapAdd(min, max);
        MapPixels(OpCode::Invert, image, [=](T v) { return WrapSub(sum, v); });
    } else {
        MapPixels(OpCode::Invert, image, [=](T v) { return max - (v - min); });
    }
}

#define KORV_INSTANTIATE(T)                              \
    template void Abs(OrdImage<T>&);                     \
    template void ClipPixelValue(OrdImage<T>&, T, T);    \
    template void ContrastStretch(OrdImage<T>&, T, T);   \
    template void Gamma(OrdImage<T>&, double);           \
    template void Invert(OrdImage<T>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
