#pragma once
// Stretches the source unit square (±0.5, ±0.5) onto a quadrilateral given by four corner
// points: a projective map, so a grid drawn in the square becomes a perspective grid. The
// corners are shared vectors that handles move; every proposed corner passes a rule that may
// refuse it or rebuild all four. The rectangle and square keep the corners an origin-centred,
// axis-aligned rectangle or square.

#include "frontend/core/overlay/transform.h"

namespace Korvane {

class TTransformPerspective : public TTransform {
public:
    TTransformPerspective();

    // Singular corners (no projective map, or a point on the horizon) give the undefined
    // coordinate; the corner rules never let a drag reach them.
    void ForwardTransform(const TVector& source, TVector& result) const override;
    void ReverseTransform(const TVector& source, TVector& result) const override;

    // The change hook of all four corners. This general rule keeps the quadrilateral strictly
    // convex and clockwise on the screen, with every turn's sine above MinSine and every side at
    // least MinSideLength.
    virtual bool ValidateCorner(TVector& proposed, TSharedVector& sender);

    // The sine of the turn at B on the path A -> B -> C, positive for clockwise on the screen;
    // undefined when two points coincide.
    static double TurnSine(const TVector& a, const TVector& b, const TVector& c);

    TVector GetCorner0() const { return Corner0.Value; }
    TVector GetCorner1() const { return Corner1.Value; }
    TVector GetCorner2() const { return Corner2.Value; }
    TVector GetCorner3() const { return Corner3.Value; }
    void SetCorner0(const TVector& v) { Corner0.SetValue(v); }
    void SetCorner1(const TVector& v) { Corner1.SetValue(v); }
    void SetCorner2(const TVector& v) { Corner2.SetValue(v); }
    void SetCorner3(const TVector& v) { Corner3.SetValue(v); }
    template <class Handle>
    void AttachCornerWidgets(Handle& h0, Handle& h1, Handle& h2, Handle& h3) {
        h0.SetMovedVector(Corner0);
        h1.SetMovedVector(Corner1);
        h2.SetMovedVector(Corner2);
        h3.SetMovedVector(Corner3);
    }

    // Image points of the source corners (-0.5, -0.5), (0.5, -0.5), (-0.5, 0.5), (0.5, 0.5).
    TSharedVector Corner0;
    TSharedVector Corner1;
    TSharedVector Corner2;
    TSharedVector Corner3;
    double MinSine = 0;
    double MinSideLength = 0;

protected:
    // The corner that `sender` is, 0 to 3; -1 for any other vector.
    int CornerIndex(const TSharedVector& sender) const;
    TSharedVector& Corner(int i);
};

// Corners mirrored about both axes from the dragged one, which stays strictly inside its own
// quadrant; the other corners are rewritten in place.
class TTransformRectangle : public TTransformPerspective {
public:
    bool ValidateCorner(TVector& proposed, TSharedVector& sender) override;
};

// Corners (±a, ±a) with a the larger magnitude of the dragged corner's coordinates. All four
// are rewritten in place, so the hook answers false even when the drag takes effect.
class TTransformSquare : public TTransformPerspective {
public:
    bool ValidateCorner(TVector& proposed, TSharedVector& sender) override;
};

}  // namespace Korvane
