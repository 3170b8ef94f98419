// Camera calibration, recording and logging beside OpenCV: the lens-distortion correction of an
// image against cv::undistort and against cv::remap over maps made once by
// cv::initUndistortRectifyMap; the calibration points of a rendered plate against
// cv::findCirclesGrid on the same picture (dots dark for OpenCV); a million pixels mapped to the
// world plane against cv::undistortPoints followed by cv::perspectiveTransform; one generation
// of the calibration fit (20 individuals, 30 points) with cv::calibrateCamera on the same points
// as context, and one ga_ generation with a script fitness, which OpenCV has nothing like; a
// recording of 16 shots against cv::imread and cv::imwrite of PGM files, and a logger add
// against cv::Mat::copyTo.
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_cv.h"
#include "cameras/calibration/cam_calib_ga.h"
#include "cameras/calibration/cam_calibration.h"
#include "cameras/calibration/cam_distortion.h"
#include "cameras/calibration/find_cal_points.h"
#include "cameras/file_cam.h"
#include "cameras/recording/cam_recorder.h"
#include "cameras/recording/image_logger.h"
#include "commands/command_sets.h"
#include "ops/text/fonts.h"
#include "base/random.h"
#include "workspace/korvsys_cmd_int.h"
#include "tests/cameras/support/calibration_plate.h"

