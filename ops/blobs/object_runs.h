#pragma once
// The runs of object (non-zero) pixels of a row, and the runs of one label of a labelled row,
// their ends found 64 pixels at a time from a bit mask: a labelling or a blob measure that works
// on runs spends most of its time finding them otherwise.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__AVX2__)
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3 {

// Columns x0 ... x1 of one row, and a label for them.
struct ObjectRun {
    std::int32_t x0;
    std::int32_t x1;
    std::int32_t label;
};

// Bit k set when p[k] is not 0, for k < 64; reads p[0] ... p[63].
template <class T>
inline std::uint64_t NonZeroMask64(const T* p) {
#if defined(__AVX512BW__)
    auto load = [p](int k) { return _mm512_loadu_si512(static_cast<const void*>(p + k)); };
    if constexpr (sizeof(T) == 1) {
        return _mm512_test_epi8_mask(load(0), load(0));
    } else if constexpr (sizeof(T) == 2) {
        return _mm512_test_epi16_mask(load(0), load(0)) | (std::uint64_t{_mm512_test_epi16_mask(load(32), load(32))} << 32);
    } else {
        std::uint64_t m = 0;
        for (int k = 0; k < 64; k += 16) m |= std::uint64_t{_mm512_test_epi32_mask(load(k), load(k))} << k;
        return m;
    }
#elif defined(__AVX2__)
    const __m256i zero = _mm256_setzero_si256();
    auto load = [p](int k) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k)); };
    if constexpr (sizeof(T) == 1) {
        const auto lo = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(load(0), zero)));
        const auto hi = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(load(32), zero)));
        return ~(lo | (std::uint64_t{hi} << 32));
    } else if constexpr (sizeof(T) == 2) {
        // Two compares packed to bytes; the packing interleaves the 128-bit halves, the permute
        // puts them back in order.
        auto half = [&](int k) {
            const __m256i a = _mm256_cmpeq_epi16(load(k), zero), b = _mm256_cmpeq_epi16(load(k + 16), zero);
            const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(a, b), 0xD8);
            return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
        };
        return ~(half(0) | (std::uint64_t{half(32)} << 32));
    } else {
        std::uint64_t zeros = 0;
        for (int k = 0; k < 64; k += 8) {
            const __m256 eq = _mm256_castsi256_ps(_mm256_cmpeq_epi32(load(k), zero));
            zeros |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_ps(eq))} << k;
        }
        return ~zeros;
    }
#else
    std::uint64_t m = 0;
    for (int k = 0; k < 64; ++k) m |= std::uint64_t{p[k] != 0} << k;
    return m;
#endif
}

// Bit k set when p[k] is not 0, for k < n <= 64; reads p[0] ... p[n - 1].
template <class T>
inline std::uint64_t NonZeroMaskOf(const T* p, std::int32_t n) {
    if (n == 64) return NonZeroMask64(p);
    std::uint64_t m = 0;
    for (std::int32_t k = 0; k < n; ++k) m |= std::uint64_t{p[k] != 0} << k;
    return m;
}

// Bit k set when p[k] differs from p[k + 1], for k < 64; reads p[0] ... p[64].
template <class T>
inline std::uint64_t ChangeMask64(const T* p) {
#if defined(__AVX512BW__)
    auto load = [p](int k) { return _mm512_loadu_si512(static_cast<const void*>(p + k)); };
    if constexpr (sizeof(T) == 1) {
        return _mm512_cmpneq_epi8_mask(load(0), load(1));
    } else if constexpr (sizeof(T) == 2) {
        return _mm512_cmpneq_epi16_mask(load(0), load(1)) | (std::uint64_t{_mm512_cmpneq_epi16_mask(load(32), load(33))} << 32);
    } else {
        std::uint64_t m = 0;
        for (int k = 0; k < 64; k += 16) m |= std::uint64_t{_mm512_cmpneq_epi32_mask(load(k), load(k + 1))} << k;
        return m;
    }
#elif defined(__AVX2__)
    auto load = [p](int k) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k)); };
    if constexpr (sizeof(T) == 1) {
        const auto lo = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(load(0), load(1))));
        const auto hi = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(load(32), load(33))));
        return ~(lo | (std::uint64_t{hi} << 32));
    } else if constexpr (sizeof(T) == 2) {
        auto half = [&](int k) {
            const __m256i a = _mm256_cmpeq_epi16(load(k), load(k + 1));
            const __m256i b = _mm256_cmpeq_epi16(load(k + 16), load(k + 17));
            const __m256i bytes = _mm256_permute4x64_epi64(_mm256_packs_epi16(a, b), 0xD8);
            return static_cast<std::uint32_t>(_mm256_movemask_epi8(bytes));
        };
        return ~(half(0) | (std::uint64_t{half(32)} << 32));
    } else {
        std::uint64_t same = 0;
        for (int k = 0; k < 64; k += 8) {
            const __m256 eq = _mm256_castsi256_ps(_mm256_cmpeq_epi32(load(k), load(k + 1)));
            same |= std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_ps(eq))} << k;
        }
        return ~same;
    }
#else
    std::uint64_t m = 0;
    for (int k = 0; k < 64; ++k) m |= std::uint64_t{p[k] != p[k + 1]} << k;
    return m;
#endif
}

