#pragma once
// Gathering values of a row through one or two fixed tables of offsets, the same for every row
// (as the columns a zoom samples, and their right-hand neighbours). Where a block of 64 bytes of
// destination values takes its values from a window of at most 128 source bytes, two masked
// loads and one two-register permute per table replace the value-by-value copies; with AVX2, a
// block of 32 bytes from a window of 64 through byte shuffles (window_bytes.h). Other blocks, and
// the tail, copy value by value. Two tables share each window, so the row is read once.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#if defined(__AVX512BW__) && defined(__AVX512VBMI__)
#include <immintrin.h>
#define KORV_WINDOW_GATHER_AVX512 1
#elif defined(__AVX2__) && !defined(__AVX512F__)
#include "ops/geometry/window_bytes.h"
#define KORV_WINDOW_GATHER_AVX2 1
#endif

namespace QZ_Korvcore_V3 {

template <class T>
class WindowGather {
public:
    static constexpr std::int64_t kBlock = 64 / static_cast<std::int64_t>(sizeof(T));

    WindowGather() = default;
    // `first` (and `second`, empty or as long) name the source value of each destination value;
    // all are >= 0.
    explicit WindowGather(std::vector<std::int32_t> first, std::vector<std::int32_t> second = {})
        : offsets_{std::move(first), std::move(second)}, tables_(offsets_[1].empty() ? 1 : 2) {
#ifdef KORV_WINDOW_GATHER_AVX512
        if constexpr (kVector) {
            const auto blocks = Size() / kBlock;
            start_.assign(static_cast<std::size_t>(blocks), 0);
            length_.assign(static_cast<std::size_t>(blocks), 0);
            lanes_.assign(static_cast<std::size_t>(blocks * 64 * tables_), 0);
            for (std::int64_t b = 0; b < blocks; ++b) {
                std::int32_t lo = offsets_[0][static_cast<std::size_t>(b * kBlock)], hi = lo;
                for (int t = 0; t < tables_; ++t) {
                    const auto from = offsets_[t].begin() + b * kBlock, to = from + kBlock;
                    lo = std::min(lo, *std::min_element(from, to));
                    hi = std::max(hi, *std::max_element(from, to));
                }
                if (hi - lo >= 2 * kBlock) continue;  // length 0: copied value by value
                start_[b] = lo;
                length_[b] = hi - lo + 1;
                for (int t = 0; t < tables_; ++t)
                    for (std::int64_t v = 0; v < kBlock; ++v) {
                        // The permute reads the low bits of each lane as the index into both registers.
                        const auto index = static_cast<std::uint64_t>(offsets_[t][static_cast<std::size_t>(b * kBlock + v)] - lo);
                        std::memcpy(&lanes_[static_cast<std::size_t>((b * tables_ + t) * 64 + v * static_cast<std::int64_t>(sizeof(T)))],
                                    &index, sizeof(T));
                    }
            }
        }
#elif defined(KORV_WINDOW_GATHER_AVX2)
        if constexpr (kVector) {
            // Blocks of 32 bytes from windows of at most 64 whose whole 64 bytes lie before the
            // last value any table names, so every read stays inside the row.
            constexpr std::int64_t kSize = sizeof(T);
            const auto blocks = Size() / kShortBlock;
            std::int32_t last = 0;
            for (int t = 0; t < tables_; ++t)
                if (!offsets_[t].empty()) last = std::max(last, *std::max_element(offsets_[t].begin(), offsets_[t].end()));
            start_.assign(static_cast<std::size_t>(blocks), -1);
            lanes_.assign(static_cast<std::size_t>(blocks * 32 * tables_), 0);
            for (std::int64_t b = 0; b < blocks; ++b) {
                std::int32_t lo = offsets_[0][static_cast<std::size_t>(b * kShortBlock)], hi = lo;
                for (int t = 0; t < tables_; ++t) {
                    const auto from = offsets_[t].begin() + b * kShortBlock, to = from + kShortBlock;
                    lo = std::min(lo, *std::min_element(from, to));
                    hi = std::max(hi, *std::max_element(from, to));
                }
                if ((hi - lo + 1) * kSize > 64 || lo * kSize + 64 > (std::int64_t{last} + 1) * kSize) continue;
                start_[static_cast<std::size_t>(b)] = lo;
                for (int t = 0; t < tables_; ++t)
                    for (std::int64_t v = 0; v < kShortBlock; ++v)
                        for (std::int64_t k = 0; k < kSize; ++k)
                            lanes_[static_cast<std::size_t>((b * tables_ + t) * 32 + v * kSize + k)] = static_cast<std::uint8_t>(
                                (offsets_[t][static_cast<std::size_t>(b * kShortBlock + v)] - lo) * kSize + k);
            }
        }
#endif
    }

    std::int64_t Size() const { return static_cast<std::int64_t>(offsets_[0].size()); }