namespace korv_bench {
namespace {

// Puts library calls and their OpenCV counterparts side by side as benchmark cases. Each case
// function defines setup lambdas that prepare the input for a side length and return a closure
// holding only the work to be repeated; Compare receives them with a label and the sizes. Inputs
// and results sit behind shared pointers captured by the closures, so they outlive the setup call
// and results can be written from a const closure. Rendered plates are cached for the whole
// process, and files go to a scratch folder named after the process id, made on first use. The
// cases must come before Main, and the folder is removed after it.
const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto dir = std::filesystem::temp_directory_path() / ("korv_bench_calibration_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        return dir;
    }();
    return folder;
}

// The images of a case: 640 stands for 640 x 480, any other side for a square.
int HeightOf(int side) { return side == 640 ? 480 : side; }

// The plate camera for an image of the given size: the same view at a finer pitch.
korv_test::PlateCamera PlateCameraFor(int side) {
    korv_test::PlateCamera cam = korv_test::TiltedCamera();
    cam.height = HeightOf(side);
    cam.width = side;
    // The pitch shrinks as the pixel count grows, so the width covered stays 6.4: 640 x 0.01 at
    // side 640, 2048 x 0.003125 at side 2048.
    cam.dx = cam.dy = 0.01 * 640.0 / side;
    return cam;
}

// The rendered plate of a size, made once: dots 1 on 0 for us, 0 on 255 for OpenCV. At 2048 the
// dots' jagged tops need more candidate labels than a ByteImage has, so ours is an Int16Image.
struct Plate {
    ByteImage ours;
    Int16Image ours16;
    cv::Mat dark;
};
// The reference stays valid until the program ends, because the map is static and its entries are
// not erased. The benchmark closures rely on this when they capture the plate by reference.
const Plate& PlateOf(int side) {
    static std::map<int, std::unique_ptr<Plate>> plates;
    // A side asked for the first time gets a null entry here; binding it by reference lets the
    // block below fill that same entry, and later calls skip the rendering.
    auto& plate = plates[side];
    if (!plate) {
        plate = std::make_unique<Plate>();
        plate->ours = korv_test::RenderPlate(PlateCameraFor(side), korv_test::PlateLayout{});
        // The cv::Mat is only a header over our pixels and is given no row step, so it takes the
        // rows to lie without gaps. The copy gives dark its own storage, and the inversion below
        // leaves ours untouched.
        cv::Mat(plate->ours.GetHeight(), plate->ours.GetWidth(), CV_8U, plate->ours.GetFirstPixelPtr())
            .copyTo(plate->dark);
        // A dot pixel of 1 becomes 255 - 255 = 0 and a background 0 becomes 255, so no value
        // leaves the byte range.
        plate->dark = 255 - plate->dark * 255;
        plate->ours16 = Int16Image(plate->ours.GetHeight(), plate->ours.GetWidth());
        // Widens the same pixels one by one, so both of our images hold identical 0 and 1 values.
        for (std::int64_t i = 0; i < plate->ours.NrPixels(); ++i)
            plate->ours16.GetFirstPixelPtr()[i] = plate->ours.GetFirstPixelPtr()[i];
    }
    return *plate;
}

// A barrel correction of about 1 % at the corners, as the plate camera's; OpenCV's model runs
// the other way (undistorted to distorted), so its coefficient has the other sign.
constexpr double kKappa1 = 6e-4;
cv::Mat CameraMatrix(int side) {
    // The focal length in pixels, as OpenCV wants it: 8 over the pitch gives 800 at side 640 and
    // 2560 at side 2048.
    const double f = 8 / (0.01 * 640.0 / side);
    return (cv::Mat_<double>(3, 3) << f, 0, (side - 1) / 2, 0, f, (HeightOf(side) - 1) / 2, 0, 0, 1);
}
// OpenCV applies its first coefficient to the squared radius divided by the focal length, ours to
// the squared radius on the sensor. With a focal length of 8 the factor is 8 x 8 = 64, giving
// -0.0384. The pitch drops out, so one set of coefficients serves both sizes.
cv::Mat DistCoeffs() { return (cv::Mat_<double>(1, 4) << -kKappa1 * 64, 0, 0, 0); }

void Distortion() {
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<ByteImage>(HeightOf(side), side, 1, 200);
        auto dest = std::make_shared<ByteImage>();
        const double dx = 0.01 * 640.0 / side;
        return [=] { CamDistortion(*src, *dest, {0, 0}, 1, dx, dx, kKappa1, 0, 0); };
    };
    auto undistort = [](int side, int) -> Body {
        auto src = Pattern<ByteImage>(HeightOf(side), side, 1, 200);
        // Kept from run to run: OpenCV allocates the result again only if its size or type
        // changes, so repeated runs reuse the buffer.
        auto dst = std::make_shared<cv::Mat>();
        const cv::Mat k = CameraMatrix(side), d = DistCoeffs();
        return [=] { cv::undistort(MatOf(*src), *dst, k, d); };
    };
    auto remap = [](int side, int) -> Body {
        auto src = Pattern<ByteImage>(HeightOf(side), side, 1, 200);
        auto dst = std::make_shared<cv::Mat>();
        auto maps = std::make_shared<std::pair<cv::Mat, cv::Mat>>();
        // The maps are made in the setup, so the closure pays for the remapping alone. The empty
        // matrix means no rectifying rotation, and passing the same camera matrix twice keeps the
        // scale. CV_16SC2 selects the fixed-point form, with whole pixel positions in the first
        // map and interpolation indices in the second.
        cv::initUndistortRectifyMap(CameraMatrix(side), DistCoeffs(), cv::Mat(), CameraMatrix(side),
                                    cv::Size(side, HeightOf(side)), CV_16SC2, maps->first, maps->second);
        return [=] { cv::remap(MatOf(*src), *dst, maps->first, maps->second, cv::INTER_LINEAR); };
    };
    // One call per size, since the type label differs: only the 640 case is not square and has to
    // say so.
    for (const int side : {640, 2048}) {
        Compare("camdistortion", side == 640 ? "Byte 640x480" : "Byte", Ours(ours),
                {Cv("cv::undistort", undistort), Cv("cv::remap of ready maps", remap)}, {side});
    }
}

