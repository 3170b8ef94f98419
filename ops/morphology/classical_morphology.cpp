/*
 * Computes a binary dilation or erosion by counting, for each interior pixel, how many of its
 * eight neighbours equal a given value and handing the outcome of the threshold test to a small
 * rule. Dilation and Erosion differ only in the value counted and in the rule; ClassicalForm does
 * the checks, the zero frame and the loops for both.
 */
#include "ops/morphology/classical_morphology.h"

#include <cstdint>

#include "base/error.h"
#include "core/pixel_type_lists.h"
#include "ops/borders_draw/fix_edges.h"

namespace QZ_Korvcore_V3 {

namespace {

// keep(centre, count of the neighbours equal to `counted`) gives the interior pixel.
template <class T, class Rule>
void ClassicalForm(const char* name, const IntImage<T>& src, IntImage<T>& dest, int nrNeighbours, T counted,
                   Rule rule) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, "image is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(name, "src and dest are the same image");
    // The cast turns a negative count into a huge one, so a single comparison refuses both -1 and
    // 9.
    if (static_cast<unsigned>(nrNeighbours) > 8u) return RaiseOrDefer(name, "invalid nr of nrNeighbours");
    dest.Resize(src.GetHeightWidth());
    if (!dest.IsInitialised()) return;
    // Clears the one-pixel frame that the loops below skip; a 2 by 2 image is all frame and the
    // loops do nothing.
    FixEdgeStrips<T>(src, dest, EdgeZero, 1, 1, 1, 1);
    if (DeferredErrorPending()) return;

    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    const T* s = src.GetFirstPixelPtr();
    T* d = dest.GetFirstPixelPtr();
    const std::int64_t around[8] = {-w - 1, -w, -w + 1, -1, 1, w - 1, w, w + 1};
    for (std::int64_t r = 1; r < h - 1; ++r)
        for (std::int64_t c = 1; c < w - 1; ++c) {
            const std::int64_t p = r * w + c;
            int count = 0;
            for (std::int64_t o : around) count += s[p + o] == counted;
            // With nrNeighbours 0 the test holds at every pixel, so dilation fills the interior
            // with 1 and erosion with 0.
            d[p] = rule(s[p], count >= nrNeighbours) ? T{1} : T{0};
        }
}

}  // namespace

template <class T>
void Dilation(const IntImage<T>& src, IntImage<T>& dest, int nrNeighbours) {
    ClassicalForm("Dilation", src, dest, nrNeighbours, T{1},
                  [](T centre, bool enough) { return centre == T{1} || enough; });
}

template <class T>
void Erosion(const IntImage<T>& src, IntImage<T>& dest, int nrNeighbours) {
    ClassicalForm("Erosion", src, dest, nrNeighbours, T{0},
                  [](T centre, bool enough) { return centre != T{0} && !enough; });
}

#define KORV_INSTANTIATE(T)                                          \
    template void Dilation(const IntImage<T>&, IntImage<T>&, int); \
    template void Erosion(const IntImage<T>&, IntImage<T>&, int);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