    // first[e] = row[first offset e] (and second[e] = row[second offset e]) for every destination
    // value e.
    void Gather(const T* __restrict row, T* __restrict first, T* __restrict second = nullptr) const {
        const std::int64_t n = Size();
        std::int64_t e = 0;
#ifdef KORV_WINDOW_GATHER_AVX512
        if constexpr (kVector) {
            const auto blocks = static_cast<std::int64_t>(length_.size());
            const std::uint8_t* lanes = lanes_.data();
            for (std::int64_t b = 0; b < blocks; ++b, e += kBlock, lanes += 64 * tables_) {
                const std::int32_t length = length_[b];
                if (length == 0) {
                    CopyValues(row, first, second, e, e + kBlock);
                    continue;
                }
                // Masked loads read nothing outside the window, so nothing outside the row. The
                // window 1 KiB ahead is asked for now: with rows far larger than the caches the
                // hardware alone leaves the loads waiting on memory.
                // A prefetch never faults, past the row's end included.
                const T* from = row + start_[b];
                const auto ahead = reinterpret_cast<std::uintptr_t>(from) + 1024;  // an address, not a pointer into the row
                _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(ahead + 64), _MM_HINT_T0);
                const __m512i low = Load(from, std::min<std::int64_t>(length, kBlock));
                const __m512i high = Load(from + kBlock, std::max<std::int64_t>(length - kBlock, 0));
                _mm512_storeu_si512(first + e, Permute(low, _mm512_loadu_si512(lanes), high));
                if (tables_ == 2) _mm512_storeu_si512(second + e, Permute(low, _mm512_loadu_si512(lanes + 64), high));
            }
        }
#elif defined(KORV_WINDOW_GATHER_AVX2)
        if constexpr (kVector) {
            const auto blocks = static_cast<std::int64_t>(start_.size());
            const std::uint8_t* lanes = lanes_.data();
            for (std::int64_t b = 0; b < blocks; ++b, e += kShortBlock, lanes += 32 * tables_) {
                const std::int32_t start = start_[static_cast<std::size_t>(b)];
                if (start < 0) {
                    CopyValues(row, first, second, e, e + kShortBlock);
                    continue;
                }
                // The window 1 KiB ahead is asked for now, as with 512 bits.
                const auto* window = reinterpret_cast<const unsigned char*>(row + start);
                const auto ahead = reinterpret_cast<std::uintptr_t>(window) + 1024;  // an address, not a pointer into the row
                _mm_prefetch(reinterpret_cast<const char*>(ahead), _MM_HINT_T0);
                const __m256i one = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + e), WindowBytes(window, one));
                if (tables_ == 2) {
                    const __m256i two = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 32));
                    _mm256_storeu_si256(reinterpret_cast<__m256i*>(second + e), WindowBytes(window, two));
                }
            }
        }
#endif
        CopyValues(row, first, second, e, n);
    }

private:
    static constexpr bool kVector = std::is_trivially_copyable_v<T> &&
                                    (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
#ifdef KORV_WINDOW_GATHER_AVX2
    static constexpr std::int64_t kShortBlock = 32 / static_cast<std::int64_t>(sizeof(T));  // values of 32 bytes
#endif

    void CopyValues(const T* __restrict row, T* __restrict first, T* __restrict second, std::int64_t begin,
                    std::int64_t end) const {
        const std::int32_t* __restrict offset = offsets_[0].data();
        for (std::int64_t e = begin; e < end; ++e) first[e] = row[offset[e]];
        if (tables_ == 1) return;
        offset = offsets_[1].data();
        for (std::int64_t e = begin; e < end; ++e) second[e] = row[offset[e]];
    }

#ifdef KORV_WINDOW_GATHER_AVX512
    // The first `count` (0 to kBlock) values at p, zeros after them.
    static __m512i Load(const T* p, std::int64_t count) {
        const auto keep = count == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
        if constexpr (sizeof(T) == 1) return _mm512_maskz_loadu_epi8(keep, p);
        else if constexpr (sizeof(T) == 2) return _mm512_maskz_loadu_epi16(static_cast<__mmask32>(keep), p);
        else if constexpr (sizeof(T) == 4) return _mm512_maskz_loadu_epi32(static_cast<__mmask16>(keep), p);
        else return _mm512_maskz_loadu_epi64(static_cast<__mmask8>(keep), p);
    }
    static __m512i Permute(__m512i low, __m512i lanes, __m512i high) {
        if constexpr (sizeof(T) == 1) return _mm512_permutex2var_epi8(low, lanes, high);
        else if constexpr (sizeof(T) == 2) return _mm512_permutex2var_epi16(low, lanes, high);
        else if constexpr (sizeof(T) == 4) return _mm512_permutex2var_epi32(low, lanes, high);
        else return _mm512_permutex2var_epi64(low, lanes, high);
    }
#endif

    std::vector<std::int32_t> offsets_[2];
    int tables_ = 1;
    std::vector<std::int32_t> start_, length_;  // per block of kBlock values (of kShortBlock: start only, -1: none)
    std::vector<std::uint8_t> lanes_;           // 64 bytes of permute indices per block and table (32 of window bytes)
};

}  // namespace QZ_Korvcore_V3
