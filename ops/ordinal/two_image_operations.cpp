#include "ops/ordinal/two_image_operations.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/ordinal/two_image_operations.cpp"
#include <hwy/foreach_target.h>

#include <cstdint>
#include <type_traits>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/image_statistics.h"
#include "ops/ordinal/pixel_loops.h"

#include "ops/ordinal/pixel_loops-inl.h"

#if HWY_ONCE
namespace QZ_Korvcore_V3 {

using namespace ordinal_detail;

namespace {
// The checks every combination makes first; false when one failed (and was raised or deferred).
template <class T>
bool CheckPair(const char* name, const OrdImage<T>& dest, const OrdImage<T>& src) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, "src is not initialised"), false;
    if (src.GetBuf() == dest.GetBuf()) return RaiseOrDefer(name, "src and dest are the same image"), false;
    if (!src.SameHeightWidth(dest)) return RaiseOrDefer(name, "height and/or width do not match"), false;
    return true;
}
}  // namespace

template <class T>
void Difference(OrdImage<T>& dest, const OrdImage<T>& src) {
    if (!CheckPair("Difference", dest, src)) return;
    if constexpr (std::is_integral_v<T>) {
        // The larger minus the smaller as two selects and one subtraction: vector lanes.
        CombinePixels(OpCode::Difference, dest, src, [](T d, T s) {
            const T larger = d > s ? d : s, smaller = d > s ? s : d;
            return WrapSub(larger, smaller);
        });
    } else {
        // Both differences, then the select: without masked subtractions GCC keeps the plain
        // rule's branch and the loop goes pixel by pixel.
        CombineVectors(OpCode::Difference, dest, src, [](auto d, auto s) {
            const auto up = s - d, down = d - s;
            return s >= d ? up : down;
        });
    }
}

template <class T>
void Max(OrdImage<T>& dest, const OrdImage<T>& src) {
    if (!CheckPair("Max", dest, src)) return;
    CombinePixels(OpCode::Max, dest, src, [](T d, T s) { return d > s ? d : s; });
}

template <class T>
void Min(OrdImage<T>& dest, const OrdImage<T>& src) {
    if (!CheckPair("Min", dest, src)) return;
    CombinePixels(OpCode::Min, dest, src, [](T d, T s) { return d < s ? d : s; });
}

template <class T>
void Mean(OrdImage<T>& dest, const OrdImage<T>& src) {
    if (!CheckPair("Mean", dest, src)) return;
    if constexpr (std::is_same_v<T, int>) {
        CombinePixels(OpCode::Mean, dest, src, [](T d, T s) { return WrapAdd(d, s) / 2; });
    } else if constexpr (std::is_integral_v<T>) {
        // (d + s) / 2 without widening: (d & s) + ((d ^ s) >> 1) is the floor of the half sum,
        // exact in T; a negative odd sum truncates one higher.
        CombinePixels(OpCode::Mean, dest, src, [](T d, T s) {
            const T floor = static_cast<T>((d & s) + ((d ^ s) >> 1));
            if constexpr (std::is_unsigned_v<T>) return floor;
            else return static_cast<T>(floor + ((floor < 0) & (d ^ s) & 1));
        });
    } else {
        CombinePixels(OpCode::Mean, dest, src, [](T d, T s) { return static_cast<T>((s + d) * T(0.5)); });
    }
}

template <class T>
bool IsTheSame(const OrdImage<T>& i1, const OrdImage<T>& i2, T diff) {
    static constexpr const char* kName = "IsTheSame";
    if (!i1.IsInitialised()) return RaiseOrDefer(kName, "i1 is not initialised"), false;
    if (!i2.IsInitialised()) return RaiseOrDefer(kName, "i2 is not initialised"), false;
    if (!i1.SameHeightWidth(i2)) return RaiseOrDefer(kName, "height and/or width do not match"), false;
    OrdImage<T> copy(i1);
    Difference(copy, i2);
    return MaxPixel(copy) <= diff;
}

#define KORV_INSTANTIATE(T)                                          \
    template void Difference(OrdImage<T>&, const OrdImage<T>&);      \
    template void Max(OrdImage<T>&, const OrdImage<T>&);             \
    template void Min(OrdImage<T>&, const OrdImage<T>&);             \
    template void Mean(OrdImage<T>&, const OrdImage<T>&);            \
    template bool IsTheSame(const OrdImage<T>&, const OrdImage<T>&, T);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
