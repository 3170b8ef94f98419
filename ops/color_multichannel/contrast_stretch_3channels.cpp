#include "ops/color_multichannel/contrast_stretch_3channels.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

template <class P>
void ContrastStretch3Channels(ColorImage<P>& image, int low, int high) {
    static constexpr const char* kName = "ContrastStretch3Channels";
    using Channel = typename P::Channel;
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (high < low) return RaiseOrDefer(kName, "high < low");

    // 8-bit channels search from 255/0, 16-bit ones from 32767/0: a maximum below 0 shows as 0.
    int minimum = std::is_same_v<Channel, std::uint8_t> ? 255 : 32767;
    int maximum = 0;
    P* pixels = image.GetFirstPixelPtr();
    const std::int64_t n = image.NrPixels();
    for (std::int64_t i = 0; i < n; ++i) {
        for (const int v : {int(pixels[i].first), int(pixels[i].second), int(pixels[i].third)}) {
            minimum = std::min(minimum, v);
            maximum = std::max(maximum, v);
        }
    }
    if (minimum == maximum) return;

    const double step = (double(high) - double(low)) / (double(maximum) - double(minimum));
    std::vector<Channel> table(static_cast<std::size_t>(maximum - minimum + 1));
    for (int v = minimum; v <= maximum; ++v) {
        table[v - minimum] = CastToInt<Channel>(double(v - minimum) * step + 0.5 + double(low));
    }
    for (std::int64_t i = 0; i < n; ++i) {
        P& p = pixels[i];
        p.first = table[int(p.first) - minimum];
        p.second = table[int(p.second) - minimum];
        p.third = table[int(p.third) - minimum];
    }
}

#define KORV_INSTANTIATE(P) template void ContrastStretch3Channels(ColorImage<P>&, int, int);
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
