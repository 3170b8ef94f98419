// The rows of a bilinear zoom of reals whose fractions are all 0 (every row of a zoom by 0.5):
// each value blends its four source values with weights 0 (included by bilinear_zoom.cpp only).
// Where the left and right values of a block of destination values lie in a window of two
// register-wide vectors of the source row, two loads and two permutes per source row give them,
// and the blend runs in vector lanes straight from the two source rows rather than from gathered
// copies of them, which cost more than the blend.
// Included once per target (no include guard of its own): the registers are the target's.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include <hwy/highway.h>

#include "simd/lanes-inl.h"

#if defined(KORV_OPS_GEOMETRY_ZOOM_WHOLE_ROWS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_GEOMETRY_ZOOM_WHOLE_ROWS_INL_H_
#undef KORV_OPS_GEOMETRY_ZOOM_WHOLE_ROWS_INL_H_
#else
#define KORV_OPS_GEOMETRY_ZOOM_WHOLE_ROWS_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::zoom_detail::HWY_NAMESPACE {
using simd::HWY_NAMESPACE::NativeVector;

// The interpolation of one value when its fractions are both 0. Every product is then a zero (or
// NaN), and every sum one of the pixel's values or a zero, all exact in float: float lanes give
// the bits the double arithmetic gives. V is the real type or a vector of it, so the lanes and
// the single values add in the same order.
template <class V>
V WholeBlend(V p00, V right, V down, V diagonal) {
    const V zero{};
    const V cross = ((p00 - right) - down) + diagonal;
    return (((right - p00) * zero + p00) + (down - p00) * zero) + cross * zero;
}

template <class T>
class WholeRows {
public:
    // As wide as the registers: a permute of two vectors wider than them is moved value by value.
    static constexpr std::int64_t kLanes = static_cast<std::int64_t>(NativeVector<T>::kLanes);

    // Destination value e < left.size() takes its left value at left[e] of a source row and its
    // right one `bands` further on; rows hold rowValues values.
    WholeRows(std::vector<std::int32_t> left, std::int32_t bands, std::int64_t rowValues)
        : left_(std::move(left)), bands_(bands) {
        const auto blocks = static_cast<std::int64_t>(left_.size()) / kLanes;
        start_.assign(static_cast<std::size_t>(blocks), -1);
        leftLanes_.resize(static_cast<std::size_t>(blocks * kLanes));
        rightLanes_.resize(static_cast<std::size_t>(blocks * kLanes));
        for (std::int64_t b = 0; b < blocks; ++b) {
            const auto from = left_.begin() + b * kLanes, to = from + kLanes;
            const std::int32_t lo = *std::min_element(from, to), hi = *std::max_element(from, to) + bands;
            // Both loads stay inside the row.
            if (hi - lo >= 2 * kLanes || lo + 2 * kLanes > rowValues) continue;
            start_[static_cast<std::size_t>(b)] = lo;
            for (std::int64_t v = 0; v < kLanes; ++v) {
                const auto lane = static_cast<std::size_t>(b * kLanes + v);
                leftLanes_[lane] = static_cast<Lane>(from[v] - lo);
                rightLanes_[lane] = static_cast<Lane>(from[v] + bands - lo);
            }
        }
    }

    // Whether most blocks take their values from a window: otherwise gathered copies of the rows
    // serve better.
    bool MostlyWindowed() const {
        const auto windowed = std::count_if(start_.begin(), start_.end(), [](std::int32_t s) { return s >= 0; });
        return !start_.empty() && 8 * windowed >= 7 * static_cast<std::int64_t>(start_.size());
    }

    // out[e] for every destination value e, from source rows `top` and `below`.
    void Blend(const T* top, const T* below, T* __restrict out) const {
        typedef typename NativeVector<T>::type Vec;
        typedef typename NativeVector<Lane>::type Index;
        const auto n = static_cast<std::int64_t>(left_.size());
        std::int64_t e = 0;
        for (std::size_t b = 0; b < start_.size(); ++b, e += kLanes) {
            const std::int32_t s = start_[b];
            if (s < 0) {
                Values(top, below, out, e, e + kLanes);
                continue;
            }
            // Both rows 1 KiB ahead are asked for now: with rows far larger than the caches the
            // hardware alone leaves the loads waiting on memory. A prefetch never faults.
            Prefetch(top + s);
            Prefetch(below + s);
            const auto t0 = Load<Vec>(top + s), t1 = Load<Vec>(top + s + kLanes);
            const auto b0 = Load<Vec>(below + s), b1 = Load<Vec>(below + s + kLanes);
            const auto l = Load<Index>(leftLanes_.data() + b * kLanes);
            const auto r = Load<Index>(rightLanes_.data() + b * kLanes);
            const Vec v = WholeBlend(__builtin_shuffle(t0, t1, l), __builtin_shuffle(t0, t1, r),
                                     __builtin_shuffle(b0, b1, l), __builtin_shuffle(b0, b1, r));
            std::memcpy(out + e, &v, sizeof v);
        }
        Values(top, below, out, e, n);
    }

private:
    // The permutes' indices, lanes as wide as the values.
    using Lane = std::conditional_t<sizeof(T) == 1, std::int8_t,
                                    std::conditional_t<sizeof(T) == 2, std::int16_t,
                                                       std::conditional_t<sizeof(T) == 4, std::int32_t, std::int64_t>>>;

    static void Prefetch(const T* window) {
        const auto ahead = reinterpret_cast<std::uintptr_t>(window) + 1024;  // an address, not a pointer into the row
        __builtin_prefetch(reinterpret_cast<const void*>(ahead));
        __builtin_prefetch(reinterpret_cast<const void*>(ahead + 64));
    }
    template <class V, class E>
    static V Load(const E* at) {
        V v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    void Values(const T* top, const T* below, T* out, std::int64_t begin, std::int64_t end) const {
        for (std::int64_t e = begin; e < end; ++e) {
            const std::int32_t l = left_[static_cast<std::size_t>(e)], r = l + bands_;
            out[e] = WholeBlend(top[l], top[r], below[l], below[r]);
        }
    }

    std::vector<std::int32_t> left_;
    std::int32_t bands_;
    std::vector<std::int32_t> start_;  // per block: the window's first value, or -1: value by value
    std::vector<Lane> leftLanes_, rightLanes_;  // per block, kLanes indices into its window
};

}  // namespace QZ_Korvcore_V3::zoom_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
