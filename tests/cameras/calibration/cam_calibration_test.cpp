/*
 * Checks the camera calibration model against values worked by hand and against the projection
 * helpers of the plate support code, which serve as a second source for the same geometry. A model
 * is built from sizes and lens constants, takes its pose by direct assignment and then needs
 * SetRotation before its r values fit the angles. From there the tests follow a pixel out to world
 * coordinates, through the lens correction, and the whole model through its text form and back.
 */
#include "cameras/calibration/cam_calibration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>

#include "tests/cameras/calibration/plate_pose.h"
#include "tests/cameras/support/calibration_plate.h"

namespace {

using namespace QZ_Korvcore_V3;

// The pose is assigned to plain members after construction, so SetRotation has to come last:
// called before SetPlatePose it would build the table from the old angles.
CamCalibration ModelOf(const korv_test::PlateCamera& cam) {
    CamCalibration m(cam.height, cam.width, {cam.xp, cam.yp}, cam.sx, cam.dx, cam.dy, cam.kappa1, cam.kappa2,
                     cam.kappa3);
    korv_test::SetPlatePose(m, cam);
    m.SetRotation();
    return m;
}

TEST(CamCalibration, CentreIsTheIntegerMiddle) {
    const struct {
        int height, width;
        double cx, cy;
    } cases[] = {{480, 640, 319, 239}, {481, 641, 320, 240}, {1, 1, 0, 0}, {0, 0, 0, 0}, {2, 0, 0, 0}};
    // The centre is (size - 1) / 2 in integer arithmetic: 640 gives 639 / 2 = 319 and 641 gives
    // 320. Size 0 gives -1 / 2, which truncates to 0 and not to -1.
    for (const auto& c : cases) {
        const CamCalibration m(c.height, c.width, {}, 1, 1, 1, 0, 0, 0);
        EXPECT_EQ(m.Cx, c.cx) << c.width;
        EXPECT_EQ(m.Cy, c.cy) << c.height;
    }
    // Sizes assigned directly bypass the constructor that takes them. The centre is expected only
    // after the copy, which has to derive it from the copied sizes.
    CamCalibration copied;
    copied.width = 640;
    copied.height = 480;
    copied = CamCalibration(copied);
    EXPECT_EQ(copied.Cx, 319);
    EXPECT_EQ(copied.Cy, 239);
}

TEST(CamCalibration, DefaultModelSeesTheFarPointEverywhere) {
    const CamCalibration m;
    EXPECT_EQ(m.r1, 1);
    EXPECT_EQ(m.r5, 1);
    EXPECT_EQ(m.r9, 1);
    EXPECT_EQ(m.r2, 0);
    // The last pixel lies far outside a usual image; the mapping takes such coordinates without a
    // range check.
    for (const Coord2D pixel : {Coord2D{0, 0}, Coord2D{10, 20}, Coord2D{-3, 1e6}}) {
        const Coord3D w = m.PixelCToWorldC(pixel);
        EXPECT_EQ(w.x, 0);
        EXPECT_EQ(w.y, 0);
        EXPECT_EQ(w.z, 1.7976931348623157e308);
    }
}

// The far point goes through the rotation and the translation like any other.
TEST(CamCalibration, ARayParallelToThePlaneSeesTheFarPoint) {
    CamCalibration m(480, 640, {}, 1, 1, 1, 0, 0, 0);
    m.f = 1;
    m.Tx = 5;
    m.Ty = 6;
    m.Tz = 7;
    m.Ry = std::acos(0.0);  // r9 = 0: the optical axis lies in the plane
    m.SetRotation();
    // With no principal point offset the centre pixel looks straight along the optical axis, so
    // only the third column of the rotation counts. The expected values use the model's own r3 and
    // r9, because cos of the rounded right angle is tiny but not exactly 0.
    const Coord3D w = m.PixelCToWorldC({m.Cx, m.Cy});
    EXPECT_EQ(w.x, m.r3 * 1.7976931348623157e308 + 5);
    EXPECT_EQ(w.z, m.r9 * 1.7976931348623157e308 - 7);
}

// The rotation table is the transpose of Rx Ry Rz, as the plate's own geometry builds it.
TEST(CamCalibration, RotationIsTheTransposedProductOfTheElementaryTurns) {
    korv_test::PlateCamera cam;
    cam.rx = 0.3;
    cam.ry = -0.7;
    cam.rz = 1.9;
    const CamCalibration m = ModelOf(cam);
    const korv_test::Matrix3 r = korv_test::CameraToWorld(cam);
    // The table is row by row: index 5 is r6 and meets r[1][2].
    const double table[9] = {m.r1, m.r2, m.r3, m.r4, m.r5, m.r6, m.r7, m.r8, m.r9};
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(table[i], r[i / 3][i % 3], 1e-15) << i;
}

// Pixels the independent forward projection gives for known world points map back onto them.
TEST(CamCalibration, PixelToWorldInvertsTheProjection) {
    korv_test::PlateCamera cam = korv_test::TiltedCamera();
    cam.xp = 0.05;
    cam.yp = -0.03;
    cam.sx = 1.02;
    cam.kappa2 = 1e-6;
    const CamCalibration m = ModelOf(cam);
    const korv_test::Matrix3 r = korv_test::CameraToWorld(cam);
    // The world points have z = 0 because a single pixel fixes only a ray; the model finds the
    // point where that ray meets the plane z = 0.
    for (const Coord3D w : {Coord3D{40, -30, 0}, Coord3D{0, 0, 0}, Coord3D{80, -60, 0}, Coord3D{13.5, -47.25, 0}}) {
        const Coord2D pixel = korv_test::WorldToPixel(cam, r, w);
        const Coord3D back = m.PixelCToWorldC(pixel);
        EXPECT_NEAR(back.x, w.x, 1e-9);
        EXPECT_NEAR(back.y, w.y, 1e-9);
        EXPECT_NEAR(back.z, 0, 1e-9);
    }
}

TEST(CamCalibration, CorrectionWithoutDistortionScalesAboutTheCentreOnly) {
    // Whatever the centre of distortion, no coefficient means only the horizontal scale acts.
    const Coord2D pp{3, -4};
    for (const Coord2D p : {Coord2D{0, 0}, Coord2D{100.25, 7}, Coord2D{639, 479}}) {
        // For pixel x = 0 this gives 1.5 * (0 - 319) + 319 = -159.5; a result left of the image is
        // not clamped. The pixel pitches 0.01 and 0.02 cancel on the way back, up to rounding.
        const Coord2D c = CorrectCoord2D(p, 480, 640, pp, 1.5, 0.01, 0.02, 0, 0, 0);
        EXPECT_DOUBLE_EQ(c.x, 1.5 * (p.x - 319) + 319);
        EXPECT_NEAR(c.y, p.y, 1e-12 * 480);
    }
    for (const XYCoord p : {XYCoord{0, 0}, XYCoord{17, 400}, XYCoord{639, 479}}) {
        EXPECT_EQ(CorrectXYCoord(p, 480, 640, {0.5, 0.5}, 1, 0.01, 0.01, 0, 0, 0), p);
    }
}

// Against the formula worked by hand: pixel (419, 239) is 100 pixels right of the centre, on
// the sensor 1 unit; kappa1 0.1 adds 10 %; a rounding at .5 goes up, one below it down.
TEST(CamCalibration, CorrectionFollowsTheRadialFormula) {
    const Coord2D c = CorrectCoord2D({419, 239}, 480, 640, {0, 0}, 1, 0.01, 0.01, 0.1, 0, 0);
    EXPECT_NEAR(c.x, 319 + 110, 1e-9);
    EXPECT_NEAR(c.y, 239, 1e-12);
    // One sensor unit right and one up make the squared radius 2, so d = 0.2 + 0.04 + 0.008 =
    // 0.248 and the pixel moves to (443.8, 114.2).
    const Coord2D both = CorrectCoord2D({419, 139}, 480, 640, {0, 0}, 1, 0.01, 0.01, 0.1, 0.01, 0.001);
    const double rho = 2.0, d = 0.1 * rho + 0.01 * rho * rho + 0.001 * rho * rho * rho;
    EXPECT_NEAR(both.x, 319 + 100 * (1 + d), 1e-9);
    EXPECT_NEAR(both.y, 239 - 100 * (1 + d), 1e-9);
    EXPECT_EQ(CorrectXYCoord({419, 239}, 480, 640, {0, 0}, 1, 0.01, 0.01, 0.1, 0, 0), (XYCoord{429, 239}));
    // Moving left of the centre: -0.6 + 0.5 truncates toward zero, to 0.
    EXPECT_EQ(CorrectXYCoord({0, 0}, 3, 3, {0, 0}, 1.6, 1, 1, 0, 0, 0), (XYCoord{0, 0}));
    // The centre is (1, 1), so x becomes -2.6 + 1 = -1.6; adding 0.5 gives -1.1, which truncates
    // to -1.
    EXPECT_EQ(CorrectXYCoord({0, 0}, 3, 3, {0, 0}, 2.6, 1, 1, 0, 0, 0), (XYCoord{-1, 0}));
}

TEST(CamCalibration, TextFormLayoutAndRoundTrip) {
    CamCalibration m = ModelOf(korv_test::TiltedCamera());
    m.mean_error = 0.1;
    m.max_error = 1.0 / 3.0;
    std::ostringstream os;
    // The caller's precision must neither shorten the values nor be changed by the writer. The
    // text carries 20 significant digits; 17 are enough to restore a double exactly, hence the
    // exact comparisons after reading.
    os.precision(4);
    os << m;
    EXPECT_EQ(os.precision(), 4);
    const std::string text = os.str();
    EXPECT_TRUE(text.starts_with("height     : 480\nwidth      : 640\nmean_error : 0.10000000000000000555\n"
                                 "max_error  : 0.33333333333333331483\ndx         : 0.010000000000000000208\n"))
        << text;
    EXPECT_NE(text.find("\nTz         : 120\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with("Tz         : 120\n"));

    std::istringstream is(text);
    CamCalibration back;
    is >> back;
    ASSERT_FALSE(is.fail());
    EXPECT_EQ(back.height, 480);
    for (const auto field : kCalibParams) EXPECT_EQ(back.*field, m.*field);
    EXPECT_EQ(back.max_error, m.max_error);
    // The reader also has to bring back the centre and the rotation, since nobody calls
    // SetRotation on this model.
    EXPECT_EQ(back.Cx, 319);
    EXPECT_EQ(back.r4, m.r4);
    EXPECT_EQ(back.r8, m.r8);
}

TEST(CamCalibration, ReaderSkipsAnyTwoWordsBeforeEachValue) {
    // Position alone decides where a value goes: the fifth lands in dx, the sixth in dy and the
    // last in Tz. 239 stands nowhere in the text, so Cy must come from height 480.
    std::istringstream is(
        "height = 480 width = 640 a b 0 a b 0 a b 1 a b 2 a b 0 a b 0 a b 1 a b 0 a b 0 a b 0 a b 8 a b 0 a b 0 "
        "a b 0 a b 0 a b 0 a b 50");
    CamCalibration m;
    is >> m;
    EXPECT_FALSE(is.fail());
    EXPECT_EQ(m.height, 480);
    EXPECT_EQ(m.dy, 2);
    EXPECT_EQ(m.Tz, 50);
    EXPECT_EQ(m.Cy, 239);
    // The text ends in the middle of the third entry; the reader reports that through the stream's
    // fail state.
    std::istringstream shortText("height : 480 width : 640 dx");
    shortText >> m;
    EXPECT_TRUE(shortText.fail());
}

}  // namespace
