/*
 * Provides the checked arithmetic and rounding under the overlay geometry. Size and range
 * violations become exceptions instead of bad memory reads or meaningless pixels.
 */
#include "frontend/core/overlay/vectors.h"

#include <cmath>

namespace Korvane {

void RaiseWidgetError(std::string_view label, std::string_view message) {
    std::string text;
    text.reserve(label.size() + message.size() + 2);
    text.append("[").append(label).append("]").append(message);
    throw EWidgetError(text);
}

double At(const TVector& v, std::size_t i) {
    if (i >= v.size()) throw ERangeError();
    return v[i];
}

double& At(TVector& v, std::size_t i) {
    if (i >= v.size()) throw ERangeError();
    return v[i];
}

TVector MakeVector(std::initializer_list<double> values) { return TVector(values); }

void CopyVector(const TVector& source, TVector& result) { result = source; }

void AddVector(TVector& a, const TVector& b) {
    // Tested before the loop so that a mismatch changes no element.
    if (a.size() != b.size()) RaiseWidgetError("AddVector", "Incompatible vectors");
    for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
}

void SubtractVector(TVector& a, const TVector& b) {
    if (a.size() != b.size()) RaiseWidgetError("SubtractVector", "Incompatible vectors");
    for (std::size_t i = 0; i < a.size(); ++i) a[i] -= b[i];
}

void ScaleVector(TVector& a, double f) {
    for (double& x : a) x *= f;
}

double VectorDistance(const TVector& a, const TVector& b) {
    const double dx = At(a, 0) - At(b, 0);
    const double dy = At(a, 1) - At(b, 1);
    return std::sqrt(dx * dx + dy * dy);
}

// The comparison is exact, so a marker that was scaled afterwards is no longer recognised here;
// rounding still refuses such a value when it exceeds the coordinate limit.
bool IsUndefined(double x) { return x == kUndefinedCoordinate; }

std::int32_t RoundCoordinate(double x, std::string_view label) {
    if (IsUndefined(x)) RaiseWidgetError(label, "Undefined coordinate");
    // Written as a negated comparison so that NaN, for which every ordering test is false, is
    // refused too. The limit also keeps the cast below within 32 bits.
    if (!(std::fabs(x) <= kCoordinateLimit)) RaiseWidgetError(label, "Coordinate out of range");
    // Explicit halves-to-even, independent of the floating-point environment.
    double r = std::round(x);
    // For 2.5, half is 1.25, which rounds to 1 and doubles to 2; for 3.5, half is 1.75, which
    // gives 4.
    if (std::fabs(x - std::trunc(x)) == 0.5) r = 2.0 * std::round(x / 2.0);
    return static_cast<std::int32_t>(r);
}

TPoint VectorToPoint(const TVector& p) {
    if (p.size() < 2) RaiseWidgetError("VectorToPoint", "Vector does not contain > 1 point");
    return {RoundCoordinate(p[0], "VectorToPoint"), RoundCoordinate(p[1], "VectorToPoint")};
}

}  // namespace Korvane
