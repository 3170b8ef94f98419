#include "ops/ordinal/point_operations.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <type_traits>

#if defined(__AVX512F__) && defined(__AVX512BW__) || defined(__AVX2__)
#include <immintrin.h>
#endif

#include "base/error.h"
#include "simd/cast_kernel.h"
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
// back inside: its low 16 bits are the plain cast's. The double arithmetic runs in 512-bit
// lanes. v - base is taken in 16 bits (it lies in 0..65535) and made a double without a
// conversion: its bits under those of 2^52, less 2^52, exact; the truncation to 64 bits keeps
// the low word the word permutes gather, faster than widening to 32 bits, converting and
// packing back.
[[KORV_LINE_ALIGNED_LOOPS]]
void StretchShorts(short* p, std::int64_t n, std::int32_t base, double scale, double offset) {
    std::int64_t i = 0;
#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__)
    // Word k of the pixels to the low word of 64-bit lane k % 8 of vector k / 8; the words above
    // from 2^52's bits (the second operand, indices from 32).
    alignas(64) short into[4][32];
    for (int q = 0; q < 4; ++q) {
        for (int k = 0; k < 8; ++k) {
            into[q][4 * k] = static_cast<short>(8 * q + k);
            for (int w = 1; w < 4; ++w) into[q][4 * k + w] = static_cast<short>(32 + w);
        }
    }
    // The low words of two vectors of 64-bit results into the lower half.
    alignas(64) short out[32] = {};
    for (int k = 0; k < 8; ++k) out[k] = static_cast<short>(4 * k), out[8 + k] = static_cast<short>(32 + 4 * k);
    const __m512i words[4] = {_mm512_load_si512(into[0]), _mm512_load_si512(into[1]), _mm512_load_si512(into[2]),
                              _mm512_load_si512(into[3])};
    const __m512i pick = _mm512_load_si512(out);
    const __m512i exponent = _mm512_set1_epi64(0x4330000000000000);
    const __m512d two52 = _mm512_set1_pd(4503599627370496.0);
    const __m512i b = _mm512_set1_epi16(static_cast<short>(base));
    const __m512d s = _mm512_set1_pd(scale), o = _mm512_set1_pd(offset);
    const auto stretch = [&](__m512i d, int q) {
        const __m512i bits = _mm512_permutex2var_epi16(d, words[q], exponent);
        const __m512d x = _mm512_sub_pd(_mm512_castsi512_pd(bits), two52);
        return _mm512_maskz_cvttpd_epi64(0xFF, _mm512_add_pd(_mm512_mul_pd(x, s), o));
    };
    for (; i + 32 <= n; i += 32) {
        const __m512i d = _mm512_sub_epi16(_mm512_loadu_si512(p + i), b);
        const __m512i lower = _mm512_permutex2var_epi16(stretch(d, 0), pick, stretch(d, 1));
        const __m512i upper = _mm512_permutex2var_epi16(stretch(d, 2), pick, stretch(d, 3));
        _mm512_storeu_si512(p + i, _mm512_maskz_shuffle_i64x2(0xFF, lower, upper, 0x44));
    }
#elif defined(__AVX2__) && !defined(__AVX512F__)
    // The same in 256-bit lanes: byte shuffles put each word of v - base into the low word of a
    // 64-bit lane, 2^52's bits above it. The truncation is a rounding toward zero, and the sum
    // with 1.5 * 2^52 then holds the truncated value's low 32 bits in its own (exact: the value
    // lies far inside 2^31); three unsigned packs of the masked low words restore the order,
    // faster than the conversion instructions.
    __m256i spread[4];
    for (int q = 0; q < 4; ++q) {
        alignas(32) unsigned char index[32];
        for (int k = 0; k < 32; ++k)
            index[k] = k % 8 < 2 ? static_cast<unsigned char>(4 * q + 2 * (k % 16 / 8) + k % 8) : 0x80;
        spread[q] = _mm256_load_si256(reinterpret_cast<const __m256i*>(index));
    }
    const __m256i b = _mm256_set1_epi16(static_cast<short>(base));
    const __m256i exponent = _mm256_set1_epi64x(0x4330000000000000), lowWord = _mm256_set1_epi64x(0xFFFF);
    const __m256d two52 = _mm256_set1_pd(4503599627370496.0), lowBits = _mm256_set1_pd(6755399441055744.0);
    const __m256d s = _mm256_set1_pd(scale), o = _mm256_set1_pd(offset);
    const auto four = [&](__m256i d, int q) {
        const __m256i bits = _mm256_or_si256(_mm256_shuffle_epi8(d, spread[q]), exponent);
        const __m256d x = _mm256_sub_pd(_mm256_castsi256_pd(bits), two52);
        const __m256d y = _mm256_add_pd(_mm256_mul_pd(x, s), o);
        const __m256d t = _mm256_round_pd(y, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        return _mm256_and_si256(_mm256_castpd_si256(_mm256_add_pd(t, lowBits)), lowWord);
    };
    for (; i + 16 <= n; i += 16) {
        auto* at = reinterpret_cast<__m256i*>(p + i);
        const __m256i d = _mm256_sub_epi16(_mm256_loadu_si256(at), b);
        const __m256i lower = _mm256_packus_epi32(four(d, 0), four(d, 1));
        const __m256i upper = _mm256_packus_epi32(four(d, 2), four(d, 3));
        _mm256_storeu_si256(at, _mm256_packus_epi32(lower, upper));
    }
#endif
    for (; i < n; ++i) {
        const double d = static_cast<double>(static_cast<std::int32_t>(p[i]) - base);
        p[i] = static_cast<short>(static_cast<std::int32_t>(d * scale + offset));
    }
}

// The stretch rule of float pixels, float(double(v - min) * scale + offset), in 512-bit lanes.
[[KORV_LINE_ALIGNED_LOOPS]]
void StretchFloats(float* p, std::int64_t n, float min, double scale, double offset) {
    std::int64_t i = 0;
#if defined(__AVX512F__)
    const __m256 m = _mm256_set1_ps(min);
    const __m512d s = _mm512_set1_pd(scale), o = _mm512_set1_pd(offset);
    for (; i + 8 <= n; i += 8) {
        const __m512d d = _mm512_maskz_cvtps_pd(0xFF, _mm256_sub_ps(_mm256_loadu_ps(p + i), m));
        _mm256_storeu_ps(p + i, _mm512_maskz_cvtpd_ps(0xFF, _mm512_add_pd(_mm512_mul_pd(d, s), o)));
    }
#elif defined(__AVX2__) && !defined(__AVX512F__)
    const __m128 m = _mm_set1_ps(min);
    const __m256d s = _mm256_set1_pd(scale), o = _mm256_set1_pd(offset);
    for (; i + 4 <= n; i += 4) {
        const __m256d d = _mm256_cvtps_pd(_mm_sub_ps(_mm_loadu_ps(p + i), m));
        _mm_storeu_ps(p + i, _mm256_cvtpd_ps(_mm256_add_pd(_mm256_mul_pd(d, s), o)));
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
    // Onto a span a whole number c of times the image's own (a shift, a mirror, a widening):
    // scale c and (v - min) * c + low are exact in double, so the rule gives low + c * (v - min)
    // exactly, a value in low..high that arithmetic wrapping in T's width gives too. Bytes keep
    // their table with AVX-512, one permute per vector already; with AVX2 a table of the range
    // takes a byte shuffle per 16 values, several times what the arithmetic costs.
#if defined(__AVX512F__)
    constexpr bool kBytesByTable = true;
#else
    constexpr bool kBytesByTable = false;
#endif
    if constexpr (std::is_integral_v<T> && (sizeof(T) >= 2 || !kBytesByTable)) {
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
            StretchShorts(pixels + begin, end - begin, base, scale, offset);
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
            StretchFloats(pixels + begin, end - begin, min, scale, offset);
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
    // extremes), wider ones once for each value they remember (integers from the smallest on
    // listed).
    if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
        static KeptTable<T> kept;
        using U = std::make_unsigned_t<T>;
        const TableKey key{std::bit_cast<std::uint64_t>(gamma), static_cast<U>(min), static_cast<U>(max)};
        MapKeptValueRange(OpCode::Gamma, image, min, max, kept, key, curve);
    } else {
        MapRememberedValues(OpCode::Gamma, image, curve, ListFrom(min));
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
