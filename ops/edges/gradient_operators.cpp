/*
 * Computes gradient magnitude and/or direction with four classic 3x3 edge operators that differ
 * only in their mask weights and divisor. Each public function passes its constants to one shared
 * helper, which checks the source, builds the vertical and horizontal masks and hands everything
 * to the gradient engine. No state is kept between calls.
 */
#include "ops/edges/gradient_operators.h"

#include <vector>

#include "base/error.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {
// The vertical derivative mask with outer weight a and middle weight b; the horizontal one is
// its transpose.
struct DerivativePair {
    Mask<int> maskY;
    Mask<int> maskX;
};

// Weights are listed row by row and sum to zero, so flat areas give no gradient. The signs make a
// derivative positive where values grow with row or column.
DerivativePair MakePair(int a, int b) {
    return {Mask<int>(3, 3, 1, 1, {-a, -b, -a, 0, 0, 0, a, b, a}),
            Mask<int>(3, 3, 1, 1, {-a, 0, a, -b, 0, b, -a, 0, a})};
}

template <class T>
void RunOperator(const char* name, int a, int b, int divideFactor, const NumImage<T>& src, NumImage<T>& mag,
                 NumImage<T>& dir, Gradient gradient, T gradientScale, T minEdge) {
    // Checked here first so that the error carries the operator's name instead of the engine's;
    // returning leaves the outputs untouched.
    if (!src.IsInitialised()) return RaiseOrDefer(name, "src is not initialised");
    const DerivativePair pair = MakePair(a, b);
    DGEdgeDetection(src, mag, dir, pair.maskY, divideFactor, pair.maskX, divideFactor, gradient, gradientScale,
                    minEdge);
}
}  // namespace

template <class T>
void Sobel(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale, T minEdge) {
    RunOperator("Sobel", 1, 2, 1, src, mag, dir, gradient, gradientScale, minEdge);
}

template <class T>
void Prewitt(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale,
             T minEdge) {
    RunOperator("Prewitt", 1, 1, 1, src, mag, dir, gradient, gradientScale, minEdge);
}

template <class T>
void Scharr(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale, T minEdge) {
    // The weights on one side sum to 16, against 4 for Sobel, and nothing is divided out, so a
    // step of 10 gives 160 instead of 40; minEdge must be chosen per operator.
    RunOperator("Scharr", 3, 10, 1, src, mag, dir, gradient, gradientScale, minEdge);
}

// sqrt(2) carried as 141 in masks scaled by 100.
template <class T>
void FreiChen(const NumImage<T>& src, NumImage<T>& mag, NumImage<T>& dir, Gradient gradient, T gradientScale,
              T minEdge) {
    // Dividing by 100 restores the weights 1, 1.41, 1.
    RunOperator("FreiChen", 100, 141, 100, src, mag, dir, gradient, gradientScale, minEdge);
}

#define KORV_INSTANTIATE(T)                                                                      \
    template void Sobel(const NumImage<T>&, NumImage<T>&, NumImage<T>&, Gradient, T, T);         \
    template void Prewitt(const NumImage<T>&, NumImage<T>&, NumImage<T>&, Gradient, T, T);       \
    template void Scharr(const NumImage<T>&, NumImage<T>&, NumImage<T>&, Gradient, T, T);        \
    template void FreiChen(const NumImage<T>&, NumImage<T>&, NumImage<T>&, Gradient, T, T);
// The template bodies are visible only here, so callers can link only against the pixel types in
// this list.
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
