// Included once per target (no include guard of its own): the lane operations of the gradient
// engine that Highway 1.0.3 lacks. GradientPacking packs the pixels of a row that reach a bound
// to the front of a buffer and unpacks them back to their places: the AVX-512 compress and expand
// instructions where the target has them for every lane size, else eight pixels at a time in byte
// shuffles. The scalar fallback has none.

#include <hwy/highway.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(KORV_SIMD_GRADIENT_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_GRADIENT_LANES_INL_H_
#undef KORV_SIMD_GRADIENT_LANES_INL_H_
#else
#define KORV_SIMD_GRADIENT_LANES_INL_H_
#endif

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
#include <immintrin.h>
#endif

#ifndef KORV_SIMD_GRADIENT_LANES_SHARED_
#define KORV_SIMD_GRADIENT_LANES_SHARED_
namespace QZ_Korvcore_V3::simd::gradient_detail {
// For each mask of eight lanes: the lanes set, in order, then zeros (pack); and for each lane
// the rank of its set lane among the set ones, or 0x80 where it is clear (unpack).
struct PackOrders {
    std::array<std::array<std::uint8_t, 8>, 256> pack{}, unpack{};
};
constexpr PackOrders MakePackOrders() {
    PackOrders o;
    for (int m = 0; m < 256; ++m) {
        int k = 0;
        for (int i = 0; i < 8; ++i) {
            o.unpack[m][i] = 0x80;
            if (m >> i & 1) {
                o.pack[m][k] = static_cast<std::uint8_t>(i);
                o.unpack[m][i] = static_cast<std::uint8_t>(k++);
            }
        }
    }
    return o;
}
inline constexpr PackOrders kPackOrders = MakePackOrders();
}  // namespace QZ_Korvcore_V3::simd::gradient_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128

// Which pixels of a group of signed integer pixels reach a bound (bit i for lane i), and their
// packing to the front and back to their places. Every access takes a whole group of kCount
// pixels. kAvailable is false where the target has no such form for T.
template <class T>
struct GradientPacking {
    static_assert(std::is_integral_v<T> && std::is_signed_v<T> && sizeof(T) <= 4);
#if HWY_TARGET == HWY_AVX3_DL
    static constexpr bool kAvailable = true;
    static constexpr std::int32_t kCount = 64 / static_cast<std::int32_t>(sizeof(T));
    using Mask = std::conditional_t<sizeof(T) == 1, __mmask64, std::conditional_t<sizeof(T) == 2, __mmask32, __mmask16>>;

    static Mask Reaching(const T* p, T bound) {
        const __m512i v = _mm512_loadu_si512(p);
        if constexpr (sizeof(T) == 1) return _mm512_cmpge_epi8_mask(v, _mm512_set1_epi8(bound));
        else if constexpr (sizeof(T) == 2) return _mm512_cmpge_epi16_mask(v, _mm512_set1_epi16(bound));
        else return _mm512_cmpge_epi32_mask(v, _mm512_set1_epi32(bound));
    }
    // In a register, then the whole vector stored: a compress straight to memory is slow on
    // some processors. The lanes past the packed ones are overwritten by the next store.
    static void Compress(T* to, Mask m, const T* from) {
        const __m512i v = _mm512_loadu_si512(from);
        if constexpr (sizeof(T) == 1) _mm512_storeu_si512(to, _mm512_maskz_compress_epi8(m, v));
        else if constexpr (sizeof(T) == 2) _mm512_storeu_si512(to, _mm512_maskz_compress_epi16(m, v));
        else _mm512_storeu_si512(to, _mm512_maskz_compress_epi32(m, v));
    }
    // Reads a whole vector at from: the buffer must reach that far.
    static void Expand(T* to, Mask m, const T* from) {
        const __m512i v = _mm512_loadu_si512(from);
        if constexpr (sizeof(T) == 1) _mm512_storeu_si512(to, _mm512_maskz_expand_epi8(m, v));
        else if constexpr (sizeof(T) == 2) _mm512_storeu_si512(to, _mm512_maskz_expand_epi16(m, v));
        else _mm512_storeu_si512(to, _mm512_maskz_expand_epi32(m, v));
    }
#else
    // Eight pixels a group: 32-bit pixels need a 256-bit lane permute, the others a byte shuffle.
    static constexpr bool kAvailable = sizeof(T) < 4 || HWY_TARGET <= HWY_AVX2;
    static constexpr std::int32_t kCount = 8;
    using Mask = std::uint32_t;

