/*
 * Maps pixels to the world plane z = 0, corrects them for lens distortion, and reads and writes
 * the model as labelled text. Both mappings first pass through Undistort, which depends on the
 * centre, and the world mapping also needs the rotation matrix. Those derived values are
 * recomputed from the size and angles on every copy instead of being copied, and the stream reader
 * relies on this to finish a freshly read model.
 */
#include "cameras/calibration/cam_calibration.h"

#include <cmath>
#include <istream>
#include <limits>
#include <ostream>
#include <string>

#include "base/numeric_cast.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr double kEpsilon = 2.220446049250313e-16;
constexpr double kFar = 1.7976931348623157e308;

// The text form's labels, padded to 11 characters, with the colon: the values follow them in
// the order of the fields.
constexpr const char* kLabels[19] = {
    "height     : ", "width      : ", "mean_error : ", "max_error  : ", "dx         : ",
    "dy         : ", "xp         : ", "yp         : ", "sx         : ", "kappa1     : ",
    "kappa2     : ", "kappa3     : ", "f          : ", "Rx         : ", "Ry         : ",
    "Rz         : ", "Tx         : ", "Ty         : ", "Tz         : "};

// The seventeen doubles of the text form, mean_error to Tz.
constexpr std::array<double CamCalibration::*, 17> kTextDoubles{
    &CamCalibration::mean_error, &CamCalibration::max_error, &CamCalibration::dx,     &CamCalibration::dy,
    &CamCalibration::xp,         &CamCalibration::yp,        &CamCalibration::sx,     &CamCalibration::kappa1,
    &CamCalibration::kappa2,     &CamCalibration::kappa3,    &CamCalibration::f,      &CamCalibration::Rx,
    &CamCalibration::Ry,         &CamCalibration::Rz,        &CamCalibration::Tx,     &CamCalibration::Ty,
    &CamCalibration::Tz};
}  // namespace

CamCalibration::CamCalibration() { SetCentre(); }

CamCalibration::CamCalibration(int height, int width, const Coord2D& pp, double sx, double dx, double dy,
                               double kappa1, double kappa2, double kappa3)
    : height(height), width(width), dx(dx), dy(dy), xp(pp.x), yp(pp.y), sx(sx), kappa1(kappa1), kappa2(kappa2),
      kappa3(kappa3) {
    SetCentre();
    SetRotation();
}

CamCalibration::CamCalibration(const CamCalibration& other) { CopyFields(other); }

CamCalibration& CamCalibration::operator=(const CamCalibration& other) {
    if (this != &other) CopyFields(other);
    return *this;
}

void CamCalibration::CopyFields(const CamCalibration& other) {
    height = other.height;
    width = other.width;
    // The table has to name every double that is not derived: a field left out of it would be lost
    // in copies as well as in the text form.
    for (const auto field : kTextDoubles) this->*field = other.*field;
    SetCentre();
    SetRotation();
}

// Integer division truncating toward zero: a width of 640 gives 319, a width of 0 gives 0.
void CamCalibration::SetCentre() {
    // Widening before the subtraction keeps the smallest int from overflowing.
    Cx = static_cast<double>((static_cast<long long>(width) - 1) / 2);
    Cy = static_cast<double>((static_cast<long long>(height) - 1) / 2);
}

// The result is orthonormal, and angles of 0 give the identity. It has to run again after a change
// of Rx, Ry or Rz, since PixelCToWorldC reads only the matrix.
void CamCalibration::SetRotation() {
    const double ca = std::cos(Rx), sa = std::sin(Rx);
    const double cb = std::cos(Ry), sb = std::sin(Ry);
    const double cg = std::cos(Rz), sg = std::sin(Rz);
    r1 = cb * cg;
    r2 = ca * sg + sa * sb * cg;
    r3 = sa * sg - ca * sb * cg;
    r4 = -cb * sg;
    r5 = ca * cg - sa * sb * sg;
    r6 = ca * sb * sg + sa * cg;
    r7 = sb;
    r8 = -sa * cb;
    r9 = ca * cb;
}

