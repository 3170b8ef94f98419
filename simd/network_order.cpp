#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "simd/network_order.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>

#include "base/word_swap.h"

// The plain loop, compiled once per target: the generic x86-64 build has no byte shuffle and
// swaps a word at a time.
HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE {

template <class Word>
void NetworkOrderRun(const void* from, void* to, std::int64_t count) {
    typedef Word AnyWord __attribute__((may_alias));
    const auto* in = static_cast<const AnyWord*>(from);
    auto* out = static_cast<AnyWord*>(to);
#pragma omp simd
    for (std::int64_t i = 0; i < count; ++i) out[i] = NetworkOrder<Word>(in[i]);
}

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"
#include "simd/network_order.h"

namespace QZ_Korvcore_V3 {

template <class Word>
void NetworkOrderWords(const void* from, void* to, std::int64_t count) {
    KORV_DISPATCH_IN(simd::, NetworkOrderRun<Word>)(from, to, count);
}

template void NetworkOrderWords<std::uint16_t>(const void*, void*, std::int64_t);
template void NetworkOrderWords<std::uint32_t>(const void*, void*, std::int64_t);
template void NetworkOrderWords<std::uint64_t>(const void*, void*, std::int64_t);

}  // namespace QZ_Korvcore_V3
#endif
