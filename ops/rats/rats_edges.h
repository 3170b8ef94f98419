#pragma once
// The edge image shared by the global and the local selection: the Sobel magnitude of the
// source, optionally weighted by a roi, with the magnitudes in [0, minEdge] cleared.

#include <type_traits>

#include "core/image_classes.h"
#include "core/image_operators.h"
#include "ops/edges/gradient_operators.h"
#include "parallel/parallel_loop.h"
#include "ops/ordinal/select_replace.h"

namespace QZ_Korvcore_V3::rats_detail {

// True when a called operation recorded an error inside a parallel region: the caller must not
// compute on what it left.
inline bool ErrorRecorded() { return InParallelRegion() && DeferredErrorPending(); }

// Fills edges; false when an error was recorded instead of raised.
template <class T>
bool EdgeImage(const OrdImage<T>& image, const std::type_identity_t<OrdImage<T>>* roi, T minEdge, OrdImage<T>& edges) {
    OrdImage<T> direction;  // required by the operator, never written with the magnitude alone
    Sobel(image, edges, direction, GradientMagnitude, T(100), T(0));
    if (ErrorRecorded()) return false;
    if (roi != nullptr) {
        edges *= *roi;
        if (ErrorRecorded()) return false;
    }
    SetSelectedToValue(edges, T(0), minEdge, T(0));
    return !ErrorRecorded();
}

}  // namespace QZ_Korvcore_V3::rats_detail