void CalibrationPoints() {
    auto ours = [](int side, int) -> Body {
        const Plate& plate = PlateOf(side);
        // Blob areas grow with the square of the side. At 640 the factor is 1 and the limits are
        // 200 and 2000 pixels; at 2048 it is 10.24 and they are about ten times as large. With
        // unscaled limits the larger dots of the fine plate could fall outside them.
        const double scale = side / 640.0 * side / 640.0;
        const int minPixels = static_cast<int>(200 * scale), maxPixels = static_cast<int>(2000 * scale);
        // The two branches search images of different types, so each returns a closure of its own;
        // Body hides the difference from the caller.
        if (side == 640) {
            return [&plate, minPixels, maxPixels] {
                benchmark::DoNotOptimize(FindCalPoints(plate.ours, 7, 9, minPixels, maxPixels).size());
            };
        }
        return [&plate, minPixels, maxPixels] {
            benchmark::DoNotOptimize(FindCalPoints(plate.ours16, 7, 9, minPixels, maxPixels).size());
        };
    };
    auto circles = [](int side, int) -> Body {
        const Plate& plate = PlateOf(side);
        // The markers are rings, whose centre is light: the detector must not ask for a dark centre.
        cv::SimpleBlobDetector::Params params;
        params.filterByColor = false;
        params.minArea = 25;
        // Scaled like our own limits, to about 40960 at side 2048; the minimum of 25 stays fixed,
        // as a larger blob passes it anyway.
        params.maxArea = 4000.0f * static_cast<float>(side / 640.0 * side / 640.0);
        auto detector = cv::SimpleBlobDetector::create(params);
        std::vector<cv::Point2f> centres;
        // One trial search in the setup, outside the repeated closure. A search that finds no grid
        // can take quite a different time, so the outcome has to be known to read the figures.
        // cv::Size takes the points per row first, hence 9, 7.
        const bool found = cv::findCirclesGrid(plate.dark, cv::Size(9, 7), centres, cv::CALIB_CB_SYMMETRIC_GRID, detector);
        // Goes to stderr so that it does not mix with results written to stdout.
        std::fprintf(stderr, "cv::findCirclesGrid at %d: %s\n", side, found ? "grid found" : "no grid found");
        return [&plate, detector] {
            std::vector<cv::Point2f> found;
            benchmark::DoNotOptimize(
                cv::findCirclesGrid(plate.dark, cv::Size(9, 7), found, cv::CALIB_CB_SYMMETRIC_GRID, detector));
        };
    };
    for (const int side : {640, 2048}) {
        Compare("findcalpoints 7x9 plate", side == 640 ? "Byte 640x480" : "Int16", Ours(ours),
                {Cv("cv::findCirclesGrid", circles)}, {side});
    }
}

// A million pixels spread over a 640 x 480 image.
std::shared_ptr<std::vector<QZ_Korvcore_V3::Coord2D>> MillionPixels() {
    auto pixels = std::make_shared<std::vector<QZ_Korvcore_V3::Coord2D>>(1000000);
    // Walks the image row by row and starts again after 640 x 480 = 307200 pixels, so the million
    // covers it a little over three times. Index 1000 gives x = 360.25 and y = 1.5. The fractions
    // put the points between whole pixel positions.
    for (std::size_t i = 0; i < pixels->size(); ++i) (*pixels)[i] = {static_cast<double>(i % 640) + 0.25, static_cast<double>(i / 640 % 480) + 0.5};
    return pixels;
}

QZ_Korvcore_V3::CamCalibration PlateModel() {
    const korv_test::PlateCamera cam = korv_test::TiltedCamera();
    QZ_Korvcore_V3::CamCalibration m(cam.height, cam.width, {0, 0}, 1, cam.dx, cam.dy, cam.kappa1, 0, 0);
    m.f = cam.f;
    m.Rx = cam.rx;
    m.Ry = cam.ry;
    m.Rz = cam.rz;
    m.Tx = cam.tx;
    m.Ty = cam.ty;
    m.Tz = cam.tz;
    // Has to follow the assignments of the angles, so that it works from their final values.
    m.SetRotation();
    return m;
}