    static Mask Reaching(const T* p, T bound) {
        if constexpr (sizeof(T) == 4) {
            const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
            const __m256i below = _mm256_cmpgt_epi32(_mm256_set1_epi32(bound), v);
            return static_cast<Mask>(~_mm256_movemask_ps(_mm256_castsi256_ps(below))) & 0xFF;
        } else {
            const __m128i v = Load(p);
            const __m128i below =
                sizeof(T) == 2 ? _mm_packs_epi16(_mm_cmpgt_epi16(_mm_set1_epi16(bound), v), _mm_setzero_si128())
                               : _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(bound)), v);
            return static_cast<Mask>(~_mm_movemask_epi8(below)) & 0xFF;
        }
    }
    // The lanes past the packed ones are overwritten by the next store.
    static void Compress(T* to, Mask m, const T* from) {
        Store(to, Shuffle(Load(from), gradient_detail::kPackOrders.pack[m].data(), false));
    }
    // Reads a whole group at from: the buffer must reach that far. Clear lanes get 0.
    static void Expand(T* to, Mask m, const T* from) {
        auto v = Shuffle(Load(from), gradient_detail::kPackOrders.unpack[m].data(), true);
        if constexpr (sizeof(T) == 4) {
            const __m256i bit = _mm256_setr_epi32(1, 2, 4, 8, 16, 32, 64, 128);
            v = _mm256_and_si256(v, _mm256_cmpeq_epi32(_mm256_and_si256(_mm256_set1_epi32(static_cast<int>(m)), bit), bit));
        }
        Store(to, v);
    }

private:
    // A group of eight pixels: a 256-bit register for 32-bit pixels, else a 128-bit one.
    static auto Load(const T* p) {
        if constexpr (sizeof(T) == 4) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
        else if constexpr (sizeof(T) == 2) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        else return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
    }
    template <class Group>
    static void Store(T* p, Group v) {
        if constexpr (sizeof(T) == 4) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
        else if constexpr (sizeof(T) == 2) _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
        else _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v);
    }
    // Lane i of the result is lane order[i] of v; with zeroing, an order of 0x80 gives 0 (for
    // 32-bit lanes the caller clears them).
    template <class Group>
    static Group Shuffle(Group v, const std::uint8_t* order, bool zeroing) {
        const __m128i lanes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(order));
        if constexpr (sizeof(T) == 4) {
            return _mm256_permutevar8x32_epi32(v, _mm256_cvtepu8_epi32(lanes));
        } else if constexpr (sizeof(T) == 2) {
            // Lane k's bytes 2k and 2k + 1; a clear lane's 0x80 stays in both bytes.
            const __m128i wide = _mm_unpacklo_epi8(lanes, lanes);
            __m128i bytes = _mm_add_epi8(_mm_add_epi8(wide, wide), _mm_set1_epi16(0x0100));
            if (zeroing) bytes = _mm_or_si128(bytes, _mm_cmplt_epi8(wide, _mm_setzero_si128()));
            return _mm_shuffle_epi8(v, bytes);
        } else {
            return _mm_shuffle_epi8(v, lanes);
        }
    }
#endif
};

#else

// The scalar fallback packs its pixels one by one.
template <class T>
struct GradientPacking {
    static constexpr bool kAvailable = false;
    static constexpr std::int32_t kCount = 1;
    using Mask = std::uint32_t;
    static Mask Reaching(const T*, T) { return 0; }
    static void Compress(T*, Mask, const T*) {}
    static void Expand(T*, Mask, const T*) {}
};

#endif

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
