#pragma once
// CamCalibration: the model of one camera looking at the world plane z = 0. The image size and
// its integer centre, the pixel pitch and horizontal scale of the sensor, a radial lens
// distortion in r^2, r^4 and r^6 about the centre of distortion, the focal length, and the pose
// as three rotation angles and a translation. It maps a pixel to the world point it sees and
// corrects a pixel position for the lens distortion.
//
// The fields are public; the derived ones (centre and rotation matrix) follow every
// construction, copy and read. A caller that changes the size or an angle by itself calls
// SetRotation (angles) or copies the model (size).

#include <array>
#include <iosfwd>

#include "core/coordinates.h"

namespace QZ_Korvcore_V3 {

class CamCalibration {
public:
    // Every field 0, the rotation the identity.
    CamCalibration();
    // The distortion-only model: these values, the others 0.
    CamCalibration(int height, int width, const Coord2D& pp, double sx, double dx, double dy, double kappa1,
                   double kappa2, double kappa3);
    CamCalibration(const CamCalibration& other);
    CamCalibration& operator=(const CamCalibration& other);
    virtual ~CamCalibration() = default;

    // r1 ... r9 from Rx, Ry and Rz.
    void SetRotation();

    // The world point the pixel (x column, y row) sees; a degenerate camera (f or the ray's
    // denominator zero within the double epsilon) sees a point at the largest finite distance.
    Coord3D PixelCToWorldC(const Coord2D& pixel) const;
    // The distortion-corrected position of a pixel, unrounded; the horizontal scale is applied
    // on the way in and not undone.
    Coord2D CorrectCoord2D(const Coord2D& pixel) const;
    // The same, each coordinate rounded as (int)(v + 0.5).
    XYCoord CorrectXYCoord(const XYCoord& pixel) const;

    // The undistorted sensor position (xu, yu) of the pixel (x, y), which every mapping shares:
    // the sensor's y axis points up, the distortion is radial about (xp, yp).
    void Undistort(double x, double y, double& xu, double& yu) const {
        const double xd = sx * dx * (x - Cx);
        const double yd = -(y - Cy) * dy;
        const double ex = xd - xp;
        const double ey = yd - yp;
        const double rho = ex * ex + ey * ey;
        const double d = kappa1 * rho + kappa2 * (rho * rho) + kappa3 * (rho * rho * rho);
        xu = xd + d * ex;
        yu = yd + d * ey;
    }
    // The corrected column and row of an undistorted sensor position.
    double CorrectedX(double xu) const { return xu / dx + Cx; }
    double CorrectedY(double yu) const { return Cy - yu / dy; }

    int height = 0;
    int width = 0;
    double mean_error = 0;
    double max_error = 0;
    double dx = 0;
    double dy = 0;
    double xp = 0;
    double yp = 0;
    double sx = 0;
    double kappa1 = 0;
    double kappa2 = 0;
    double kappa3 = 0;
    double f = 0;
    double Rx = 0;
    double Ry = 0;
    double Rz = 0;
    double Tx = 0;
    double Ty = 0;
    double Tz = 0;
    // Derived: the image centre, (width - 1) div 2 and (height - 1) div 2, and the rotation.
    double Cx = 0;
    double Cy = 0;
    double r1 = 1, r2 = 0, r3 = 0, r4 = 0, r5 = 1, r6 = 0, r7 = 0, r8 = 0, r9 = 1;

private:
    void SetCentre();
    void CopyFields(const CamCalibration& other);
};

// The fifteen parameters a calibration fit searches, in their order.
inline constexpr std::array<double CamCalibration::*, 15> kCalibParams{
    &CamCalibration::dx,     &CamCalibration::dy,     &CamCalibration::xp, &CamCalibration::yp,
    &CamCalibration::sx,     &CamCalibration::kappa1, &CamCalibration::kappa2, &CamCalibration::kappa3,
    &CamCalibration::f,      &CamCalibration::Rx,     &CamCalibration::Ry, &CamCalibration::Rz,
    &CamCalibration::Tx,     &CamCalibration::Ty,     &CamCalibration::Tz};

// The correction of one position by the distortion-only model of these values.
Coord2D CorrectCoord2D(const Coord2D& xy, int height, int width, const Coord2D& pp, double sx, double dx, double dy,
                       double kappa1, double kappa2, double kappa3);
XYCoord CorrectXYCoord(const XYCoord& xy, int height, int width, const Coord2D& pp, double sx, double dx, double dy,
                       double kappa1, double kappa2, double kappa3);

// Nineteen lines "<label padded to 11> : <value>", the doubles at precision 20 in the stream's
// floating-point format (the precision comes back afterwards).
std::ostream& operator<<(std::ostream& os, const CamCalibration& model);
// Before each of the nineteen values any two words are skipped; the derived fields follow.
// A failed read leaves the stream failed for the caller to test.
std::istream& operator>>(std::istream& is, CamCalibration& model);

}  // namespace QZ_Korvcore_V3
