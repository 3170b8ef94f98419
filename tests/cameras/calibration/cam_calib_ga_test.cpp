/*
 * Tests the camera calibration that fits 15 camera parameters with a genetic algorithm, so that
 * pixels map onto known world points. ProjectedGrid makes exact point pairs from a known plate
 * camera, and FixedAt pins the parameters to that camera's values; a test then opens single ranges
 * and checks what the fit makes of them. The fitness is the sum of the distances between mapped
 * and given world points, so 0 is perfect. Random seeds are set before the engine is built to make
 * the fits repeatable.
 */
#include "cameras/calibration/cam_calib_ga.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "base/random.h"
#include "genetic/ga_error.h"
#include "tests/cameras/calibration/plate_pose.h"
#include "tests/cameras/support/calibration_plate.h"
#include "tests/support/error_text.h"

namespace {

using namespace QZ_Korvcore_V3;

// Ranges of width 0 around the plate camera's values, but for the parameters listed open.
CalibRanges FixedAt(const korv_test::PlateCamera& cam) {
    // The order is that of the engine's parameters; the tests rely on it when they use index 8 for
    // f and index 12 for Tx.
    const double values[15] = {cam.dx, cam.dy, cam.xp, cam.yp, cam.sx, cam.kappa1, cam.kappa2, cam.kappa3,
                               cam.f,  cam.rx, cam.ry, cam.rz, cam.tx, cam.ty,    cam.tz};
    CalibRanges ranges;
    for (const double v : values) ranges.emplace_back(v, v);
    return ranges;
}

// The two tables run in parallel: entry i of one belongs to entry i of the other.
struct Points {
    Coord2DTab pixels;
    Coord3DTab world;
};

// Exact projections of a 5 x 6 grid through the plate camera.
Points ProjectedGrid(const korv_test::PlateCamera& cam) {
    Points p;
    const korv_test::Matrix3 m = korv_test::CameraToWorld(cam);
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 6; ++c) {
            // The plate lies in the plane z = 0 with a spacing of 15. The 5 x 6 points are the 30
            // that later sums and means refer to.
            const Coord3D w{c * 15.0, -r * 15.0, 0};
            p.world.push_back(w);
            p.pixels.push_back(korv_test::WorldToPixel(cam, m, w));
        }
    return p;
}

// Works out the fitness sum independently of the engine, through the model's own pixel-to-world
// mapping, so that reported errors can be checked against it.
double DistanceSum(const CamCalibration& m, const Points& p) {
    double sum = 0;
    for (std::size_t i = 0; i < p.pixels.size(); ++i) {
        const Coord3D w = m.PixelCToWorldC(p.pixels[i]);
        sum += std::sqrt((w.x - p.world[i].x) * (w.x - p.world[i].x) + (w.y - p.world[i].y) * (w.y - p.world[i].y) +
                         (w.z - p.world[i].z) * (w.z - p.world[i].z));
    }
    return sum;
}

TEST(CamCalibGA, TablesOfDifferentLengthsBuildNoEngine) {
    const korv_test::PlateCamera cam = korv_test::TiltedCamera();
    Points p = ProjectedGrid(cam);
    // Leaves 30 pixels against 29 world points; the constructor must refuse them.
    p.world.pop_back();
    EXPECT_EQ(korv_test::ErrorOf([&] { CamCalibGA(HeightWidth(480, 640), FixedAt(cam), p.pixels, p.world, 0.5, 0.5, 4, 0, ""); }),
              "[CamCalibGA] Pixel coord tab and world coord tab do not match in size");
}

