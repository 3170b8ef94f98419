// A kernel compiled once per instruction set that names the target it was compiled for: the
// dispatch must reach the one the process chose.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "tests/simd/target_probe.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "simd/dispatch.h"
#include "tests/simd/target_probe.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
template <class T>
std::int64_t ProbeTarget(T lanesOf) {
    static_cast<void>(lanesOf);
    return HWY_TARGET;
}
}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace QZ_Korvcore_V3 {
std::int64_t DispatchedTarget() { return KORV_DISPATCH(ProbeTarget<float>)(0.0f); }
}  // namespace QZ_Korvcore_V3
#endif
