#include "ops/integer/lut.h"

#include <atomic>
#include <cstdint>

#ifdef __AVX512VBMI__
#include <immintrin.h>
#endif

#include "ops/ordinal/byte_permutes.h"
#include "ops/ordinal/pixel_loops.h"

#include "core/pixel_type_lists.h"
#include "ops/integer/lut_small_table.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

namespace {

#ifdef KORV_BYTE_BLOCKS
// The bytes with an entry, in the order in which they are consecutive: their own for an unsigned
// type, with the top bit flipped for a signed one. A byte b has one when (b ^ order) - first,
// wrapping in 8 bits, is at most span; span < 0 where no byte has.
struct ByteEntries {
    std::uint8_t order, first;
    int span;
};
bool EntriesOf(const std::uint8_t (&missing)[256], ByteEntries& entries) {
    for (const int order : {0, 0x80}) {
        int first = -1, last = -1;
        bool gap = false;
        for (int k = 0; k < 256; ++k) {
            if (missing[k ^ order]) continue;
            if (first < 0) first = k;
            else gap |= last != k - 1;
            last = k;
        }
        if (!gap) {
            entries = {static_cast<std::uint8_t>(order), static_cast<std::uint8_t>(first < 0 ? 0 : first),
                       first < 0 ? -1 : last - first};
            return true;
        }
    }
    return false;
}

// ByteTableRun's whole vectors in byte shuffles, from i on; i ends after them. A byte without an
// entry is told by its place outside the entries' interval rather than by a second table.
void ByteTableBlocks(std::uint8_t* px, std::int64_t& i, std::int64_t end, const std::uint8_t (&full)[256],
                     const std::uint8_t (&missing)[256], std::uint8_t& miss) {
    ByteEntries entries;
    if (!EntriesOf(missing, entries)) return;
    if (entries.span < 0) {
        // No value has an entry: every pixel stays and is missed.
        if (i < end) miss = 1;
        i = end;
        return;
    }
    using ordinal_detail::ByteBlocks;
    const ByteBlocks<8> low = ByteBlocks<8>::Load(full), high = ByteBlocks<8>::Load(full + 128);
    const __m256i top = _mm256_set1_epi8(static_cast<char>(0x80)), order = _mm256_set1_epi8(static_cast<char>(entries.order));
    const __m256i first = _mm256_set1_epi8(static_cast<char>(entries.first));
    const __m256i span = _mm256_set1_epi8(static_cast<char>(entries.span));
    __m256i inside = _mm256_set1_epi8(-1);
    for (; i + 32 <= end; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(px + i);
        const __m256i v = _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, _mm256_or_si256(low[v], high[_mm256_xor_si256(v, top)]));
        const __m256i place = _mm256_sub_epi8(_mm256_xor_si256(v, order), first);
        inside = _mm256_and_si256(inside, _mm256_cmpeq_epi8(_mm256_min_epu8(place, span), place));
    }
    if (_mm256_movemask_epi8(inside) != -1) miss = 1;
}

// True when every 16-bit pixel of p[0, n) has an entry in a table of count (1 .. 65536) entries
// from first: its value at least first and less first below count.
bool AllInTable(const short* p, std::int64_t n, short first, std::int64_t count) {
    const __m256i f = _mm256_set1_epi16(first), last = _mm256_set1_epi16(static_cast<short>(count - 1));
    __m256i outside = _mm256_setzero_si256();
    std::int64_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
        const __m256i index = _mm256_sub_epi16(v, f);
        const __m256i inTable = _mm256_cmpeq_epi16(_mm256_min_epu16(index, last), index);
        const __m256i below = _mm256_cmpgt_epi16(f, v);
        outside = _mm256_or_si256(outside, _mm256_or_si256(below, _mm256_xor_si256(inTable, _mm256_set1_epi8(-1))));
    }
    bool any = !_mm256_testz_si256(outside, outside);
    for (; i < n; ++i) any |= static_cast<std::uint64_t>(std::int64_t{p[i]} - first) >= static_cast<std::uint64_t>(count);
    return !any;
}
#endif

// An 8-bit image through a table of all 256 values (a value without an entry maps to itself and
// is marked in missing), 64 pixels at a time by byte permutes where the processor has them.
void ByteTableRun(std::uint8_t* px, std::int64_t begin, std::int64_t end, const std::uint8_t (&full)[256],
                  const std::uint8_t (&missing)[256], bool& missed) {
    std::int64_t i = begin;
    std::uint8_t miss = 0;
#ifdef __AVX512VBMI__
    const __m512i t0 = _mm512_loadu_si512(full), t1 = _mm512_loadu_si512(full + 64);
    const __m512i t2 = _mm512_loadu_si512(full + 128), t3 = _mm512_loadu_si512(full + 192);
    const __m512i m0 = _mm512_loadu_si512(missing), m1 = _mm512_loadu_si512(missing + 64);
    const __m512i m2 = _mm512_loadu_si512(missing + 128), m3 = _mm512_loadu_si512(missing + 192);
    __m512i missAny = _mm512_setzero_si512();
    for (; i + 64 <= end; i += 64) {
        const __m512i v = _mm512_loadu_si512(px + i);
        const __mmask64 high = _mm512_movepi8_mask(v);  // values 128 .. 255
        const __m512i low = _mm512_permutex2var_epi8(t0, v, t1), upper = _mm512_permutex2var_epi8(t2, v, t3);
        _mm512_storeu_si512(px + i, _mm512_mask_blend_epi8(high, low, upper));
        const __m512i ml = _mm512_permutex2var_epi8(m0, v, m1), mu = _mm512_permutex2var_epi8(m2, v, m3);
        missAny = _mm512_or_si512(missAny, _mm512_mask_blend_epi8(high, ml, mu));
    }
    miss = _mm512_test_epi8_mask(missAny, missAny) != 0;
#elif defined(KORV_BYTE_BLOCKS)
    ByteTableBlocks(px, i, end, full, missing, miss);
#endif
    for (; i < end; ++i) {
        miss |= missing[px[i]];
        px[i] = full[px[i]];
    }
    if (miss) missed = true;
}

