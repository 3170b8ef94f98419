// The vector kernel's magnitudes at the target the process chose, a block of derivative pairs
// at a time, with the block's pixel numbers as the pixels: the lane that holds a magnitude names
// its pixel.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "tests/ops/rats/byte_magnitude_lanes.cpp"
#include <hwy/foreach_target.h>
#include <hwy/highway.h>

#include "ops/rats/rats_byte_sums-inl.h"
#include "tests/ops/rats/byte_magnitude_lanes.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::rats_test::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <class T>
bool MagnitudeLanesAt(std::int32_t y, std::int32_t* magnitudes) {
#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128
    static_cast<void>(y);
    static_cast<void>(magnitudes);
    return false;
#else
    const hn::ScalableTag<std::uint8_t> d8;
    const hn::Repartition<std::int16_t, decltype(d8)> d16;
    const std::size_t n = hn::Lanes(d8), half = hn::Lanes(d16);
    HWY_ALIGN std::int16_t pixels[hn::MaxLanes(d16)], values[hn::MaxLanes(d16)];
    const auto numbers = hn::Iota(d8, 0);
    for (std::size_t x0 = 0; x0 < 256; x0 += n) {
        const auto dx = hn::Add(numbers, hn::Set(d8, static_cast<std::uint8_t>(x0)));
        rats_detail::HWY_NAMESPACE::ForEachMagnitudeHalf<T>(
            d8, numbers, hn::Set(d8, static_cast<std::uint8_t>(y)), dx, [&](auto px, auto e) {
                hn::Store(px, d16, pixels);
                hn::Store(e, d16, values);
                for (std::size_t k = 0; k < half; ++k) magnitudes[x0 + static_cast<std::size_t>(pixels[k])] = values[k];
            });
    }
    return true;
#endif
}

}  // namespace QZ_Korvcore_V3::rats_test::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3::rats_test {

template <class T>
bool MagnitudeLanes(std::int32_t y, std::int32_t* magnitudes) {
    return KORV_DISPATCH(MagnitudeLanesAt<T>)(y, magnitudes);
}

template bool MagnitudeLanes<unsigned char>(std::int32_t, std::int32_t*);
template bool MagnitudeLanes<char>(std::int32_t, std::int32_t*);

}  // namespace QZ_Korvcore_V3::rats_test
#endif
