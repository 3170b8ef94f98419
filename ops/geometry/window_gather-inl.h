// Gathering values of a row through one or two fixed tables of offsets, the same for every row
// (as the columns a zoom samples, and their right-hand neighbours). Where a block of a vector
// of destination values (at most 32 bytes) takes its values from a window of 64 source bytes,
// byte shuffles (window_bytes-inl.h) replace the value-by-value copies. Other blocks, and the
// tail, copy value by value. Two tables share each window, so the row is read once.
// Included once per target (no include guard of its own): the tables' blocks are the target's.

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include "ops/geometry/window_bytes-inl.h"

#if defined(KORV_OPS_GEOMETRY_WINDOW_GATHER_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_GEOMETRY_WINDOW_GATHER_INL_H_
#undef KORV_OPS_GEOMETRY_WINDOW_GATHER_INL_H_
#else
#define KORV_OPS_GEOMETRY_WINDOW_GATHER_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

template <class T>
class WindowGather {
public:
    WindowGather() = default;
    // `first` (and `second`, empty or as long) name the source value of each destination value;
    // all are >= 0.
    explicit WindowGather(std::vector<std::int32_t> first, std::vector<std::int32_t> second = {})
        : offsets_{std::move(first), std::move(second)}, tables_(offsets_[1].empty() ? 1 : 2) {
        if constexpr (kVector) {
            // Blocks from windows of at most 64 bytes whose whole 64 bytes lie before the last
            // value any table names, so every read stays inside the row.
            constexpr std::int64_t kSize = sizeof(T);
            const auto blocks = Size() / kBlock;
            std::int32_t last = 0;
            for (int t = 0; t < tables_; ++t)
                if (!offsets_[t].empty()) last = std::max(last, *std::max_element(offsets_[t].begin(), offsets_[t].end()));
            start_.assign(static_cast<std::size_t>(blocks), -1);
            lanes_.assign(static_cast<std::size_t>(blocks * kBlockBytes * tables_), 0);
            for (std::int64_t b = 0; b < blocks; ++b) {
                std::int32_t lo = offsets_[0][static_cast<std::size_t>(b * kBlock)], hi = lo;
                for (int t = 0; t < tables_; ++t) {
                    const auto from = offsets_[t].begin() + b * kBlock, to = from + kBlock;
                    lo = std::min(lo, *std::min_element(from, to));
                    hi = std::max(hi, *std::max_element(from, to));
                }
                if ((hi - lo + 1) * kSize > 64 || lo * kSize + 64 > (std::int64_t{last} + 1) * kSize) continue;
                start_[static_cast<std::size_t>(b)] = lo;
                for (int t = 0; t < tables_; ++t)
                    for (std::int64_t v = 0; v < kBlock; ++v)
                        for (std::int64_t k = 0; k < kSize; ++k)
                            lanes_[static_cast<std::size_t>((b * tables_ + t) * kBlockBytes + v * kSize + k)] =
                                static_cast<std::uint8_t>((offsets_[t][static_cast<std::size_t>(b * kBlock + v)] - lo) * kSize + k);
            }
        }
    }

    std::int64_t Size() const { return static_cast<std::int64_t>(offsets_[0].size()); }

    // first[e] = row[first offset e] (and second[e] = row[second offset e]) for every destination
    // value e.
    void Gather(const T* __restrict row, T* __restrict first, T* __restrict second = nullptr) const {
        const std::int64_t n = Size();
        std::int64_t e = 0;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
        if constexpr (kVector) {
            namespace hn = hwy::HWY_NAMESPACE;
            const Bytes d;
            const auto blocks = static_cast<std::int64_t>(start_.size());
            const std::uint8_t* lanes = lanes_.data();
            for (std::int64_t b = 0; b < blocks; ++b, e += kBlock, lanes += kBlockBytes * tables_) {
                const std::int32_t start = start_[static_cast<std::size_t>(b)];
                if (start < 0) {
                    CopyValues(row, first, second, e, e + kBlock);
                    continue;
                }
                // The window 1 KiB ahead is asked for now: with rows far larger than the caches the
                // hardware alone leaves the loads waiting on memory. A prefetch never faults, past
                // the row's end included.
                const auto* window = reinterpret_cast<const std::uint8_t*>(row + start);
                const auto ahead = reinterpret_cast<std::uintptr_t>(window) + 1024;  // an address, not a pointer into the row
                hwy::Prefetch(reinterpret_cast<const std::uint8_t*>(ahead));
                hn::StoreU(WindowBytes(d, window, hn::LoadU(d, lanes)), d, reinterpret_cast<std::uint8_t*>(first + e));
                if (tables_ == 2)
                    hn::StoreU(WindowBytes(d, window, hn::LoadU(d, lanes + kBlockBytes)), d,
                               reinterpret_cast<std::uint8_t*>(second + e));
            }
        }
#endif
        CopyValues(row, first, second, e, n);
    }

private:
    // The shuffles' vectors: at most 32 bytes, so that a block halving its window (a zoom by
    // 0.5) still finds it in 64 bytes.
    using Bytes = hwy::HWY_NAMESPACE::CappedTag<std::uint8_t, 32>;
    static constexpr std::int64_t kBlockBytes = HWY_MAX_BYTES < 32 ? HWY_MAX_BYTES : 32;
    static constexpr bool kVector = HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128 &&
                                    std::is_trivially_copyable_v<T> &&
                                    (sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8);
    static constexpr std::int64_t kBlock = kBlockBytes / static_cast<std::int64_t>(sizeof(T) > 8 ? 1 : sizeof(T));

    void CopyValues(const T* __restrict row, T* __restrict first, T* __restrict second, std::int64_t begin,
                    std::int64_t end) const {
        const std::int32_t* __restrict offset = offsets_[0].data();
        for (std::int64_t e = begin; e < end; ++e) first[e] = row[offset[e]];
        if (tables_ == 1) return;
        offset = offsets_[1].data();
        for (std::int64_t e = begin; e < end; ++e) second[e] = row[offset[e]];
    }

    std::vector<std::int32_t> offsets_[2];
    int tables_ = 1;
    std::vector<std::int32_t> start_;  // per block of kBlock values: the window's first value, -1: none
    std::vector<std::uint8_t> lanes_;  // kBlockBytes of window bytes per block and table
};

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