// A range of width 0 has steps of 0: every mutation, fresh or small, gives its low value.
TEST(CamCalibGA, ARangeWithLowEqualToHighStaysFixed) {
    const korv_test::PlateCamera cam = korv_test::TiltedCamera();
    const Points p = ProjectedGrid(cam);
    CalibRanges ranges = FixedAt(cam);
    ranges[12] = {30, 50};  // Tx open
    QZ_Util::RandomSeed(3);
    // A mutation probability of 1 changes parameters as often as possible, which makes it a hard
    // test for the fixed ones.
    CamCalibGA fit(HeightWidth(480, 640), ranges, p.pixels, p.world, 1, 0.5, 6, 0, "");
    for (const QZ_GA::FPParamDesc& d : fit.Engine()->GetParamDescTab()) {
        // The steps derive from the width of the range: Tx from 30 to 50 gives 0.2 and a small
        // step of 0.002, a fixed parameter gives 0 for both.
        EXPECT_EQ(d.delta, (d.high - d.low) / 100);
        EXPECT_EQ(d.microDelta, d.delta / 100);
        EXPECT_EQ(d.mutationP, 1);
        EXPECT_EQ(d.deltaP, 0.5);
    }
    CamCalibration result;
    fit.Optimize(5, 0, 10000, result, 1);
    // Looks at the whole population, as a drifting value could hide in an individual that is not
    // the best.
    for (const auto& individual : fit.Engine()->GetPopulation()) {
        for (std::size_t k = 0; k < 15; ++k) {
            if (k != 12) {
                EXPECT_EQ(individual[k], ranges[k].first) << k;
            }
        }
    }
    EXPECT_EQ(result.f, cam.f);
    EXPECT_GE(result.Tx, 30);
    EXPECT_LE(result.Tx, 50);
}

// With all but Tx fixed at the truth the fit finds Tx; its errors are those of the best model.
TEST(CamCalibGA, OptimizeSetsTheBestModelWithItsErrors) {
    const korv_test::PlateCamera cam = korv_test::TiltedCamera();
    const Points p = ProjectedGrid(cam);
    CalibRanges ranges = FixedAt(cam);
    ranges[12] = {cam.tx - 5, cam.tx + 5};
    QZ_Util::RandomSeed(11);
    CamCalibGA fit(HeightWidth(480, 640), ranges, p.pixels, p.world, 0.5, 0.5, 10, 0, "");
    CamCalibration result;
    const double best = fit.Optimize(40, 1e-3, 10000, result, 0.5);
    // The best individual stands at the front of the population.
    EXPECT_EQ(best, fit.Engine()->Population().front().fitness);
    EXPECT_NEAR(result.Tx, cam.tx, 0.01);
    EXPECT_NEAR(result.mean_error, DistanceSum(result, p) / 30, 1e-12);
    // The fitness is a sum over the 30 points, so it is the mean error times 30.
    EXPECT_DOUBLE_EQ(result.mean_error * 30, best);
    EXPECT_GT(result.max_error, 0);
    // No single distance can exceed the sum of them all, since none is negative.
    EXPECT_LE(result.max_error, best);
    EXPECT_EQ(result.height, 480);
    // The centre follows from the width: 640 / 2 - 1 = 319.
    EXPECT_EQ(result.Cx, 319);
    // One more generation (the step-by-step command) continues the same population.
    const int generation = fit.Engine()->Generation();
    CamCalibration next;
    // The best individual survives a generation, so the result cannot get worse.
    EXPECT_LE(fit.Optimize(1, 0, 10000, next, 0.5), best);
    EXPECT_EQ(fit.Engine()->Generation(), generation + 1);
}

// The running sum stops once it passes the bound: a bound below the first distance returns it.
TEST(CamCalibGA, FitnessStopsOnceTheSumPassesTheBound) {
    const korv_test::PlateCamera cam = korv_test::TiltedCamera();
    Points p = ProjectedGrid(cam);
    for (Coord3D& w : p.world) w.x += 1;  // every point 1 off
    CamCalibGA fit(HeightWidth(480, 640), FixedAt(cam), p.pixels, p.world, 0.5, 0.5, 0, 0, "");
    // With ranges of width 0 the low values are the true parameters, already in the engine's
    // order.
    std::vector<double> truth;
    for (const auto& r : FixedAt(cam)) truth.push_back(r.first);
    EXPECT_NEAR(CamCalibGA::Fitness(fit, truth, 1e300), 30, 1e-6);
    EXPECT_NEAR(CamCalibGA::Fitness(fit, truth, 0.5), 1, 1e-6);
    // The sum grows by 1 per point: 1 and 2 are within 2.5, 3 passes it and is returned. The
    // result is thus a full sum only if it does not exceed the bound.
    EXPECT_NEAR(CamCalibGA::Fitness(fit, truth, 2.5), 3, 1e-6);
    EXPECT_NEAR(CamCalibGA::Fitness(fit, truth, 3.5), 4, 1e-6);
    EXPECT_EQ(fit.Model().Tx, cam.tx);  // the fitness set the model's parameters
}

