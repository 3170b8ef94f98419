// Sums, differences and products on HSV161616 pixels in 16-bit lanes. The hue keeps the remainder
// by 32767 of the exact result with the result's sign; the other channels wrap to 16 bits.
//
// Sums and differences: with w the sum or difference wrapped to 16 bits, the remainder is w less 32767 for each threshold
// the exact value e passes (e >= 32767, e >= 65534) and 32767 more for each negative one
// (e <= -32767, e <= -65534), all modulo 2^16: the multiples of 65536 that w lost vanish there,
// and the true remainder lies within 16 bits. Each threshold compares x with a bound on the
// other operand computed with saturation: where the bound leaves the 16-bit range, it stops at
// a value no x passes, just as no x reaches the exact bound.
//
// Products: |x| |y| = 65536 h + l (h at most 16384), and 65536 = 2 * 32767 + 2, 32768 = 32767 + 1,
// so the product is 2h + (l >> 15) + (l & 32767) modulo 32767; two steps that take 32767 off
// where it fits bring the sum into 0..32766, and the sign of x y then goes on it.

// Included once per target (no include guard of its own).

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <hwy/highway.h>

#if defined(KORV_SIMD_HUE_RUNS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_HUE_RUNS_INL_H_
#undef KORV_SIMD_HUE_RUNS_INL_H_
#else
#define KORV_SIMD_HUE_RUNS_INL_H_
#endif

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL || HWY_TARGET == HWY_AVX2
#include <immintrin.h>
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::hue_runs::HWY_NAMESPACE {

inline std::int16_t Saturated(int v) {
    return static_cast<std::int16_t>(std::clamp(v, -32768, 32767));
}

// One lane: x + y (kPlus) or x - y kept by the hue rule when `hue`, wrapped otherwise.
template <bool kPlus>
[[gnu::always_inline]] inline std::int16_t SumLane(std::int16_t x, std::int16_t y, bool hue) {
    using U = std::uint16_t;
    const int added = kPlus ? y : -y;
    const auto w = static_cast<U>(static_cast<U>(x) + static_cast<U>(added));
    const std::int16_t up1 = Saturated(32766 - added), up2 = Saturated(up1 + 32767);
    const std::int16_t down1 = Saturated(-32766 - added), down2 = Saturated(down1 - 32767);
    const auto step = static_cast<U>(32767 * ((x < down1) + (x < down2) - (x > up1) - (x > up2)));
    return static_cast<std::int16_t>(static_cast<U>(w + (hue ? step : U{0})));
}

// The hue of x * y by the rule above, with the unsigned steps the vector form takes.
[[gnu::always_inline]] inline std::int16_t ProductHue(std::int16_t x, std::int16_t y) {
    using U = std::uint16_t;
    auto lessFull = [](U v) { return std::min(v, static_cast<U>(v - 32767)); };  // v - 32767 where v >= 32767
    const auto product = static_cast<std::uint32_t>(std::abs(x)) * static_cast<std::uint32_t>(std::abs(y));
    const auto high = static_cast<U>(product >> 16), low = static_cast<U>(product);
    const U sum = lessFull(static_cast<U>(lessFull(static_cast<U>(2 * high + (low >> 15))) + (low & 32767)));
    return static_cast<std::int16_t>((x ^ y) < 0 ? static_cast<U>(-sum) : sum);
}

#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
// x = lane(x, y, hue) over three-channel pixels (the hue last in memory) in whole runs of 32
// pixels, three vectors each; `hue` marks every third lane, from the third, of the vector at
// hand. y moves with x, or with `repeat` its first 96 lanes serve every run (the value form).
// Returns how many of the lanes it did.
template <class Lane>
std::int64_t EachRun(std::int16_t* x, const std::int16_t* y, std::int64_t lanes, bool repeat, const Lane& lane) {
    constexpr __mmask32 kHue[3] = {0x24924924u, 0x49249249u, 0x92492492u};
    std::int64_t k = 0;
    for (; k + 96 <= lanes; k += 96) {
        for (int part = 0; part < 3; ++part) {
            std::int16_t* xp = x + k + 32 * part;
            const __m512i yv = _mm512_loadu_si512(y + (repeat ? 0 : k) + 32 * part);
            _mm512_storeu_si512(xp, lane(_mm512_loadu_si512(xp), yv, kHue[part]));
        }
    }
    return k;
}
#elif HWY_TARGET == HWY_AVX2
// The same in runs of 16 pixels, three 256-bit vectors each; `hue` holds -1 in every third lane,
// from the third, of the vector at hand.
template <class Lane>
std::int64_t EachRun(std::int16_t* x, const std::int16_t* y, std::int64_t lanes, bool repeat, const Lane& lane) {
    auto hueLanes = [](int part) {
        alignas(32) std::int16_t m[16];
        for (int k = 0; k < 16; ++k) m[k] = (16 * part + k) % 3 == 2 ? -1 : 0;
        return _mm256_load_si256(reinterpret_cast<const __m256i*>(m));
    };
    const __m256i kHue[3] = {hueLanes(0), hueLanes(1), hueLanes(2)};
    std::int64_t k = 0;
    for (; k + 48 <= lanes; k += 48) {
#pragma GCC unroll 3
        for (int part = 0; part < 3; ++part) {
            auto* xp = reinterpret_cast<__m256i*>(x + k + 16 * part);
            const __m256i yv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y + (repeat ? 0 : k) + 16 * part));
            _mm256_storeu_si256(xp, lane(_mm256_loadu_si256(xp), yv, kHue[part]));
        }
    }
    return k;
}
#endif

