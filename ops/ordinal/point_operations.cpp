#include "ops/ordinal/point_operations.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__AVX512F__) && defined(__AVX512BW__)
#include <immintrin.h>
#endif

#include "core/base/error.h"
#include "core/base/cast_kernel.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/kept_tables.h"
#include "ops/ordinal/pixel_loops.h"
#include "ops/ordinal/remembered_values.h"
#include "ops/ordinal/stretch_rule.h"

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

// The stretch of n 16-bit values v: int((v - base) * scale + offset), each value lying in the
// image's range, so the stretched value lies in low..high up to a rounding that truncation takes
// back inside: far inside the 32-bit range, and inside the 16-bit range, where a saturating
// pack narrows as the plain cast does, at half the cost of a narrowing per eight values. The
// double arithmetic runs in 512-bit lanes, which the compiler's own loop does not use. (The
// zero-masked forms with every lane set are the plain instructions; the unmasked ones pass GCC
// 12 an undefined vector it warns about.)
void StretchShorts(short* p, std::int64_t n, std::int32_t base, double scale, double offset) {
    std::int64_t i = 0;
#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)
    const __m256i b = _mm256_set1_epi32(base);
    const __m512d s = _mm512_set1_pd(scale), o = _mm512_set1_pd(offset);
    const auto stretch = [&](const short* from) {
        const __m256i v = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
        const __m512d d = _mm512_maskz_cvtepi32_pd(0xFF, _mm256_sub_epi32(v, b));
        return _mm512_maskz_cvttpd_epi32(0xFF, _mm512_add_pd(_mm512_mul_pd(d, s), o));
    };
    for (; i + 16 <= n; i += 16) {
        // The pack interleaves the halves' 64-bit quarters; the permute puts them back in order.
        const __m256i packed = _mm256_packs_epi32(stretch(p + i), stretch(p + i + 8));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + i), _mm256_permute4x64_epi64(packed, 0xD8));
    }
#endif
    for (; i < n; ++i) {
        const double d = static_cast<double>(static_cast<std::int32_t>(p[i]) - base);
        p[i] = static_cast<short>(static_cast<std::int32_t>(d * scale + offset));
    }
}

// The stretch rule of float pixels, float(double(v - min) * scale + offset), in 512-bit lanes.
void StretchFloats(float* p, std::int64_t n, float min, double scale, double offset) {
    std::int64_t i = 0;
#if defined(__AVX512F__)
    const __m256 m = _mm256_set1_ps(min);
    const __m512d s = _mm512_set1_pd(scale), o = _mm512_set1_pd(offset);
    for (; i + 8 <= n; i += 8) {
        const __m512d d = _mm512_maskz_cvtps_pd(0xFF, _mm256_sub_ps(_mm256_loadu_ps(p + i), m));
        _mm256_storeu_ps(p + i, _mm512_maskz_cvtpd_ps(0xFF, _mm512_add_pd(_mm512_mul_pd(d, s), o)));
    }
#endif
    for (; i < n; ++i) p[i] = static_cast<float>(static_cast<double>(p[i] - min) * scale + offset);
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
            StretchShorts(pixels + begin, end - begin, base, scale, offset);
        });
    } else if constexpr (std::is_same_v<T, float>) {
        const double scale = rule.scale, offset = rule.offset;
        const auto n = static_cast<std::int32_t>(image.NrPixels());
        float* pixels = image.GetFirstPixelPtr();
        ParallelRanges(UseParallel(OpCode::ContrastStretch, n), n, [=](std::int64_t begin, std::int64_t end) {
            StretchFloats(pixels + begin, end - begin, min, scale, offset);
        });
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