TEST(CamCalibGA, NoPointsScoreZeroAndTheMeanIsNotANumber) {
    const korv_test::PlateCamera cam = korv_test::TiltedCamera();
    CalibRanges ranges = FixedAt(cam);
    ranges[8] = {1, 20};
    CamCalibGA fit(HeightWidth(480, 640), ranges, {}, {}, 0.5, 0.5, 3, 0, "");
    CamCalibration result;
    EXPECT_EQ(fit.Optimize(10, 0, 10000, result, 0.5), 0);
    EXPECT_EQ(fit.Engine()->Generation(), 1);  // 0 already meets minError 0
    // The mean is 0 divided by 0 points; a caller has to expect this when no points are given.
    EXPECT_TRUE(std::isnan(result.mean_error));
    EXPECT_EQ(result.max_error, 0);
}

// The founder's size replaces the one given at construction, so the centre follows it.
TEST(CamCalibGA, AFounderOfAnotherSizeMovesTheCentre) {
    const korv_test::PlateCamera cam = korv_test::TiltedCamera();
    const Points p = ProjectedGrid(cam);
    CamCalibGA fit(HeightWidth(100, 100), FixedAt(cam), p.pixels, p.world, 0.5, 0.5, 0, 0, "");
    // 100 / 2 - 1 = 49, from the size given at construction.
    EXPECT_EQ(fit.Model().Cx, 49);
    CamCalibration founder(480, 640, {}, cam.sx, cam.dx, cam.dy, cam.kappa1, 0, 0);
    korv_test::SetPlatePose(founder, cam);
    fit.SetFounder(4, founder);
    EXPECT_EQ(fit.Model().Cx, 319);
    EXPECT_EQ(fit.Model().Cy, 239);
    // The founder itself is kept as given and scores the exact projections.
    const auto& population = fit.Engine()->Population();
    ASSERT_EQ(population.size(), 4u);
    EXPECT_NEAR(population.front().fitness, 0, 1e-6);
    EXPECT_EQ(population.front().params[8], cam.f);
}

TEST(CamCalibGA, EngineErrorsPassThrough) {
    const korv_test::PlateCamera cam = korv_test::TiltedCamera();
    const Points p = ProjectedGrid(cam);
    // The folder does not exist, so the file cannot be created there.
    const std::string missing = (std::filesystem::temp_directory_path() / "no_such_folder_korv" / "t.txt").string();
    EXPECT_EQ(korv_test::ErrorOf<QZ_GA::Error>(
                  [&] { CamCalibGA(HeightWidth(480, 640), FixedAt(cam), p.pixels, p.world, 0.5, 0.5, 0, 1, missing); }),
              "[GenAlgFP] unable to open file " + missing);
    CalibRanges fourteen = FixedAt(cam);
    fourteen.pop_back();
    // Construction accepts 14 ranges; the mismatch with the founder's parameters shows only in
    // SetFounder.
    CamCalibGA fit(HeightWidth(480, 640), fourteen, p.pixels, p.world, 0.5, 0.5, 0, 0, "");
    EXPECT_EQ(korv_test::ErrorOf<QZ_GA::Error>([&] { fit.SetFounder(3, CamCalibration()); }),
              "[GenAlgFP::SetFounder] founder has different number of params then FPParamDescTab");
}

}  // namespace
