// Included once per target (no include guard of its own): the exact sum of 8-bit values, each
// as its value (signed or unsigned), declared in simd/byte_sum.h.

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>

#if defined(KORV_SIMD_BYTE_SUM_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_BYTE_SUM_INL_H_
#undef KORV_SIMD_BYTE_SUM_INL_H_
#else
#define KORV_SIMD_BYTE_SUM_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Two vectors a step through sums of absolute differences from zero (sums of eight bytes), a
// signed byte biased by 128 first and the bias taken off after; the last values in 16-bit lanes
// emptied into the total before a lane can overflow.
template <class T>
std::int64_t ByteSum(const T* p, std::int64_t n) {
    static_assert(std::is_integral_v<T> && sizeof(T) == 1);
    std::int64_t sum = 0;
    std::int64_t i = 0;
    const hn::ScalableTag<std::uint8_t> d;
    const hn::Repartition<std::uint64_t, decltype(d)> d64;
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(d));
    if (lanes >= 8) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(p);
        const auto bias = hn::Set(d, std::is_signed_v<T> ? 0x80 : 0);
        auto even = hn::Zero(d64), odd = hn::Zero(d64);
        for (; i + 2 * lanes <= n; i += 2 * lanes) {
            even = hn::Add(even, hn::SumsOf8(hn::Xor(hn::LoadU(d, bytes + i), bias)));
            odd = hn::Add(odd, hn::SumsOf8(hn::Xor(hn::LoadU(d, bytes + i + lanes), bias)));
        }
        sum = static_cast<std::int64_t>(hn::GetLane(hn::SumOfLanes(d64, hn::Add(even, odd))));
        if constexpr (std::is_signed_v<T>) sum -= 128 * i;
    }
    // 256 values of at most 255 in magnitude fit a 16-bit lane: twice the lanes of a 32-bit sum.
    using Lane = std::conditional_t<std::is_signed_v<T>, std::int16_t, std::uint16_t>;
    constexpr std::int64_t kLanes = 32;
    constexpr std::int64_t kRun = kLanes * 256;
    while (n - i >= kLanes) {
        Lane sums[kLanes] = {};
        const std::int64_t runEnd = i + std::min(kRun, (n - i) / kLanes * kLanes);
        for (; i < runEnd; i += kLanes)
            for (std::int64_t k = 0; k < kLanes; ++k) sums[k] = static_cast<Lane>(sums[k] + p[i + k]);
        for (std::int64_t k = 0; k < kLanes; ++k) sum += sums[k];
    }
    for (; i < n; ++i) sum += p[i];
    return sum;
}

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
