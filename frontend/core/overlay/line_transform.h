#pragma once
// The transform of the line overlay. Its source space is symbolic: a few exact source points
// stand for the two end points, the corners of a square handle box around each, and the
// corners of the box around both; everything else is undefined.

#include <cstdint>

#include "frontend/core/overlay/transform.h"

namespace Korvane {

class TTransformLine : public TTransform {
public:
    TTransformLine() : Point1(MakeVector({10, 10})), Point2(MakeVector({50, 50})) {}

    // Source (1, 1) is Point1 and (5, 1) Point2; (0|2, 0|2) and (4|6, 0|2) are the corners of
    // their handle boxes; (±0.5, ±0.5) the corners of the box around both. Exact matches only.
    void ForwardTransform(const TVector& source, TVector& result) const override;
    // (1, 1) inside Point1's box, (5, 1) inside Point2's (which wins where they overlap),
    // (-1, -1) elsewhere; box edges are outside.
    void ReverseTransform(const TVector& source, TVector& result) const override;

    TPoint GetPoint1() const { return VectorToPoint(Point1.Value); }
    TPoint GetPoint2() const { return VectorToPoint(Point2.Value); }
    template <class Handle>
    void AttachWidgets(Handle& handle1, Handle& handle2) {
        handle1.SetMovedVector(Point1);
        handle2.SetMovedVector(Point2);
    }

    TSharedVector Point1;
    TSharedVector Point2;
    // Half the width of the square handle box around each point, in image pixels.
    std::int32_t HalfBox = 5;
};

}  // namespace Korvane
