#pragma once
// A calibration plate seen by a known camera, for the calibration tests and benchmarks: a grid
// of dots on the world plane z = 0 with two rings (the markers) next to each other in the first
// row, rendered pixel by pixel through the camera's own geometry, written here independently of
// the library's model: the pose as a product of elementary rotations, the ray cut with the plane,
// and the inverse of the radial distortion by fixed-point iteration.

#include <array>
#include <cmath>
#include <cstdint>

#include "core/coordinates.h"
#include "core/image_classes.h"

namespace korv_test {

// A camera as the calibration describes it (units: sensor units for dx, dy, xp, yp and f).
struct PlateCamera {
    int height = 480;
    int width = 640;
    double dx = 0.01, dy = 0.01, xp = 0, yp = 0, sx = 1;
    double kappa1 = 0, kappa2 = 0, kappa3 = 0;
    double f = 8;
    double rx = 0, ry = 0, rz = 0;
    double tx = 0, ty = 0, tz = 100;
};

// Dot (row r, column c) lies at world (x0 + c * spacing, y0 - r * spacing): the rows run down
// the image. The markers are the dots of columns markerCol and markerCol + 1 of row 0.
struct PlateLayout {
    int rows = 7;
    int cols = 9;
    double spacing = 10;
    double radius = 2.6;
    double innerRadius = 1.4;
    int markerCol = 0;
    double x0 = 0;
    double y0 = 0;
};

using Matrix3 = std::array<std::array<double, 3>, 3>;

inline Matrix3 Product(const Matrix3& a, const Matrix3& b) {
    Matrix3 p{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) p[i][j] += a[i][k] * b[k][j];
    return p;
}

// The camera-to-world rotation: the transpose of Rx(rx) Ry(ry) Rz(rz).
inline Matrix3 CameraToWorld(const PlateCamera& cam) {
    const double ca = std::cos(cam.rx), sa = std::sin(cam.rx);
    const double cb = std::cos(cam.ry), sb = std::sin(cam.ry);
    const double cg = std::cos(cam.rz), sg = std::sin(cam.rz);
    const Matrix3 x{{{1, 0, 0}, {0, ca, -sa}, {0, sa, ca}}};
    const Matrix3 y{{{cb, 0, sb}, {0, 1, 0}, {-sb, 0, cb}}};
    const Matrix3 z{{{cg, -sg, 0}, {sg, cg, 0}, {0, 0, 1}}};
    const Matrix3 m = Product(Product(x, y), z);
    Matrix3 t{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) t[i][j] = m[j][i];
    return t;
}

inline double CentreX(const PlateCamera& cam) { return static_cast<double>((cam.width - 1) / 2); }
inline double CentreY(const PlateCamera& cam) { return static_cast<double>((cam.height - 1) / 2); }

inline double DistortionFactor(const PlateCamera& cam, double ex, double ey) {
    const double rho = ex * ex + ey * ey;
    return cam.kappa1 * rho + cam.kappa2 * rho * rho + cam.kappa3 * rho * rho * rho;
}

// The world point on z = 0 that pixel (x, y) sees.
inline QZ_Korvcore_V3::Coord3D PixelToWorld(const PlateCamera& cam, const Matrix3& m, double x, double y) {
    const double xd = (x - CentreX(cam)) * cam.dx * cam.sx;
    const double yd = (CentreY(cam) - y) * cam.dy;
    const double l = DistortionFactor(cam, xd - cam.xp, yd - cam.yp);
    const double ray[3] = {(xd + l * (xd - cam.xp)) / cam.f, (yd + l * (yd - cam.yp)) / cam.f, 1};
    const double along = cam.tz / (m[2][0] * ray[0] + m[2][1] * ray[1] + m[2][2] * ray[2]);
    double w[3];
    for (int i = 0; i < 3; ++i) w[i] = along * (m[i][0] * ray[0] + m[i][1] * ray[1] + m[i][2] * ray[2]);
    return {w[0] + cam.tx, w[1] + cam.ty, w[2] - cam.tz};
}

// The pixel that sees world point w (on z = 0): into the camera frame, onto the sensor, then
// the distortion undone by iteration (it converges for the slight distortions used here).
inline QZ_Korvcore_V3::Coord2D WorldToPixel(const PlateCamera& cam, const Matrix3& m,
                                            const QZ_Korvcore_V3::Coord3D& w) {
    const double rel[3] = {w.x - cam.tx, w.y - cam.ty, w.z + cam.tz};
    double c[3];
    for (int i = 0; i < 3; ++i) c[i] = m[0][i] * rel[0] + m[1][i] * rel[1] + m[2][i] * rel[2];
    const double xu = cam.f * c[0] / c[2];
    const double yu = cam.f * c[1] / c[2];
    double xd = xu;
    double yd = yu;
    for (int i = 0; i < 100; ++i) {
        const double l = DistortionFactor(cam, xd - cam.xp, yd - cam.yp);
        xd = (xu + l * cam.xp) / (1 + l);
        yd = (yu + l * cam.yp) / (1 + l);
    }
    return {xd / (cam.dx * cam.sx) + CentreX(cam), CentreY(cam) - yd / cam.dy};
}

inline QZ_Korvcore_V3::Coord3D DotCentre(const PlateLayout& plate, int row, int col) {
    return {plate.x0 + col * plate.spacing, plate.y0 - row * plate.spacing, 0};
}

inline bool IsMarker(const PlateLayout& plate, int row, int col) {
    return row == 0 && (col == plate.markerCol || col == plate.markerCol + 1);
}

// The world centres of the dots in grid order, row after row from the markers' corner.
inline QZ_Korvcore_V3::Coord3DTab PlateWorldPoints(const PlateLayout& plate) {
    QZ_Korvcore_V3::Coord3DTab points;
    for (int r = 0; r < plate.rows; ++r)
        for (int c = 0; c < plate.cols; ++c) points.push_back(DotCentre(plate, r, c));
    return points;
}

// Whether world point w lies on a dot (or on a marker's ring).
inline bool OnPlate(const PlateLayout& plate, const QZ_Korvcore_V3::Coord3D& w) {
    const double col = std::round((w.x - plate.x0) / plate.spacing);
    const double row = std::round((plate.y0 - w.y) / plate.spacing);
    if (col < 0 || row < 0 || col >= plate.cols || row >= plate.rows) return false;
    const QZ_Korvcore_V3::Coord3D c = DotCentre(plate, static_cast<int>(row), static_cast<int>(col));
    const double d = std::hypot(w.x - c.x, w.y - c.y);
    if (d > plate.radius) return false;
    return !IsMarker(plate, static_cast<int>(row), static_cast<int>(col)) || d >= plate.innerRadius;
}

// The plate as the camera sees it: 1 where most of a pixel's 3 x 3 samples fall on a dot.
inline QZ_Korvcore_V3::ByteImage RenderPlate(const PlateCamera& cam, const PlateLayout& plate,
                                             std::uint8_t value = 1) {
    const Matrix3 m = CameraToWorld(cam);
    QZ_Korvcore_V3::ByteImage image(cam.height, cam.width);
    for (int y = 0; y < cam.height; ++y) {
        for (int x = 0; x < cam.width; ++x) {
            int hits = 0;
            for (int sy = -1; sy <= 1; ++sy)
                for (int sx = -1; sx <= 1; ++sx) hits += OnPlate(plate, PixelToWorld(cam, m, x + sx / 3.0, y + sy / 3.0));
            image.PixelAt(x, y) = hits >= 5 ? value : 0;
        }
    }
    return image;
}

// Moves the camera so that its optical axis meets the plane at world (x, y).
inline void AimAt(PlateCamera& cam, double x, double y) {
    const Matrix3 m = CameraToWorld(cam);
    const double along = cam.tz / m[2][2];
    cam.tx = x - m[0][2] * along;
    cam.ty = y - m[1][2] * along;
}

// The camera the calibration tests and benchmarks look at the plate with: a slight tilt, a
// slight radial distortion, the plate's middle in view.
inline PlateCamera TiltedCamera() {
    PlateCamera cam;
    cam.kappa1 = 6e-4;
    cam.f = 8;
    cam.rx = 0.06;
    cam.ry = -0.05;
    cam.rz = 0.03;
    cam.tz = 120;
    AimAt(cam, 40, -30);
    return cam;
}

}  // namespace korv_test
