#include "ops/geometry/quadrants.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/geometry/quadrants.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <cstdint>

#include "base/error.h"
#include "core/image_classes.h"
#include "ops/geometry/run_copy-inl.h"
#include "simd/streaming_store.h"  // kStreamingBytes

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {

// Each row is two runs: the row shifted by dx columns with wrap-around.
template <bool kStream, class T>
void ShiftRowsAs(const T* from, T* to, std::int64_t h, std::int64_t w, std::int64_t dx, std::int64_t dy) {
    namespace copy = run_copy::HWY_NAMESPACE;
    constexpr auto kSize = static_cast<std::int64_t>(sizeof(T));
    // Row i lands on row i + dy, the last dy rows wrapping to the top (no division per row).
    for (std::int64_t i = 0; i < h; ++i) {
        const T* s = from + i * w;
        T* d = to + (i < h - dy ? i + dy : i + dy - h) * w;
        copy::CopyRun<kStream>(d, s + w - dx, dx * kSize);
        copy::CopyRun<kStream>(d + dx, s, (w - dx) * kSize);
    }
    if constexpr (kStream) copy::Fence();
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
// The remainder of v by n in 0 .. n - 1, for every int v.
std::int64_t Remainder(std::int64_t v, std::int64_t n) {
    const std::int64_t r = v % n;
    return r < 0 ? r + n : r;
}

// The rows as bytes, the shifts as byte counts: one kernel for every pixel type.
template <class T>
void ShiftRows(const T* from, T* to, std::int64_t h, std::int64_t w, std::int64_t dx, std::int64_t dy) {
    constexpr auto kSize = static_cast<std::int64_t>(sizeof(T));
    const auto* bytesFrom = reinterpret_cast<const unsigned char*>(from);
    auto* bytesTo = reinterpret_cast<unsigned char*>(to);
    if (h * w * kSize >= kStreamingBytes)
        KORV_DISPATCH(ShiftRowsAs<true, unsigned char>)(bytesFrom, bytesTo, h, w * kSize, dx * kSize, dy);
    else
        KORV_DISPATCH(ShiftRowsAs<false, unsigned char>)(bytesFrom, bytesTo, h, w * kSize, dx * kSize, dy);
}

// The shared frame: checks, then dest resized to the source's size.
template <class T>
bool PrepareQuadrants(const char* name, const NumImage<T>& src, NumImage<T>& dest) {
    if (!src.IsInitialised()) {
        RaiseOrDefer(name, "src is not initialised");
        return false;
    }
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr()) {
        RaiseOrDefer(name, "src and dest are the same image");
        return false;
    }
    dest.Resize(src.GetHeightWidth());
    return dest.IsInitialised();
}
}  // namespace

template <class T>
void SwapQuadrants(const NumImage<T>& src, NumImage<T>& dest) {
    static constexpr const char* kName = "SwapQuadrants";
    if (!PrepareQuadrants(kName, src, dest)) return;
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    if (h % 2 != 0 || w % 2 != 0) return RaiseOrDefer(kName, "height and width should be even");
    ShiftRows(src.GetFirstPixelPtr(), dest.GetFirstPixelPtr(), h, w, w / 2, h / 2);
}

template <class T>
void TranslateCyclic(const NumImage<T>& src, NumImage<T>& dest, XYCoord shift) {
    if (!PrepareQuadrants("TranslateCyclic", src, dest)) return;
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    ShiftRows(src.GetFirstPixelPtr(), dest.GetFirstPixelPtr(), h, w, Remainder(shift.x, w), Remainder(shift.y, h));
}

#define KORV_INSTANTIATE(T)                                             \
    template void SwapQuadrants(const NumImage<T>&, NumImage<T>&); \
    template void TranslateCyclic(const NumImage<T>&, NumImage<T>&, XYCoord);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
