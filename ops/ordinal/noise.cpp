#include "ops/ordinal/noise.h"

#include <cstdint>
#include <type_traits>

#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/base/random.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/pixel_loops.h"

namespace QZ_Korvcore_V3 {

template <class T>
void Noise(OrdImage<T>& image, double prop, T low, T high) {
    static constexpr const char* kName = "Noise";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (high < low) return RaiseOrDefer(kName, "high < low");

    const float from = static_cast<float>(low), to = static_cast<float>(high);
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    T* pixels = image.GetFirstPixelPtr();
    // One recurrence feeds every pixel, so the loop stays on this thread whatever the
    // multi-core rule would say: each pixel's draws depend on all the draws before it.
    for (std::int32_t i = 0; i < n; ++i) {
        const float t = QZ_Util::Random(0.0f, 100.0f);
        if (!(prop >= static_cast<double>(t))) continue;
        const float v = QZ_Util::Random(from, to);
        T& p = pixels[i];
        if constexpr (std::is_integral_v<T>) p = ordinal_detail::WrapAdd(p, CastToInt<T>(v));
        else p = static_cast<T>(p + static_cast<T>(v));
    }
}

#define KORV_INSTANTIATE(T) template void Noise(OrdImage<T>&, double, T, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