void PixelToWorld() {
    auto ours = [](int, int) -> Body {
        auto pixels = MillionPixels();
        // Sized beforehand, so the loop only assigns and no growth of the vector is timed.
        auto world = std::make_shared<std::vector<QZ_Korvcore_V3::Coord3D>>(pixels->size());
        const QZ_Korvcore_V3::CamCalibration model = PlateModel();
        return [=] {
            for (std::size_t i = 0; i < pixels->size(); ++i) (*world)[i] = model.PixelCToWorldC((*pixels)[i]);
        };
    };
    auto cvSide = [](int, int) -> Body {
        auto pixels = MillionPixels();
        auto points = std::make_shared<std::vector<cv::Point2d>>();
        for (const auto& p : *pixels) points->emplace_back(p.x, p.y);
        auto normal = std::make_shared<std::vector<cv::Point2d>>();
        auto world = std::make_shared<std::vector<cv::Point2d>>();
        const cv::Mat k = CameraMatrix(640), d = DistCoeffs();
        // Fixed numbers, not derived from PlateModel: the two sides do comparable work, but their
        // world coordinates need not agree.
        const cv::Mat h = (cv::Mat_<double>(3, 3) << 120, 1.2, 40, -0.9, 120, -30, 0.001, 0.002, 1);
        return [=] {
            // Without a new camera matrix the results are normalised coordinates, not pixels, and
            // the homography is applied to those.
            cv::undistortPoints(*points, *normal, k, d);
            cv::perspectiveTransform(*normal, *world, h);
        };
    };
    // Both setups ignore the side; 1000 is passed as the side whose square is the million points.
    Compare("PixelCToWorldC of 10^6 points", "Coord2D", Ours(ours),
            {Cv("cv::undistortPoints+perspectiveTransform", cvSide)}, {1000});
}

// The 30 exact projections of a 5 x 6 grid through the plate camera.
struct GridPoints {
    // Parallel to world: entry i is the projection of world point i, and both sides of the fit
    // pair the points by index.
    QZ_Korvcore_V3::Coord2DTab pixels;
    QZ_Korvcore_V3::Coord3DTab world;
};
GridPoints Grid30() {
    const korv_test::PlateCamera cam = korv_test::TiltedCamera();
    const korv_test::Matrix3 m = korv_test::CameraToWorld(cam);
    GridPoints g;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) {
            // Must be pushed before the pixel, which is projected from the last world point. The
            // points lie in the plane z = 0 and run from (0, 0) to (75, -60).
            g.world.push_back({c * 15.0, -r * 15.0, 0});
            g.pixels.push_back(korv_test::WorldToPixel(cam, m, g.world.back()));
        }
    return g;
}

void CalibrationGeneration() {
    auto ours = [](int, int) -> Body {
        const GridPoints g = Grid30();
        const korv_test::PlateCamera cam = korv_test::TiltedCamera();
        // A range with equal ends leaves nothing to search. Eight are open: 0 to 2e-3, 7 to 9, the
        // three of -0.2 to 0.2 and the last three.
        QZ_Korvcore_V3::CalibRanges ranges{{cam.dx, cam.dx}, {cam.dy, cam.dy}, {0, 0}, {0, 0}, {1, 1}, {0, 2e-3},
                                           {0, 0}, {0, 0}, {7, 9}, {-0.2, 0.2}, {-0.2, 0.2}, {-0.2, 0.2},
                                           {20, 60}, {-50, -10}, {100, 140}};
        // Seeded before the fit is built, so each setup starts from the same random sequence.
        QZ_Util::RandomSeed(1);
        auto fit = std::make_shared<QZ_Korvcore_V3::CamCalibGA>(QZ_Korvcore_V3::HeightWidth(480, 640), ranges,
                                                                g.pixels, g.world, 0.5, 0.5, 20, 0, "");
        auto model = std::make_shared<QZ_Korvcore_V3::CamCalibration>();
        return [=] { fit->Optimize(1, 0, 10000, *model, 0.5); };
    };
    auto calibrate = [](int, int) -> Body {
        const GridPoints g = Grid30();
        // calibrateCamera expects one list of points per view; the outer vector has a single entry
        // because all 30 points belong to one view.
        auto object = std::make_shared<std::vector<std::vector<cv::Point3f>>>(1);
        auto image = std::make_shared<std::vector<std::vector<cv::Point2f>>>(1);
        for (std::size_t i = 0; i < g.pixels.size(); ++i) {
            (*object)[0].emplace_back(static_cast<float>(g.world[i].x), static_cast<float>(g.world[i].y), 0.0f);
            (*image)[0].emplace_back(static_cast<float>(g.pixels[i].x), static_cast<float>(g.pixels[i].y));
        }
        return [=] {
            // Made anew in every run, because calibrateCamera overwrites both. With
            // CALIB_USE_INTRINSIC_GUESS a matrix kept from the last run would start the next one
            // at the solution already found. The flags leave the focal length, the first radial
            // coefficient and the pose to be solved.
            cv::Mat k = CameraMatrix(640), d = cv::Mat::zeros(1, 5, CV_64F);
            std::vector<cv::Mat> rvecs, tvecs;
            benchmark::DoNotOptimize(cv::calibrateCamera(
                *object, *image, cv::Size(640, 480), k, d, rvecs, tvecs,
                cv::CALIB_USE_INTRINSIC_GUESS | cv::CALIB_FIX_PRINCIPAL_POINT | cv::CALIB_FIX_ASPECT_RATIO |
                    cv::CALIB_ZERO_TANGENT_DIST | cv::CALIB_FIX_K2 | cv::CALIB_FIX_K3));
        };
    };
    Compare("calibration generation, 20 x 30 points", "-", Ours(ours),
            {Cv("cv::calibrateCamera of the points (context)", calibrate)}, {30});
}