Coord3D CamCalibration::PixelCToWorldC(const Coord2D& pixel) const {
    double xu = 0;
    double yu = 0;
    Undistort(pixel.x, pixel.y, xu, yu);
    double xc = 0;
    double yc = 0;
    // Stays in place when no usable intersection exists. In a calibration fit, Distance squares
    // such a far point to infinity, so the candidate scores as badly as possible.
    double zc = kFar;
    if (std::fabs(f) > kEpsilon) {
        // Scales the ray through (xu, yu, f) until it meets the plane. Without rotation, f = 10,
        // Tz = 1000 and xu = 1 give den = 1, zc = 1000 and xc = 100, so the world x is 100 + Tx.
        const double den = xu * r7 / f + yu * r8 / f + r9;
        if (std::fabs(den) > kEpsilon) {
            zc = Tz / den;
            xc = xu * zc / f;
            yc = yu * zc / f;
        }
    }
    // For a regular ray the r7, r8 and r9 terms add up to zc * den, which is Tz, so the world z
    // comes out as 0 up to rounding.
    return {r1 * xc + r2 * yc + r3 * zc + Tx, r4 * xc + r5 * yc + r6 * zc + Ty, r7 * xc + r8 * yc + r9 * zc - Tz};
}

Coord2D CamCalibration::CorrectCoord2D(const Coord2D& pixel) const {
    double xu = 0;
    double yu = 0;
    Undistort(pixel.x, pixel.y, xu, yu);
    // With zero kappas and sx = 1 the pixel returns to its own position; with sx = 1.1 a column
    // 100 right of the centre lands 110 right of it.
    return {CorrectedX(xu), CorrectedY(yu)};
}

XYCoord CamCalibration::CorrectXYCoord(const XYCoord& pixel) const {
    const Coord2D c = CorrectCoord2D({static_cast<double>(pixel.x), static_cast<double>(pixel.y)});
    // Truncation goes toward zero, so 2.7 becomes 3 but -2.7 becomes -2.
    return {TruncToInt32(c.x + 0.5), TruncToInt32(c.y + 0.5)};
}

Coord2D CorrectCoord2D(const Coord2D& xy, int height, int width, const Coord2D& pp, double sx, double dx, double dy,
                       double kappa1, double kappa2, double kappa3) {
    return CamCalibration(height, width, pp, sx, dx, dy, kappa1, kappa2, kappa3).CorrectCoord2D(xy);
}

XYCoord CorrectXYCoord(const XYCoord& xy, int height, int width, const Coord2D& pp, double sx, double dx, double dy,
                       double kappa1, double kappa2, double kappa3) {
    return CamCalibration(height, width, pp, sx, dx, dy, kappa1, kappa2, kappa3).CorrectXYCoord(xy);
}

std::ostream& operator<<(std::ostream& os, const CamCalibration& model) {
    const std::streamsize precision = os.precision(20);
    os << kLabels[0] << model.height << std::endl;
    os << kLabels[1] << model.width << std::endl;
    // The first two labels belong to height and width, hence the offset of 2.
    for (std::size_t i = 0; i < kTextDoubles.size(); ++i) os << kLabels[i + 2] << model.*kTextDoubles[i] << std::endl;
    os.precision(precision);
    return os;
}

std::istream& operator>>(std::istream& is, CamCalibration& model) {
    // A label such as "dx         : " reads as two words, the name and the colon. Names are not
    // compared, so the values must come in the order they are written.
    std::string skipped;
    is >> skipped >> skipped >> model.height;
    is >> skipped >> skipped >> model.width;
    for (const auto field : kTextDoubles) is >> skipped >> skipped >> model.*field;
    // A copy of itself brings the centre and the rotation up to date.
    model = CamCalibration(model);
    return is;
}

}  // namespace QZ_Korvcore_V3
