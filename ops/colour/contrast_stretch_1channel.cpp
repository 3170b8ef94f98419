#include "ops/colour/contrast_stretch_1channel.h"

#include <cstdint>
#include <type_traits>

#include "core/pixel_type_lists.h"
#include "ops/colour/channel_extraction.h"
#include "ops/integer/lut_contrast.h"

namespace QZ_Korvcore_V3 {

template <class P>
void ContrastStretchLUT1Channel(ColorImage<P>& image, int chanNr, int low, int high) {
    // 8-bit channels pass through a ByteImage, 16-bit ones through an Int16Image.
    using Temporary = std::conditional_t<sizeof(typename P::Channel) == 1, ByteImage, Int16Image>;
    using T = typename Temporary::PixelType;
    Temporary channel;
    Extract1Channels(image, chanNr, channel);
    if (!channel.IsInitialised()) return;  // refused inside a parallel region, already reported
    ContrastStretchLUT(channel, static_cast<T>(low), static_cast<T>(high));
    Merge1Channel(image, channel, chanNr);
}

#define KORV_INSTANTIATE(P) template void ContrastStretchLUT1Channel(ColorImage<P>&, int, int, int);
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