// x + y (kPlus) or x - y over lanes [0, lanes) of two images in whole runs; returns how many
// lanes it did (none without 512-bit or 256-bit integer vectors).
template <bool kPlus>
std::int64_t SumRuns([[maybe_unused]] std::int16_t* x, [[maybe_unused]] const std::int16_t* y,
                     [[maybe_unused]] std::int64_t lanes) {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    const __m512i up = _mm512_set1_epi16(32766), down = _mm512_set1_epi16(-32766);
    const __m512i full = _mm512_set1_epi16(32767);
    return EachRun(x, y, lanes, false, [=](__m512i xv, __m512i yv, __mmask32 hue) {
        const __m512i w = kPlus ? _mm512_add_epi16(xv, yv) : _mm512_sub_epi16(xv, yv);
        const __m512i up1 = kPlus ? _mm512_subs_epi16(up, yv) : _mm512_adds_epi16(up, yv);
        const __m512i down1 = kPlus ? _mm512_subs_epi16(down, yv) : _mm512_adds_epi16(down, yv);
        const __m512i up2 = _mm512_adds_epi16(up1, full), down2 = _mm512_subs_epi16(down1, full);
        __m512i r = _mm512_mask_sub_epi16(w, _mm512_mask_cmpgt_epi16_mask(hue, xv, up1), w, full);
        r = _mm512_mask_sub_epi16(r, _mm512_mask_cmpgt_epi16_mask(hue, xv, up2), r, full);
        r = _mm512_mask_add_epi16(r, _mm512_mask_cmplt_epi16_mask(hue, xv, down1), r, full);
        return _mm512_mask_add_epi16(r, _mm512_mask_cmplt_epi16_mask(hue, xv, down2), r, full);
    });
#elif HWY_TARGET == HWY_AVX2
    const __m256i up = _mm256_set1_epi16(32766), down = _mm256_set1_epi16(-32766);
    const __m256i full = _mm256_set1_epi16(32767);
    return EachRun(x, y, lanes, false, [=](__m256i xv, __m256i yv, __m256i hue) {
        const __m256i w = kPlus ? _mm256_add_epi16(xv, yv) : _mm256_sub_epi16(xv, yv);
        const __m256i up1 = kPlus ? _mm256_subs_epi16(up, yv) : _mm256_adds_epi16(up, yv);
        const __m256i down1 = kPlus ? _mm256_subs_epi16(down, yv) : _mm256_adds_epi16(down, yv);
        const __m256i up2 = _mm256_adds_epi16(up1, full), down2 = _mm256_subs_epi16(down1, full);
        // The compares give -1 where true: s = (x < down1) + (x < down2) - (x > up1) - (x > up2),
        // and s 32767 = s 2^15 - s.
        const __m256i above = _mm256_add_epi16(_mm256_cmpgt_epi16(xv, up1), _mm256_cmpgt_epi16(xv, up2));
        const __m256i below = _mm256_add_epi16(_mm256_cmpgt_epi16(down1, xv), _mm256_cmpgt_epi16(down2, xv));
        const __m256i steps = _mm256_and_si256(hue, _mm256_sub_epi16(above, below));
        return _mm256_add_epi16(w, _mm256_sub_epi16(_mm256_slli_epi16(steps, 15), steps));
    });
#else
    return 0;
#endif
}

