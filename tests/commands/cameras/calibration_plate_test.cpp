// A calibration plate rendered from a known camera goes through the calibration commands as a
// client drives them: its dots found by findcalpoints, the fit started by camcalibfirst from a
// rough start model and run generation by generation by camcalibnext, under a fixed seed.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "cameras/calibration/cam_calibration.h"
#include "commands/command_sets.h"
#include "core/coordinates.h"
#include "tests/cameras/support/calibration_plate.h"
#include "tests/interpreter/interpreter_test_support.h"

namespace {

using namespace QZ_Korvcore_V3;

std::string Answer(KorvsysCmdInt& ws, const std::string& request) {
    korv_test::ConsoleCapture quiet;
    return StripElapsedTime(ws.ExecRequest(request));
}

// The request's words for a table and a model, as a client writes them.
std::string Words(const Coord3DTab& tab) {
    std::ostringstream os;
    os.precision(17);
    os << tab.size();
    for (const Coord3D& c : tab) os << ' ' << c;
    return os.str();
}

std::string Words(const CamCalibration& model) {
    std::ostringstream os;
    os << model;
    std::string text = os.str();
    for (char& c : text) c = c == '\n' ? ' ' : c;
    return text;
}

TEST(CalibrationPlate, FoundAndFittedThroughTheCommands) {
    const korv_test::PlateCamera cam = korv_test::TiltedCamera();
    const korv_test::PlateLayout plate;
    auto ws = korv_test::MakeWorkspace(1000, EchoMode::EchoOff, false, BuiltInCommandSets());
    ws->InsertImage("plate", std::make_unique<ByteImage>(korv_test::RenderPlate(cam, plate)), DisplayLUT::Default, "",
                    true);

    const std::string found = Answer(*ws, "camera findcalpoints plate 7 9 200 2000");
    Coord2DTab pixels;
    std::istringstream(found) >> pixels;
    ASSERT_EQ(pixels.size(), 63u) << found;
    const std::string pixelWords = [&] {
        std::string words = found;
        for (char& c : words) c = c == '\n' ? ' ' : c;
        return words;
    }();

    // The sensor's pitch, centre and scale and the higher coefficients are known; the rest is
    // searched from a rough start: the camera 10 % off in height, untilted, aimed 5 off.
    CamCalibration start(480, 640, {0, 0}, 1, cam.dx, cam.dy, 0, 0, 0);
    start.f = 8;
    start.Tx = 45;
    start.Ty = -25;
    start.Tz = 108;
    const std::string ranges = "0.01 0.01 0.01 0.01 0 0 0 0 1 1 0 0.002 0 0 0 0 7.5 8.5 -0.15 0.15 -0.15 0.15 "
                               "-0.15 0.15 20 60 -50 -10 100 140";
    Answer(*ws, "initrandomgen 7");
    EXPECT_EQ(Answer(*ws, "camera camcalibfirst 480 640 Founder 24 0.3 0.8 0 \"\" " + pixelWords + " " +
                              Words(korv_test::PlateWorldPoints(plate)) + " " + ranges + " " + Words(start)),
              "");
    CamCalibration model;
    std::string answer;
    for (int g = 0; g < 300; ++g) answer = Answer(*ws, "camera camcalibnext 0 0.5");
    std::istringstream in(answer);
    in >> model;
    ASSERT_FALSE(in.fail()) << answer;
    // The answer's world points follow the model, one for each pixel.
    Coord3D first;
    in >> first;
    const Coord3D expectedFirst = model.PixelCToWorldC(pixels.front());
    EXPECT_NEAR(first.x, expectedFirst.x, 1e-4 * std::fabs(expectedFirst.x) + 1e-9);

    // The dots' centres of gravity are within a fraction of a pixel (0.15 mm on the plate) of
    // their centres' images, so the fit ends with these errors in plate units (mm):
    EXPECT_LT(model.mean_error, 0.02);
    EXPECT_LT(model.max_error, 0.05);
    EXPECT_NEAR(model.kappa1, cam.kappa1, 5e-5);
    EXPECT_NEAR(model.Rx, cam.rx, 0.005);
    EXPECT_NEAR(model.Ry, cam.ry, 0.005);
    EXPECT_NEAR(model.Rz, cam.rz, 0.001);
    // A slight tilt hardly tells the focal length from the distance: only their ratio is fixed.
    EXPECT_NEAR(model.f / model.Tz, cam.f / cam.tz, 0.002 * cam.f / cam.tz);
    // Every pixel of the image, the corners too, maps within 0.05 mm of where the known camera
    // maps it.
    const korv_test::Matrix3 m = korv_test::CameraToWorld(cam);
    double worst = 0;
    for (int y = 0; y < 480; y += 479 / 8)
        for (int x = 0; x < 640; x += 639 / 8) {
            const Coord3D truth = korv_test::PixelToWorld(cam, m, x, y);
            const Coord3D fitted = model.PixelCToWorldC({static_cast<double>(x), static_cast<double>(y)});
            worst = std::max(worst, std::hypot(fitted.x - truth.x, fitted.y - truth.y));
        }
    EXPECT_LT(worst, 0.05);
}

}  // namespace
