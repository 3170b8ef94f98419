#pragma once
// The runs of object (non-zero) pixels of a row, their ends found 64 pixels at a time from a bit
// mask: a labelling that works on runs spends most of its time finding them otherwise.

#include <algorithm>
#include <cstdint>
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
#if defined(__AVX2__)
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

// Appends the runs of row[0 .. width) to `runs`, left to right, with label 0.
template <class T>
void AppendObjectRuns(const T* row, std::int32_t width, std::vector<ObjectRun>& runs) {
    std::int32_t start = -1;  // the first column of the run still open, or -1
    for (std::int32_t x = 0; x < width; x += 64) {
        const std::int32_t n = std::min<std::int32_t>(64, width - x);
        std::uint64_t m = 0;
        if (n == 64) {
            m = NonZeroMask64(row + x);
        } else {
            for (std::int32_t k = 0; k < n; ++k) m |= std::uint64_t{row[x + k] != 0} << k;
        }
        if (start < 0 ? m == 0 : m == ~std::uint64_t{0}) continue;
        // Alternately the next set bit opens a run and the next clear bit closes it. Past the
        // row's end the mask is clear, so a run open there closes on the row's last pixel.
        std::uint64_t pos = 0;
        for (;;) {
            if (start < 0) {
                const std::uint64_t rest = m >> pos;
                if (rest == 0) break;
                pos += static_cast<std::uint64_t>(__builtin_ctzll(rest));
                start = x + static_cast<std::int32_t>(pos);
            } else {
                const std::uint64_t rest = ~m >> pos;
                if (rest == 0) break;
                pos += static_cast<std::uint64_t>(__builtin_ctzll(rest));
                runs.push_back({start, x + static_cast<std::int32_t>(pos) - 1, 0});
                start = -1;
            }
        }
    }
    if (start >= 0) runs.push_back({start, width - 1, 0});
}

}  // namespace QZ_Korvcore_V3
