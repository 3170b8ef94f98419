/*
 * Implements translation, rotation and zoom, each with a forward and a reverse direction.
 * Translation and rotation share one helper for both directions, which differ only in a sign.
 * Results are computed before the output is written, so source and result may be the same vector,
 * and a size error leaves the result untouched.
 */
#include "frontend/core/overlay/transform.h"

#include <cmath>

namespace Korvane {
namespace {

void Translate(const TVector& source, const TVector& translation, double sign, TVector& result,
               const char* label) {
    if (source.size() != translation.size()) {
        RaiseWidgetError(label, "SourceVector and TranslationVector have different sizes");
    }
    TVector out(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) out[i] = source[i] + sign * translation[i];
    result = std::move(out);
}

void Rotate(const TVector& source, const TVector& angle, double sign, TVector& result, const char* label) {
    if (source.size() != 2) RaiseWidgetError(label, "This transform only supports a 2d rotation");
    // A sign of -1 turns by the opposite angle, which is the inverse rotation.
    const double theta = sign * At(angle, 0);
    const double c = std::cos(theta);
    const double s = std::sin(theta);
    // Both coordinates are copied first because assigning the result may overwrite the source.
    const double x = source[0];
    const double y = source[1];
    // s*x + c*y written s*x - (-c)*y, the same number: GCC 12 fuses a "-" beside a "+" of
    // products into one multiply-add-subtract even with contraction off.
    const double minusC = -c;
    // With an angle of pi/2 the point (1, 0) becomes (0, 1) up to rounding: to the right turns to
    // downward.
    result = {c * x - s * y, s * x - minusC * y};
}

}  // namespace

void TTransformTranslate::ForwardTransform(const TVector& source, TVector& result) const {
    Translate(source, Translation.Value, 1.0, result, "TTransformTranslate.ForwardTransform");
}

void TTransformTranslate::ReverseTransform(const TVector& source, TVector& result) const {
    Translate(source, Translation.Value, -1.0, result, "TTransformTranslate.ReverseTransform");
}

void TTransformRotate::ForwardTransform(const TVector& source, TVector& result) const {
    Rotate(source, Angle.Value, 1.0, result, "TTransformRotate.ForwardTransform");
}

void TTransformRotate::ReverseTransform(const TVector& source, TVector& result) const {
    Rotate(source, Angle.Value, -1.0, result, "TTransformRotate.ReverseTransform");
}

void TTransformZoom::ForwardTransform(const TVector& source, TVector& result) const {
    TVector out(source);
    ScaleVector(out, Factor);
    result = std::move(out);
}

void TTransformZoom::ReverseTransform(const TVector& source, TVector& result) const {
    TVector out(source);
    // A zero factor has collapsed all points onto the origin, so there is no inverse; the marker
    // takes the place of a division by zero.
    for (double& x : out) x = Factor == 0.0 ? kUndefinedCoordinate : x / Factor;
    result = std::move(out);
}

}  // namespace Korvane
