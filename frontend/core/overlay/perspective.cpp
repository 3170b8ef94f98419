/*
 * Maps the source square onto four movable corners and back, and decides which corner moves are
 * allowed. Both directions derive the map's coefficients afresh from the corners on each call, so
 * nothing has to be refreshed after a drag. Each corner's change hook leads to the virtual
 * ValidateCorner: the general rule only accepts or refuses, while the rectangle and square rules
 * also write the corners themselves.
 */
#include "frontend/core/overlay/perspective.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Korvane {
namespace {

// The projective map of the unit square (u, v in 0..1) onto the corners:
// x = (a u + b v + c) / w, y = (d u + e v + f) / w, w = G u + H v + 1.
struct SquareToQuad {
    double G = 0, H = 0, a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    bool singular = false;
};

SquareToQuad Coefficients(const TTransformPerspective& t) {
    const double x0 = At(t.Corner0.Value, 0), y0 = At(t.Corner0.Value, 1);
    const double x1 = At(t.Corner1.Value, 0), y1 = At(t.Corner1.Value, 1);
    const double x2 = At(t.Corner2.Value, 0), y2 = At(t.Corner2.Value, 1);
    const double x3 = At(t.Corner3.Value, 0), y3 = At(t.Corner3.Value, 1);
    SquareToQuad m;
    // Both sums are zero when the corners form a parallelogram; G and H are then 0, w is 1
    // everywhere and the map is affine.
    const double sx = x1 + x2 - x0 - x3;
    const double sy = y1 + y2 - y0 - y3;
    const double den = (x3 - x1) * (y3 - y2) - (x3 - x2) * (y3 - y1);
    // Zero when the sides from corner 3 to corners 1 and 2 are parallel, which leaves G and H
    // without a unique solution.
    if (den == 0) {
        m.singular = true;
        return m;
    }
    m.G = ((y3 - y2) * sx - (x3 - x2) * sy) / den;
    m.H = ((x3 - x1) * sy - (y3 - y1) * sx) / den;
    // Chosen so that u = 1, v = 0 gives x = (a + c) / (G + 1) = x1; b does the same for corner 2.
    m.a = (m.G + 1) * x1 - x0;
    m.b = (m.H + 1) * x2 - x0;
    m.c = x0;
    m.d = (m.G + 1) * y1 - y0;
    m.e = (m.H + 1) * y2 - y0;
    m.f = y0;
    return m;
}

// Writes by index, so the vector must already hold two coordinates.
void SetUndefined(TVector& p) {
    p[0] = kUndefinedCoordinate;
    p[1] = kUndefinedCoordinate;
}

}  // namespace

TTransformPerspective::TTransformPerspective()
    : Corner0(MakeVector({-50, -50})),
      Corner1(MakeVector({50, -50})),
      Corner2(MakeVector({-50, 50})),
      Corner3(MakeVector({50, 50})) {
    // Dispatched when called, so a subclass's rule is what the corners ask.
    for (TSharedVector* corner : {&Corner0, &Corner1, &Corner2, &Corner3}) {
        // The hook holds this, so it stays tied to the address of this object.
        corner->OnChange = [this](TVector& proposed, TSharedVector& sender) { return ValidateCorner(proposed, sender); };
    }
}

void TTransformPerspective::ForwardTransform(const TVector& source, TVector& result) const {
    // Moves the source range -0.5..0.5 to the 0..1 that the coefficients are made for;
    // ReverseTransform subtracts the same half at its end.
    const double u = At(source, 0) + 0.5;
    const double v = At(source, 1) + 0.5;
    const SquareToQuad m = Coefficients(*this);
    TVector out = source;  // coordinates beyond the second pass through
    const double w = m.G * u + m.H * v + 1;
    if (m.singular || w == 0) {
        SetUndefined(out);
    } else {
        out[0] = (m.a * u + m.b * v + m.c) / w;
        out[1] = (m.d * u + m.e * v + m.f) / w;
    }
    result = std::move(out);
}

void TTransformPerspective::ReverseTransform(const TVector& source, TVector& result) const {
    const double X = At(source, 0);
    const double Y = At(source, 1);
    const SquareToQuad m = Coefficients(*this);
    TVector out = source;
    // The cofactor of the matrix's last entry, not its full determinant. Dividing by it makes the
    // inverse's last entry 1, which is the constant in w below.
    const double det = m.a * m.e - m.b * m.d;
    if (m.singular || det == 0) {
        SetUndefined(out);
        result = std::move(out);
        return;
    }
    const double m11 = (m.e - m.f * m.H) / det;
    const double m12 = -(m.b - m.c * m.H) / det;
    const double m13 = (m.b * m.f - m.e * m.c) / det;
    const double m21 = -(m.d - m.f * m.G) / det;
    const double m22 = (m.a - m.c * m.G) / det;
    const double m23 = -(m.a * m.f - m.d * m.c) / det;
    const double m31 = (m.d * m.H - m.G * m.e) / det;
    const double m32 = -(m.a * m.H - m.G * m.b) / det;
    const double w = m31 * X + m32 * Y + 1;
    if (w == 0) {
        SetUndefined(out);
    } else {
        out[0] = (m11 * X + m12 * Y + m13) / w - 0.5;
        out[1] = (m21 * X + m22 * Y + m23) / w - 0.5;
    }
    result = std::move(out);
}