// A workspace with the built-in commands, its start-up output kept off the table.
std::shared_ptr<QZ_Korvcore_V3::KorvsysCmdInt> Workspace() {
    // Static, so it outlives each workspace that is built with it.
    static const QZ_Korvcore_V3::DefaultCallBackCmd callBack([] { return true; });
    // A stream without a buffer drops what is written to it. The old buffer has to be put back
    // after the construction; setting it also clears the error state, so std::cout works again.
    std::streambuf* old = std::cout.rdbuf(nullptr);
    auto ws = std::make_shared<QZ_Korvcore_V3::KorvsysCmdInt>(callBack, 0, QZ_Korvcore_V3::EchoMode::EchoOff, false,
                                                               QZ_Korvcore_V3::BuiltInCommandSets(),
                                                               QZ_Korvcore_V3::InstallFonts);
    std::cout.rdbuf(old);
    return ws;
}

void ScriptGeneration() {
    auto ours = [](int side, int) -> Body {
        auto ws = Workspace();
        // The order matters: the array is sized before its elements are set, and both it and the
        // script exist before ga_create names them. The script returns the squared distance from
        // (1, 2), so (0, 0) yields 1 + 4 = 5 and the lowest value is 0.
        for (const std::string& request : std::vector<std::string>{
                 "setsizearray &$tab 2", "setvar &$tab[0] -5 5 0.1 0.001 0.5 0.5", "setvar &$tab[1] -5 5 0.1 0.001 0.5 0.5",
              "setscript fit\n$x = $%p2[0] - 1\n$y = $%p2[1] - 2\nreturn $x * $x + $y * $y", "initrandomgen 1",
              "ga_create g fit " + std::to_string(side) + " &$tab 0 \"\""}) {
            ws->ExecRequest(request);
        }
        return [ws] { ws->ExecRequest("ga_optimize g 1 0 10000 0.1"); };
    };
    Compare("ga_optimize generation, script fitness", "10 x 10 runs", Ours(ours), {}, {10});
}

