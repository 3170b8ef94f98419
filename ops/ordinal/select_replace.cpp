#include "ops/ordinal/select_replace.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/select_replace.cpp"
#include <hwy/foreach_target.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/pixel_loops.h"

#include "ops/ordinal/pixel_loops-inl.h"

#if HWY_ONCE
namespace QZ_Korvcore_V3 {

using namespace ordinal_detail;

template <class T>
void SetSelectedToValue(OrdImage<T>& image, T low, T high, T value) {
    static constexpr const char* kName = "SetSelectedToValue";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (high < low) return RaiseOrDefer(kName, "low > high");
    if constexpr (std::is_integral_v<T>) {
        // With low <= high, v lies in [low, high] exactly when v - low, wrapped to T's width, is
        // at most high - low: one compare in vector lanes instead of two and their union.
        using U = Unsigned<T>;
        const auto span = static_cast<U>(WrapSub(high, low));
        MapPixels(OpCode::SetSelectedToValue, image,
                  [=](T v) { return static_cast<U>(WrapSub(v, low)) <= span ? value : v; });
    } else {
        MapPixels(OpCode::SetSelectedToValue, image, [=](T v) { return v >= low && v <= high ? value : v; });
    }
}

template <class T>
void RemoveSelectedLabels(OrdImage<T>& image, T low, T high) {
    if (!image.IsInitialised()) return RaiseOrDefer("RemoveSelectedLabels", "image is not initialised");
    SetSelectedToValue(image, low, high, T(0));
}

template <class T>
void SetMultiToValue(OrdImage<T>& image, const std::set<T>& selected, T value) {
    if (!image.IsInitialised()) return RaiseOrDefer("SetMultiToValue", "image is not initialised");
    if (selected.empty()) return;
    if constexpr (sizeof(T) == 1) {
        // 256 values: membership is one table look-up.
        MapValues(OpCode::SetMultiToValue, image, [&](T v) { return selected.count(v) != 0 ? value : v; });
    } else {
        // The set's own search on a flat copy: a binary search without the pointer chasing of
        // the tree. A pixel is replaced when exactly one element is equivalent to it (neither
        // less nor greater); a NaN pixel is equivalent to every element, so it is replaced only
        // by a set of one.
        const std::vector<T> sorted(selected.begin(), selected.end());
        const T* first = sorted.data();
        const T* last = first + sorted.size();
        const auto n = static_cast<std::int32_t>(image.NrPixels());
        T* pixels = image.GetFirstPixelPtr();
        ParallelFor(UseParallel(OpCode::SetMultiToValue, n), n, [=](std::int64_t i) {
            const T v = pixels[i];
            const T* at = std::lower_bound(first, last, v);
            if (at != last && !(v < *at) && (at + 1 == last || v < at[1])) pixels[i] = value;
        });
    }
}

#define KORV_INSTANTIATE(T)                                                \
    template void SetSelectedToValue(OrdImage<T>&, T, T, T);               \
    template void RemoveSelectedLabels(OrdImage<T>&, T, T);                \
    template void SetMultiToValue(OrdImage<T>&, const std::set<T>&, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
