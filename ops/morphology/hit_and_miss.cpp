#include "ops/morphology/hit_and_miss.h"

#include <array>

#include "core/base/error.h"
#include "core/pixel_type_lists.h"
#include "core/image_operators.h"
#include "ops/morphology/dilation_erosion.h"

namespace QZ_Korvcore_V3 {

namespace {

template <class T>
bool PatternEntryChecks(const char* name, const char* uninitialised, const IntImage<T>& src,
                        const IntImage<T>& dest, const Mask<int>& hitMask, const Mask<int>& missMask) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, uninitialised), false;
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(name, "src and dest are the same image"), false;
    if (hitMask.size == 0 || missMask.size == 0) return RaiseOrDefer(name, "mask.size == 0"), false;
    return true;
}

// The logical not, in place: 0 becomes 1, anything else 0.
template <class T>
void MarkBackground(IntImage<T>& image) {
    T* p = image.GetFirstPixelPtr();
    for (std::int64_t i = 0, n = image.NrPixels(); i < n; ++i) p[i] = p[i] == T{0} ? T{1} : T{0};
}

// The pattern pixels of `src` into `dest`, after the entry checks.
template <class T>
void Matches(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& hitMask, const Mask<int>& missMask) {
    dest = src;
    MarkBackground(dest);
    IntImage<T> background(src.GetHeightWidth());
    Erosion(dest, background, missMask);
    if (DeferredErrorPending()) return;
    Erosion(src, dest, hitMask);
    if (DeferredErrorPending()) return;
    dest &= background;
    dest.SetConnected(src.GetConnected());
}

// The eight skeleton pairs, 3 x 3 with origin (1, 1), hit mask first.
using SkeletonPair = std::array<Mask<int>, 2>;
std::array<SkeletonPair, 8> SkeletonPairs() {
    auto m = [](std::vector<int> cells) { return Mask<int>(3, 3, 1, 1, std::move(cells)); };
    return {{
        {m({1, 1, 1, 0, 1, 0, 0, 0, 0}), m({0, 0, 0, 0, 0, 0, 1, 1, 1})},
        {m({0, 1, 0, 0, 1, 1, 0, 0, 0}), m({0, 0, 0, 1, 0, 0, 1, 1, 0})},
        {m({1, 0, 0, 1, 1, 0, 1, 0, 0}), m({0, 0, 1, 0, 0, 1, 0, 0, 1})},
        {m({0, 1, 0, 1, 1, 0, 0, 0, 0}), m({0, 0, 0, 0, 0, 1, 0, 1, 1})},
        {m({0, 0, 1, 0, 1, 1, 0, 0, 1}), m({1, 0, 0, 1, 0, 0, 1, 0, 0})},
        {m({0, 0, 0, 1, 1, 0, 0, 1, 0}), m({0, 1, 1, 0, 0, 1, 0, 0, 0})},
        {m({0, 0, 0, 0, 1, 0, 1, 1, 1}), m({1, 1, 1, 0, 0, 0, 0, 0, 0})},
        {m({0, 0, 0, 0, 1, 1, 0, 1, 0}), m({1, 1, 0, 1, 0, 0, 0, 0, 0})},
    }};
}

}  // namespace

template <class T>
void HitAndMiss(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& hitMask, const Mask<int>& missMask) {
    if (!PatternEntryChecks("HitAndMiss", "image is not initialised", src, dest, hitMask, missMask)) return;
    Matches(src, dest, hitMask, missMask);
}

template <class T>
void Thickening(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& hitMask, const Mask<int>& missMask) {
    if (!PatternEntryChecks("Thickening", "image is not initialised", src, dest, hitMask, missMask)) return;
    Matches(src, dest, hitMask, missMask);
    if (DeferredErrorPending()) return;
    dest |= src;
}

template <class T>
void Thinning(const IntImage<T>& src, IntImage<T>& dest, const Mask<int>& hitMask, const Mask<int>& missMask) {
    if (!PatternEntryChecks("Thinning", "src is not initialised", src, dest, hitMask, missMask)) return;
    IntImage<T> matches(src.GetHeightWidth());
    Matches(src, matches, hitMask, missMask);
    if (DeferredErrorPending()) return;
    dest = src;
    dest -= matches;
}

template <class T>
void Skeleton(const IntImage<T>& src, IntImage<T>& dest) {
    if (!src.IsInitialised()) return RaiseOrDefer("Skeleton", "image is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer("Skeleton", "src and dest are the same image");
    const auto pairs = SkeletonPairs();
    IntImage<T> previous(src.GetHeightWidth()), work(src.GetHeightWidth());
    dest = src;
    do {
        previous = dest;
        for (std::size_t k = 0; k < pairs.size(); k += 2) {
            Thinning(dest, work, pairs[k][0], pairs[k][1]);
            if (DeferredErrorPending()) return;
            Thinning(work, dest, pairs[k + 1][0], pairs[k + 1][1]);
            if (DeferredErrorPending()) return;
        }
    } while (!(previous == dest));
}

#define KORV_INSTANTIATE(T)                                                                                   \
    template void HitAndMiss(const IntImage<T>&, IntImage<T>&, const Mask<int>&, const Mask<int>&);       \
    template void Thickening(const IntImage<T>&, IntImage<T>&, const Mask<int>&, const Mask<int>&);       \
    template void Thinning(const IntImage<T>&, IntImage<T>&, const Mask<int>&, const Mask<int>&);         \
    template void Skeleton(const IntImage<T>&, IntImage<T>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