// The recorder's 16 shots of a file-list camera, written as files that go again after every
// round (the references write and remove theirs alike).
void Recording() {
    auto ours = [](int side, int) -> Body {
        const std::string stem = (Folder() / ("shot" + std::to_string(side))).string();
        Pattern<ByteImage>(HeightOf(side), side)->WriteToFile(stem + ".qz", QZ_Korvcore_V3::IOType::BinIO);
        // The temporary stream is closed at the end of this statement, so the list is complete on
        // disk before the camera is given its name.
        std::ofstream(stem + ".txt") << stem << ".qz\n";
        auto camera = std::make_shared<QZ_Korvcore_V3::FileCam<ByteImage>>(stem + ".txt");
        auto recorder = std::make_shared<QZ_Korvcore_V3::CamRecorder<ByteImage>>(camera, stem + "_rec", 0, 16);
        return [camera, recorder, stem] {
            // Read before Record, so the loop below knows which 16 names to delete. If it returns
            // 16, files 16 to 31 go.
            const int first = recorder->NextNumber();
            recorder->Record();
            for (int i = first; i < first + 16; ++i) std::remove((stem + "_rec" + std::to_string(i) + ".qz").c_str());
        };
    };
    // Builds both reference setups from one body: with read true each shot is decoded from the
    // file, otherwise it is copied from memory, which leaves out the cost of reading.
    auto pgm = [](bool read) {
        return [read](int side, int) -> Body {
            const std::string stem = (Folder() / ("cv" + std::to_string(side))).string();
            auto image = Pattern<ByteImage>(HeightOf(side), side);
            cv::imwrite(stem + ".pgm", MatOf(*image), {cv::IMWRITE_PXM_BINARY, 1});
            auto shots = std::make_shared<std::vector<cv::Mat>>(16);
            return [=] {
                // All 16 shots are gathered in memory before the first is written.
                for (cv::Mat& shot : *shots) {
                    if (read) shot = cv::imread(stem + ".pgm", cv::IMREAD_UNCHANGED);
                    else MatOf(*image).copyTo(shot);
                }
                for (int i = 0; i < 16; ++i) {
                    const std::string name = stem + "_" + std::to_string(i) + ".pgm";
                    cv::imwrite(name, (*shots)[i], {cv::IMWRITE_PXM_BINARY, 1});
                    std::remove(name.c_str());
                }
            };
        };
    };
    for (const int side : {640, 2048}) {
        Compare("record 16 shots", side == 640 ? "Byte 640x480" : "Byte", Ours(ours),
                {Cv("cv::imread+imwrite of PGM", pgm(true)), Cv("cv::imwrite of PGM", pgm(false))}, {side});
    }
}

void LoggerAdd() {
    auto ours = [](int side, int) -> Body {
        auto image = Pattern<ByteImage>(side, side);
        auto logger = std::make_shared<QZ_Korvcore_V3::ImageLogger<ByteImage>>(
            QZ_Korvcore_V3::ImageLoggerType::CircularImageLogger, 4, QZ_Korvcore_V3::HeightWidth(side, side), 32, 0);
        return [=] { logger->Add(*image, "a logged frame", QZ_Korvcore_V3::ImageLoggerMode::ForceImageLogger); };
    };
    auto copy = [](int side, int) -> Body {
        auto image = Pattern<ByteImage>(side, side);
        auto slots = std::make_shared<std::vector<cv::Mat>>(4, cv::Mat(side, side, CV_8U));
        // Copying a cv::Mat shares its pixels, so the four slots made above all point at one
        // buffer. This loop gives each slot its own.
        for (auto& slot : *slots) slot = cv::Mat::zeros(side, side, CV_8U);
        // Behind a pointer because the closure is const and could not change a captured int. It
        // runs 0, 1, 2, 3 and back to 0.
        auto next = std::make_shared<int>(0);
        return [=] {
            MatOf(*image).copyTo((*slots)[*next]);
            *next = (*next + 1) % 4;
        };
    };
    Compare("ImageLogger::Add", "Byte", Ours(ours), {Cv("cv::Mat::copyTo", copy)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    Distortion();
    CalibrationPoints();
    PixelToWorld();
    CalibrationGeneration();
    ScriptGeneration();
    Recording();
    LoggerAdd();
    // The status is held back so that the folder can be removed first. The removal cannot come
    // earlier, as the recording closures read and write files there.
    const int status = Main(argc, argv);
    std::filesystem::remove_all(Folder());
    return status;
}