// Calls f(x0, x1, v) for every run x0 ... x1 of row[0 .. width) whose pixels all hold the same
// non-zero value v, left to right: the blobs of a labelled row. The run ends come from a mask of
// the places where the value changes, so the cost goes with the runs, not the pixels; a run
// starts after the change before its end.
template <class T, class F>
void ForEachValueRun(const T* row, std::int32_t width, F&& f) {
    std::int32_t start = 0;  // the column after the last change of the blocks before
    auto block = [&](const T* p, std::int32_t x, std::uint64_t changes, std::uint64_t objects) {
        for (std::uint64_t ends = changes & objects; ends != 0; ends &= ends - 1) {
            const int k = __builtin_ctzll(ends);
            const std::uint64_t before = changes & ((std::uint64_t{1} << k) - 1);
            const std::int32_t x0 = before != 0 ? x + 64 - __builtin_clzll(before) : start;
            f(x0, x + k, p[k]);
        }
        if (changes != 0) start = x + 64 - __builtin_clzll(changes);
    };
    std::int32_t x = 0;
    for (; x + 64 < width; x += 64) block(row + x, x, ChangeMask64(row + x), NonZeroMask64(row + x));
    // The last 1 ... 64 pixels, then 0s: the mask reads one pixel past the row, and the row's
    // last run ends at its last pixel.
    T tail[65] = {};
    const std::int32_t n = width - x;
    for (std::int32_t k = 0; k < n; ++k) tail[k] = row[x + k];
    block(tail, x, ChangeMask64(tail), NonZeroMask64(tail));
}

// p[0 .. n) = v: a whole vector at a time and a masked store for the rest, as a store loop
// over a short run costs a mispredicted exit at every run.
template <class T>
inline void FillRun(T* p, std::int32_t n, T v) {
#if defined(__AVX512BW__)
    constexpr std::int32_t kLanes = 64 / static_cast<std::int32_t>(sizeof(T));
    __m512i value;
    if constexpr (sizeof(T) == 1) value = _mm512_set1_epi8(static_cast<char>(v));
    else if constexpr (sizeof(T) == 2) value = _mm512_set1_epi16(static_cast<short>(v));
    else value = _mm512_set1_epi32(static_cast<int>(v));
    for (; n >= kLanes; n -= kLanes, p += kLanes) _mm512_storeu_si512(static_cast<void*>(p), value);
    if (n == 0) return;
    const std::uint64_t lanes = (std::uint64_t{1} << n) - 1;
    if constexpr (sizeof(T) == 1) _mm512_mask_storeu_epi8(static_cast<void*>(p), lanes, value);
    else if constexpr (sizeof(T) == 2) _mm512_mask_storeu_epi16(static_cast<void*>(p), static_cast<__mmask32>(lanes), value);
    else _mm512_mask_storeu_epi32(static_cast<void*>(p), static_cast<__mmask16>(lanes), value);
#else
    std::fill_n(p, n, v);
#endif
}

// Copies from[0 .. width) to to[0 .. width) when the two rows have the same object pixels (both
// 0 or both not 0 at every x) and returns true; returns false otherwise, when the object pixels
// of `to` are still those they were. 64 pixels are compared, then copied, at a time.
template <class T>
bool CopyIfSameObjects(const T* from, T* to, std::int32_t width) {
    std::int32_t x = 0;
    for (; x + 64 <= width; x += 64) {
        if (NonZeroMask64(from + x) != NonZeroMask64(to + x)) return false;
        std::memcpy(to + x, from + x, 64 * sizeof(T));
    }
    for (std::int32_t k = x; k < width; ++k)
        if ((from[k] != 0) != (to[k] != 0)) return false;
    std::memcpy(to + x, from + x, static_cast<std::size_t>(width - x) * sizeof(T));
    return true;
}

// Appends the runs of row[0 .. width) to `runs`, left to right, with label 0.
template <class T>
void AppendObjectRuns(const T* row, std::int32_t width, std::vector<ObjectRun>& runs) {
    std::int32_t open = -1;  // the first column of the run still open at the block's start, or -1
    for (std::int32_t x = 0; x < width; x += 64) {
        const std::uint64_t m = NonZeroMaskOf(row + x, std::min<std::int32_t>(64, width - x));
        const std::uint64_t before = open >= 0 ? 1 : 0;  // the pixel left of the block, as bit 0
        if (m == (before != 0 ? ~std::uint64_t{0} : 0)) continue;
        // Bits where a run starts, and where one has ended (the first background pixel after it).
        // They alternate, an end first when a run is open; past the row's end the mask is clear,
        // so a run open there ends on the row's last pixel.
        std::uint64_t starts = m & ~((m << 1) | before);
        std::uint64_t ends = ~m & ((m << 1) | before);
        if (open >= 0 && ends != 0) {
            runs.push_back({open, x + __builtin_ctzll(ends) - 1, 0});
            ends &= ends - 1;
            open = -1;
        }
        for (; starts != 0; starts &= starts - 1) {
            const std::int32_t x0 = x + __builtin_ctzll(starts);
            if (ends == 0) {
                open = x0;
                break;
            }
            runs.push_back({x0, x + __builtin_ctzll(ends) - 1, 0});
            ends &= ends - 1;
        }
    }
    if (open >= 0) runs.push_back({open, width - 1, 0});
}

// How many runs of object pixels row[0 .. width) holds: the starts of 64 pixels counted at once.
template <class T>
std::int64_t CountObjectRuns(const T* row, std::int32_t width) {
    std::int64_t runs = 0;
    std::uint64_t before = 0;  // the pixel left of the block, as bit 0
    for (std::int32_t x = 0; x < width; x += 64) {
        const std::int32_t n = std::min<std::int32_t>(64, width - x);
        const std::uint64_t m = NonZeroMaskOf(row + x, n);
        runs += std::popcount(m & ~((m << 1) | before));
        before = (m >> (n - 1)) & 1;
    }
    return runs;
}

}  // namespace QZ_Korvcore_V3