// The cross product of the two edges divided by their lengths: (0, 0), (1, 0), (1, 1) gives 1, a
// right-angled clockwise turn with y pointing down.
double TTransformPerspective::TurnSine(const TVector& a, const TVector& b, const TVector& c) {
    const double dx1 = At(b, 0) - At(a, 0), dy1 = At(b, 1) - At(a, 1);
    const double dx2 = At(c, 0) - At(b, 0), dy2 = At(c, 1) - At(b, 1);
    const double l1 = std::sqrt(dx1 * dx1 + dy1 * dy1);
    const double l2 = std::sqrt(dx2 * dx2 + dy2 * dy2);
    if (l1 * l2 == 0) return kUndefinedCoordinate;
    return (dx1 * dy2 - dx2 * dy1) / (l1 * l2);
}

int TTransformPerspective::CornerIndex(const TSharedVector& sender) const {
    const TSharedVector* corners[] = {&Corner0, &Corner1, &Corner2, &Corner3};
    for (int i = 0; i < 4; ++i)
        if (corners[i] == &sender) return i;
    return -1;
}

TSharedVector& TTransformPerspective::Corner(int i) {
    TSharedVector* corners[] = {&Corner0, &Corner1, &Corner2, &Corner3};
    return *corners[i];
}

bool TTransformPerspective::ValidateCorner(TVector& proposed, TSharedVector& sender) {
    // A copy, so the rule judges the quadrilateral as it would become while the real corners stay
    // untouched.
    std::array<TVector, 4> k{Corner0.Value, Corner1.Value, Corner2.Value, Corner3.Value};
    for (const TVector& corner : k)
        if (corner.size() != 2) return true;
    const int i = CornerIndex(sender);
    // A sender that is none of the four corners leaves the copy unchanged, so the current corners
    // are judged.
    if (i >= 0) k[i] = proposed;
    // Walked k0 -> k1 -> k3 -> k2 -> k0: clockwise on the screen.
    const double turns[] = {TurnSine(k[0], k[1], k[3]), TurnSine(k[1], k[3], k[2]), TurnSine(k[3], k[2], k[0]),
                            TurnSine(k[2], k[0], k[1])};
    // With MinSine at 0, three corners in a line have sine 0 and are refused. Writing the test as
    // a negated comparison refuses NaN too.
    for (double s : turns)
        if (IsUndefined(s) || !(s > MinSine)) return false;
    const double sides[] = {VectorDistance(k[0], k[1]), VectorDistance(k[1], k[3]), VectorDistance(k[3], k[2]),
                            VectorDistance(k[2], k[0])};
    for (double side : sides)
        if (!(side >= MinSideLength)) return false;
    return true;
}

namespace {

using Candidates = std::array<std::array<double, 2>, 4>;

bool SidesLongerThan(const Candidates& k, double minSide) {
    const auto side = [&](int p, int q) { return std::hypot(k[p][0] - k[q][0], k[p][1] - k[q][1]); };
    return side(0, 1) > minSide && side(1, 3) > minSide && side(3, 2) > minSide && side(2, 0) > minSide;
}

}  // namespace

bool TTransformRectangle::ValidateCorner(TVector& proposed, TSharedVector& sender) {
    const int i = CornerIndex(sender);
    if (i < 0) return false;
    const double x = At(proposed, 0);
    const double y = At(proposed, 1);
    // Signs that put the dragged corner's mirror images at the other three corners.
    static constexpr double kSigns[4][4][2] = {
        {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}},
        {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}},
        {{1, -1}, {-1, -1}, {1, 1}, {-1, 1}},
        {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}},
    };
    Candidates k;
    // Corner 1 dragged to (30, -20) gives (-30, -20), (30, -20), (-30, 20) and (30, 20). The
    // dragged corner's own signs are both 1, so its entry equals the proposal.
    for (int c = 0; c < 4; ++c) k[c] = {kSigns[i][c][0] * x, kSigns[i][c][1] * y};
    // The two order tests refuse a drag across an axis: corner 0 at (10, -20) would put corner 1
    // at x = -10, to its left.
    if (!SidesLongerThan(k, MinSideLength) || !(k[0][0] < k[1][0]) || !(k[0][1] < k[3][1])) return false;
    for (int c = 0; c < 4; ++c) {
        // Written straight into Value, so the mirrored corners do not go through the change hook
        // again.
        At(Corner(c).Value, 0) = k[c][0];
        At(Corner(c).Value, 1) = k[c][1];
    }
    return true;
}

bool TTransformSquare::ValidateCorner(TVector& proposed, TSharedVector& sender) {
    if (CornerIndex(sender) < 0) return false;
    // A corner proposed at (30, -45) gives a = 45 and corners at (±45, ±45).
    const double a = std::max(std::fabs(At(proposed, 0)), std::fabs(At(proposed, 1)));
    const Candidates k{{{-a, -a}, {a, -a}, {-a, a}, {a, a}}};
    // The side is 2a and has to exceed the minimum: with MinSideLength 20, a must be above 10.
    // Otherwise the corners stay as they are.
    if (SidesLongerThan(k, MinSideLength) && -a < a) {
        for (int c = 0; c < 4; ++c) {
            At(Corner(c).Value, 0) = k[c][0];
            At(Corner(c).Value, 1) = k[c][1];
        }
    }
    // Accepting would let the raw proposal, such as (30, -45), replace the corner just written and
    // break the square.
    return false;
}

}  // namespace Korvane
