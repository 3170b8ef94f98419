/*
 * Rates every pixel of an HSV image by how near its hue lies to a reference hue. NormaliseHue
 * checks the source, sizes the destination and defines the hue formula once, as ofHue. 8-bit
 * images then go through a table of that formula and the HuesByTable loop, which is built for
 * several SIMD targets; 16-bit images call the formula pixel by pixel.
 */
#include "ops/spectral/hue_normalisation.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the named file again for each further SIMD target, so this path must
// stay that of this very file. The part under HWY_ONCE is compiled a single time.
#define HWY_TARGET_INCLUDE "ops/spectral/hue_normalisation.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>

#include "base/error.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// d[i]: below where pixel i's value or saturation fails, else byHue of its 8-bit hue.
template <class P, class R>
void HuesByTable(const P* s, R* d, std::int64_t count, typename P::Channel minValue,
                 typename P::Channel minSaturation, R below, const R* byHue) {
#pragma omp simd
    for (std::int64_t i = 0; i < count; ++i) {
        const P& p = s[i];
        // Both tests are strict, so a pixel exactly at a minimum passes. The cast keeps the index
        // within the table's 256 entries.
        d[i] = p.third < minValue || p.second < minSaturation ? below : byHue[static_cast<std::uint8_t>(p.first)];
    }
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

template <class P, class R>
void NormaliseHue(const ColorImage<P>& src, typename P::Channel hue, typename P::Channel minValue,
                  typename P::Channel minSaturation, RealImage<R>& dest, float value) {
    using Channel = typename P::Channel;
    if (!src.IsInitialised()) return RaiseOrDefer("NormaliseHue", "src is not initialised");
    constexpr int kFull = std::numeric_limits<Channel>::max();
    // Rounds down, to 127 for 8-bit and 16383 for 16-bit channels. As kFull is odd, this is also
    // the largest distance round the circle, so the quotient ends at exactly 1.
    constexpr int kHalf = kFull / 2;
    // Single-precision quotient for a float map, as the float result is defined.
    using Quotient = std::conditional_t<std::is_same_v<R, float>, float, double>;
    // The pixels need no initial value, because both loops below write each of them.
    dest.ResizeUninitialised(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    // The value of a pixel whose value and saturation pass, from its hue alone.
    const auto ofHue = [&](Channel h) {
        const int diff = std::abs(int{h} - int{hue});
        // Takes the shorter way round the circle. With 8-bit hues 250 and 10, diff is 240, above
        // 127, so dist is 255 - 240 = 15 and the result is 1 - 15/127, about 0.88.
        const int dist = diff <= kHalf ? diff : kFull - diff;
        const Quotient q = static_cast<Quotient>(dist) / static_cast<Quotient>(kHalf);
        return static_cast<R>(1.0 - static_cast<double>(q));
    };
    const std::int64_t count = std::int64_t{src.GetHeight()} * src.GetWidth();
    const P* s = src.GetFirstPixelPtr();
    R* d = dest.GetFirstPixelPtr();
    const R below = static_cast<R>(value);
    if constexpr (sizeof(Channel) == 1) {
        // 8-bit hues: every result is one of 256, looked up instead of divided.
        R byHue[256];
        // The entries depend on the reference hue, so the table is filled anew on each call.
        for (int h = 0; h < 256; ++h) byHue[h] = ofHue(static_cast<Channel>(h));
        KORV_DISPATCH(HuesByTable<P, R>)(s, d, count, minValue, minSaturation, below, byHue);
    } else {
        for (std::int64_t i = 0; i < count; ++i) {
            const P& p = s[i];
            d[i] = p.third < minValue || p.second < minSaturation ? below : ofHue(p.first);
        }
    }
}

template void NormaliseHue<HSV888Pixel, float>(const ColorImage<HSV888Pixel>&, std::uint8_t, std::uint8_t,
                                               std::uint8_t, RealImage<float>&, float);
template void NormaliseHue<HSV888Pixel, double>(const ColorImage<HSV888Pixel>&, std::uint8_t, std::uint8_t,
                                                std::uint8_t, RealImage<double>&, float);
template void NormaliseHue<HSV161616Pixel, float>(const ColorImage<HSV161616Pixel>&, std::int16_t,
                                                  std::int16_t, std::int16_t, RealImage<float>&, float);
template void NormaliseHue<HSV161616Pixel, double>(const ColorImage<HSV161616Pixel>&, std::int16_t,
                                                   std::int16_t, std::int16_t, RealImage<double>&, float);

}  // namespace QZ_Korvcore_V3

#endif
