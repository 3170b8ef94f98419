#pragma once
// Run-time dispatch of the kernels of a source compiled once per target (hwy/foreach_target.h):
// in the source's HWY_ONCE part, KORV_DISPATCH(Kernel<T>) is the kernel Kernel<T> of the target
// chosen for the process (simd/targets.h), taken from the per-target namespaces (N_AVX2, ...)
// of the enclosing namespace, so KORV_DISPATCH(Kernel<T>)(args...) calls it (KORV_DISPATCH_IN
// for a kernel of an inner namespace's per-target namespaces). A source gets the
// targets it was compiled for; the best of them the processor and KORV_CPU allow runs.

#include <hwy/highway.h>

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "simd/targets.h"

#if HWY_TARGETS & HWY_AVX3_DL
#define KORV_AT_AVX3_DL(NS, ...) &NS N_AVX3_DL::__VA_ARGS__
#else
#define KORV_AT_AVX3_DL(NS, ...) KORV_AT_FALLBACK(NS, __VA_ARGS__)
#endif
#if HWY_TARGETS & HWY_AVX3
#define KORV_AT_AVX3(NS, ...) &NS N_AVX3::__VA_ARGS__
#else
#define KORV_AT_AVX3(NS, ...) KORV_AT_FALLBACK(NS, __VA_ARGS__)
#endif
#if HWY_TARGETS & HWY_AVX2
#define KORV_AT_AVX2(NS, ...) &NS N_AVX2::__VA_ARGS__
#else
#define KORV_AT_AVX2(NS, ...) KORV_AT_FALLBACK(NS, __VA_ARGS__)
#endif
#if HWY_TARGETS & HWY_SSE4
#define KORV_AT_SSE4(NS, ...) &NS N_SSE4::__VA_ARGS__
#else
#define KORV_AT_SSE4(NS, ...) KORV_AT_FALLBACK(NS, __VA_ARGS__)
#endif
#if HWY_TARGETS & HWY_SSSE3
#define KORV_AT_SSSE3(NS, ...) &NS N_SSSE3::__VA_ARGS__
#else
#define KORV_AT_SSSE3(NS, ...) KORV_AT_FALLBACK(NS, __VA_ARGS__)
#endif
#if HWY_TARGETS & HWY_EMU128
#define KORV_AT_FALLBACK(NS, ...) &NS N_EMU128::__VA_ARGS__
#elif HWY_TARGETS & HWY_SCALAR
#define KORV_AT_FALLBACK(NS, ...) &NS N_SCALAR::__VA_ARGS__
#else
#error "the vector kernels need the scalar fallback target"
#endif

namespace QZ_Korvcore_V3::simd {

namespace dispatch_detail {

inline constexpr std::size_t kSlots = HWY_MAX_DYNAMIC_TARGETS + 2;

constexpr std::size_t SlotOf(std::int64_t target) {
    return static_cast<std::size_t>(std::countr_zero(static_cast<std::uint64_t>(HWY_CHOSEN_TARGET_SHIFT(target))));
}

// The table in the order of Highway's dispatch mask; a target not compiled has the fallback
// (its KORV_AT_ macro names it: a comparison of function addresses is no constant expression in
// the sanitizer build).
template <class F>
constexpr std::array<F, kSlots> Table(F avx3dl, F avx3, F avx2, F sse4, F ssse3, F fallback) {
    std::array<F, kSlots> table{};
    for (F& entry : table) entry = fallback;
    const std::pair<std::int64_t, F> compiled[] = {
        {HWY_AVX3_DL, avx3dl}, {HWY_AVX3, avx3}, {HWY_AVX2, avx2}, {HWY_SSE4, sse4}, {HWY_SSSE3, ssse3}};
    for (const auto& [target, f] : compiled) table[SlotOf(target)] = f;
    return table;
}

}  // namespace dispatch_detail

// The slot of the chosen target among kCompiled, the targets of the calling source.
template <std::int64_t kCompiled>
std::size_t TargetIndex() {
    static const std::int64_t chosen = ChosenTargetMask();
    return static_cast<std::size_t>(std::countr_zero(static_cast<std::uint64_t>(chosen & kCompiled)));
}

}  // namespace QZ_Korvcore_V3::simd

#define KORV_DISPATCH(...) KORV_DISPATCH_IN(, __VA_ARGS__)

// KORV_DISPATCH_IN(simd::, Kernel<T>): the kernel of the per-target namespaces of namespace simd.
#define KORV_DISPATCH_IN(NS, ...)                                                                        \
    ([]() noexcept {                                                                                     \
        static constexpr auto kTable = ::QZ_Korvcore_V3::simd::dispatch_detail::Table<decltype(         \
            KORV_AT_FALLBACK(NS, __VA_ARGS__))>(KORV_AT_AVX3_DL(NS, __VA_ARGS__), KORV_AT_AVX3(NS, __VA_ARGS__), \
                                                KORV_AT_AVX2(NS, __VA_ARGS__), KORV_AT_SSE4(NS, __VA_ARGS__),    \
                                                KORV_AT_SSSE3(NS, __VA_ARGS__), KORV_AT_FALLBACK(NS, __VA_ARGS__)); \
        return kTable[::QZ_Korvcore_V3::simd::TargetIndex<HWY_CHOSEN_TARGET_MASK_TARGETS>()];           \
    }())