// LUT and LUTVector, each deciding its loops under its own code.
template <class T>
void LookUpPixels(IntImage<T>& image, T offset, std::span<const T> table, OpCode op) {
    static constexpr const char* kName = "LUT";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");

    if constexpr (sizeof(T) == 1) {
        // The table of every value: the same entries, and the same values left unchanged.
        std::uint8_t full[256], missing[256];
        for (int b = 0; b < 256; ++b) {
            const auto v = static_cast<T>(static_cast<std::uint8_t>(b));
            const auto index = static_cast<std::uint64_t>(static_cast<std::int64_t>(v) - static_cast<std::int64_t>(offset));
            const bool inside = index < static_cast<std::uint64_t>(table.size());
            full[b] = static_cast<std::uint8_t>(inside ? table[index] : v);
            missing[b] = inside ? 0 : 1;
        }
        const std::int64_t count = image.NrPixels();
        auto* bytes = reinterpret_cast<std::uint8_t*>(image.GetFirstPixelPtr());
        std::atomic<bool> anyMissed{false};
        ParallelRanges(UseParallel(op, count), count, [&](std::int64_t begin, std::int64_t end) {
            bool rangeMissed = false;
            ByteTableRun(bytes, begin, end, full, missing, rangeMissed);
            if (rangeMissed) anyMissed.store(true, std::memory_order_relaxed);
        });
        if (anyMissed.load(std::memory_order_relaxed)) RaiseOrDefer(kName, "pixel value outside the table");
        return;
    }

    const std::int64_t n = image.NrPixels();
    T* pixels = image.GetFirstPixelPtr();
    if constexpr (sizeof(T) > 1) {
        using Small = lut_detail::SmallTable<T>;
        if (Small::Fits(static_cast<std::int64_t>(table.size()))) {
            const Small small(table.data(), static_cast<std::int64_t>(table.size()), offset);
            std::atomic<bool> missed{false};
            ParallelRanges(UseParallel(op, n), n,
                           [&small, pixels, &missed](std::int64_t begin, std::int64_t end) {
                               bool rangeMissed = false;
                               small.Run(pixels, begin, end, rangeMissed);
                               if (rangeMissed) missed.store(true, std::memory_order_relaxed);
                           });
            if (missed.load(std::memory_order_relaxed)) RaiseOrDefer(kName, "pixel value outside the table");
            return;
        }
    }
    const T* entries = table.data();
    // 64-bit index: a 32-bit difference of two Int32 values can overflow.
    const auto size = static_cast<std::uint64_t>(table.size());
    const std::int64_t base = offset;
    std::atomic<bool> missed{false};
    ParallelRanges(UseParallel(op, n), n, [&](std::int64_t begin, std::int64_t end) {
#ifdef KORV_BYTE_BLOCKS
        // A range whose pixels all have an entry of a table short enough for the byte shuffles
        // goes through them; one with a pixel outside the table goes pixel by pixel below.
        if constexpr (sizeof(T) == 2) {
            const auto count = static_cast<std::int64_t>(size);
            if (count >= 1 && count <= ordinal_detail::kPermutedWords &&
                AllInTable(pixels + begin, end - begin, offset, count)) {
                return ordinal_detail::LookUpWords(reinterpret_cast<const std::uint16_t*>(entries), count,
                                                   static_cast<std::uint16_t>(offset),
                                                   reinterpret_cast<std::uint16_t*>(pixels + begin), end - begin);
            }
        }
#endif
        // Locals: a byte store could alias the captures, which the loop would then reload.
        T* px = pixels;
        const T* table = entries;
        const std::uint64_t count = size;
        const std::int64_t first = base;
        bool rangeMissed = false;
        for (std::int64_t i = begin; i < end; ++i) {
            const auto index = static_cast<std::uint64_t>(static_cast<std::int64_t>(px[i]) - first);
            if (index < count) px[i] = table[index];
            else rangeMissed = true;
        }
        if (rangeMissed) missed.store(true, std::memory_order_relaxed);
    });
    if (missed.load(std::memory_order_relaxed)) RaiseOrDefer(kName, "pixel value outside the table");
}

}  // namespace

template <class T>
void LUT(IntImage<T>& image, T offset, std::span<const T> table) {
    LookUpPixels(image, offset, table, OpCode::LUT);
}

template <class T>
void LUTVector(IntImage<T>& image, T offset, const std::vector<T>& table) {
    LookUpPixels(image, offset, std::span<const T>(table), OpCode::LUTVector);
}

#define KORV_INSTANTIATE(T)                                             \
    template void LUT(IntImage<T>&, T, std::span<const T>);             \
    template void LUTVector(IntImage<T>&, T, const std::vector<T>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
