// Included once per target (no include guard of its own): the block sums of the statistics of
// ordinal images, declared in ops/ordinal/statistics_kernels.h.
#if defined(KORV_OPS_ORDINAL_STATISTICS_KERNELS_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_ORDINAL_STATISTICS_KERNELS_INL_H_
#undef KORV_OPS_ORDINAL_STATISTICS_KERNELS_INL_H_
#else
#define KORV_OPS_ORDINAL_STATISTICS_KERNELS_INL_H_
#endif

#include <hwy/highway.h>

#include <array>
#include <cstdint>
#include <type_traits>

#include "ops/ordinal/statistics_kernels.h"
#include "simd/byte_sum-inl.h"
#include "simd/part_sums-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Real values in double, 32 bytes of pixels in partial sums: a pixel k places after a run's
// start goes to partial sum k.
template <class T>
inline constexpr int kPartsOf = static_cast<int>(32 / sizeof(T));

template <class T>
double BlockSum(const T* pixels, std::int64_t begin, std::int64_t end) {
    if constexpr (sizeof(T) == 1) {
        return static_cast<double>(simd::HWY_NAMESPACE::ByteSum(pixels + begin, end - begin));
    } else if constexpr (std::is_integral_v<T>) {
        BlockAccumulator<T> sum = 0;
#pragma omp simd reduction(+ : sum)
        for (std::int64_t i = begin; i < end; ++i) sum += pixels[i];
        return static_cast<double>(sum);
    } else {
        const T* p = pixels + begin;
        return simd::HWY_NAMESPACE::SumsInParts<kPartsOf<T>, 1>(
            end - begin,
            [p](auto d, std::int64_t i, auto& terms) {
                terms[0] = simd::HWY_NAMESPACE::AsDoubles(d, hn::LoadU(hn::Rebind<T, decltype(d)>(), p + i));
            },
            [p](std::int64_t i, std::array<double, 1>& terms) { terms[0] = static_cast<double>(p[i]); })[0];
    }
}

// 8-bit pixels: the values from sums of absolute differences with zero (signed values biased by
// 128), the squares from multiply-adds of the values as 16-bit pairs, whose 32-bit lanes hold a
// block's squares (at most 2^14 * 65025). Exact, as the plain loop's sums, which widen every
// value to 32 bits first.
template <class T>
Sums ByteBlockSums(const T* pixels, std::int64_t begin, std::int64_t end) {
    std::int64_t s1 = 0, s2 = 0;
    std::int64_t i = begin;
#if HWY_TARGET != HWY_SCALAR && HWY_TARGET != HWY_EMU128
    constexpr bool kSigned = std::is_signed_v<T>;
    using L = std::conditional_t<kSigned, std::int8_t, std::uint8_t>;
    const hn::ScalableTag<L> d8;
    const hn::Repartition<std::uint8_t, decltype(d8)> du8;
    const hn::Repartition<std::uint64_t, decltype(d8)> d64;
    const hn::Repartition<std::int16_t, decltype(d8)> d16;
    const hn::Repartition<std::int32_t, decltype(d8)> d32;
    const hn::Half<decltype(d8)> dHalf;
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(d8));
    const auto* p = reinterpret_cast<const L*>(pixels);
    const auto bias = hn::Set(du8, kSigned ? 0x80 : 0);
    auto sums = hn::Zero(d64);
    auto squares = hn::Zero(d32), unused = hn::Zero(d32);
    for (; end - i >= lanes; i += lanes) {
        const auto v = hn::LoadU(d8, p + i);
        sums = hn::Add(sums, hn::SumsOf8(hn::Xor(hn::BitCast(du8, v), bias)));
        const auto a = hn::PromoteTo(d16, hn::LowerHalf(dHalf, v));
        const auto b = hn::PromoteTo(d16, hn::UpperHalf(dHalf, v));
        squares = hn::ReorderWidenMulAccumulate(d32, a, a, squares, unused);
        squares = hn::ReorderWidenMulAccumulate(d32, b, b, squares, unused);
    }
    s1 = static_cast<std::int64_t>(hn::GetLane(hn::SumOfLanes(d64, sums))) - (kSigned ? 128 * (i - begin) : 0);
    s2 = hn::GetLane(hn::SumOfLanes(d32, hn::Add(squares, unused)));
#endif
    for (; i < end; ++i) {
        const std::int32_t v = pixels[i];
        s1 += v;
        s2 += v * v;
    }
    return {static_cast<double>(s1), static_cast<double>(s2)};
}

template <class T>
Sums BlockSums(const T* pixels, std::int64_t begin, std::int64_t end) {
    if constexpr (sizeof(T) == 1) {
        return ByteBlockSums(pixels, begin, end);
    } else if constexpr (std::is_integral_v<T> && sizeof(T) <= 2) {
        BlockAccumulator<T> s1 = 0;
        BlockSquareAccumulator<T> s2 = 0;
#pragma omp simd reduction(+ : s1, s2)
        for (std::int64_t i = begin; i < end; ++i) {
            const std::int32_t v = pixels[i];
            s1 += v;
            s2 += v * v;
        }
        return {static_cast<double>(s1), static_cast<double>(s2)};
    } else if constexpr (std::is_integral_v<T>) {
        // The squares are added one after the other: each rounds to double.
        std::int64_t s1 = 0;
        double s2 = 0.0;
        for (std::int64_t i = begin; i < end; ++i) {
            const std::int64_t v = pixels[i];
            s1 += v;
            s2 += static_cast<double>(v * v);
        }
        return {static_cast<double>(s1), s2};
    } else {
        const T* p = pixels + begin;
        const auto sums = simd::HWY_NAMESPACE::SumsInParts<kPartsOf<T>, 2>(
            end - begin,
            [p](auto d, std::int64_t i, auto& terms) {
                const auto v = hn::LoadU(hn::Rebind<T, decltype(d)>(), p + i);
                terms[0] = simd::HWY_NAMESPACE::AsDoubles(d, v);
                terms[1] = simd::HWY_NAMESPACE::AsDoubles(d, hn::Mul(v, v));
            },
            [p](std::int64_t i, std::array<double, 2>& terms) {
                const T v = p[i];
                terms[0] = static_cast<double>(v);
                terms[1] = static_cast<double>(static_cast<T>(v * v));
            });
        return {sums[0], sums[1]};
    }
}

}  // namespace QZ_Korvcore_V3::detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