// x * y over lanes [0, lanes) as SumRuns does; y repeats its first 96 lanes (the value form)
// when `repeat` (the 256-bit runs take 48 of them).
inline std::int64_t ProductRuns([[maybe_unused]] std::int16_t* x, [[maybe_unused]] const std::int16_t* y,
                                [[maybe_unused]] std::int64_t lanes, [[maybe_unused]] bool repeat) {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    const __m512i full = _mm512_set1_epi16(32767), zero = _mm512_setzero_si512();
    auto lessFull = [full](__m512i v) { return _mm512_min_epu16(v, _mm512_sub_epi16(v, full)); };
    return EachRun(x, y, lanes, repeat, [=](__m512i xv, __m512i yv, __mmask32 hue) {
        const __m512i ax = _mm512_abs_epi16(xv), ay = _mm512_abs_epi16(yv);
        const __m512i high = _mm512_mulhi_epu16(ax, ay), low = _mm512_mullo_epi16(ax, ay);
        const __m512i twice = _mm512_or_si512(_mm512_slli_epi16(high, 1), _mm512_srli_epi16(low, 15));
        const __m512i sum = lessFull(_mm512_add_epi16(lessFull(twice), _mm512_and_si512(low, full)));
        const __mmask32 negative = _mm512_mask_cmplt_epi16_mask(hue, _mm512_xor_si512(xv, yv), zero);
        const __m512i r = _mm512_mask_mov_epi16(_mm512_mullo_epi16(xv, yv), hue, sum);
        return _mm512_mask_sub_epi16(r, negative, zero, sum);
    });
#elif HWY_TARGET == HWY_AVX2
    const __m256i full = _mm256_set1_epi16(32767), zero = _mm256_setzero_si256();
    auto lessFull = [full](__m256i v) { return _mm256_min_epu16(v, _mm256_sub_epi16(v, full)); };
    return EachRun(x, y, lanes, repeat, [=](__m256i xv, __m256i yv, __m256i hue) {
        const __m256i ax = _mm256_abs_epi16(xv), ay = _mm256_abs_epi16(yv);
        const __m256i high = _mm256_mulhi_epu16(ax, ay), low = _mm256_mullo_epi16(ax, ay);
        const __m256i twice = _mm256_or_si256(_mm256_slli_epi16(high, 1), _mm256_srli_epi16(low, 15));
        const __m256i sum = lessFull(_mm256_add_epi16(lessFull(twice), _mm256_and_si256(low, full)));
        const __m256i negative = _mm256_and_si256(hue, _mm256_srai_epi16(_mm256_xor_si256(xv, yv), 15));
        const __m256i r = _mm256_blendv_epi8(_mm256_mullo_epi16(xv, yv), sum, hue);
        return _mm256_blendv_epi8(r, _mm256_sub_epi16(zero, sum), negative);
    });
#else
    return 0;
#endif
}

}  // namespace QZ_Korvcore_V3::hue_runs::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
