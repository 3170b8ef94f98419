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
    // Both starts fit the channel type, so the search runs in channel-wide vector lanes.
    Channel lo = std::is_same_v<Channel, std::uint8_t> ? 255 : 32767;
    Channel hi = 0;
    P* pixels = image.GetFirstPixelPtr();
    const std::int64_t n = image.NrPixels();
#pragma omp simd reduction(min : lo) reduction(max : hi)
    for (std::int64_t i = 0; i < n; ++i) {
        const Channel a = pixels[i].first, b = pixels[i].second, c = pixels[i].third;
        const Channel least = std::min(std::min(a, b), c);
        const Channel most = std::max(std::max(a, b), c);
        lo = least < lo ? least : lo;
        hi = most > hi ? most : hi;
    }
    const int minimum = lo, maximum = hi;
    if (minimum == maximum) return;

    const double step = (double(high) - double(low)) / (double(maximum) - double(minimum));
    std::vector<Channel> table(static_cast<std::size_t>(maximum - minimum + 1));
    for (int v = minimum; v <= maximum; ++v) {
        table[v - minimum] = CastToInt<Channel>(double(v - minimum) * step + 0.5 + double(low));
    }
    if constexpr (sizeof(P) == 4) {
        // 8-bit channels: the pixel as one little-endian word, the table widened to words over
        // every byte value, so the loop runs in vector lanes; the fourth byte is kept.
        std::uint32_t word[256] = {};
        for (int v = minimum; v <= maximum; ++v) word[v] = table[v - minimum];
        auto* words = reinterpret_cast<std::uint32_t*>(pixels);
#pragma omp simd
        for (std::int64_t i = 0; i < n; ++i) {
            const std::uint32_t w = words[i];
            words[i] = (w & 0xFF000000u) | word[(w >> 16) & 0xFF] << 16 | word[(w >> 8) & 0xFF] << 8 | word[w & 0xFF];
        }
        return;
    }
    // Each pixel read whole and written whole: written channel by channel, every store might
    // change the table, and the next channel waits for it.
    const Channel* mapped = table.data();
    for (std::int64_t i = 0; i < n; ++i) {
        P p = pixels[i];
        const Channel a = mapped[int(p.first) - minimum];
        const Channel b = mapped[int(p.second) - minimum];
        const Channel c = mapped[int(p.third) - minimum];
        p.first = a;
        p.second = b;
        p.third = c;
        pixels[i] = p;
    }
}

#define KORV_INSTANTIATE(P) template void ContrastStretch3Channels(ColorImage<P>&, int, int);
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
