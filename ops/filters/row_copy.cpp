#include "ops/filters/row_copy.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/filters/row_copy.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::row_copy::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// GCC turns a plain copy loop into a call of the library's copy; one of vector loads and
// stores it leaves as it is.
void CopyBytesKernel(const unsigned char* from, std::int64_t bytes, unsigned char* to) {
    const hn::ScalableTag<std::uint8_t> d;
    const std::int64_t word = static_cast<std::int64_t>(hn::Lanes(d));
    if (bytes < word) {
        std::copy_n(from, bytes, to);
        return;
    }
    std::int64_t at = 0;
    for (; at + word <= bytes; at += word) hn::StoreU(hn::LoadU(d, from + at), d, to + at);
    // The last word again, ending at the row's end.
    if (at < bytes) hn::StoreU(hn::LoadU(d, from + bytes - word), d, to + bytes - word);
}

}  // namespace QZ_Korvcore_V3::row_copy::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::row_copy {

void CopyBytes(const unsigned char* from, std::int64_t bytes, unsigned char* to) {
    KORV_DISPATCH(CopyBytesKernel)(from, bytes, to);
}

}  // namespace QZ_Korvcore_V3::row_copy
#endif
