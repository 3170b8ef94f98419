/*
 * Tests a snapshot loop that watches a line of pixels: phase 1 takes pictures until enough pixels
 * on the line lie within the bounds, phase 2 goes on until the trigger is gone. Scripted cameras
 * draw a frame from the shot number and write that number into pixel (0,0), so the returned count,
 * the camera's own count and the picture left in the image can be checked against each other. Both
 * phases share one limit: a trigger seen at once that stays takes maxShots + 1 shots, and one
 * never seen takes maxShots + 2, because phase 2 takes at least one.
 */
#include "cameras/recording/soft_trigger.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/cameras/support/scripted_camera.h"
#include "tests/support/error_text.h"
#include "tests/support/typed_images.h"

namespace {

using namespace QZ_Korvcore_V3;
using korv_test::ErrorOf;
using korv_test::kNoError;
using korv_test::ScriptedCamera;

// 60 rows of 30 columns; row 10 and column 10 hold `lit` on the shots the script lights, 0
// elsewhere; pixel (0,0) holds the shot's number.
std::function<void(ByteImage&, int)> TriggerFrames(std::function<bool(int)> lights, unsigned char lit = 200) {
    // Captured by copy, as the returned function outlives the arguments of TriggerFrames.
    return [=](ByteImage& image, int shot) {
        // Height comes first, so x runs to 29 and y to 59. A new image for each shot also wipes
        // the lines of the shot before.
        image = ByteImage(60, 30);
        if (lights(shot)) {
            for (int x = 0; x < 30; ++x) image.PixelAt(x, 10) = lit;
            for (int y = 0; y < 60; ++y) image.PixelAt(10, y) = lit;
        }
        // Pixel (0,0) lies on neither lit line, so the shot number cannot disturb the count along
        // row 10 or column 10.
        image.PixelAt(0, 0) = static_cast<unsigned char>(shot);
    };
}
const auto kLitAlways = [](int) { return true; };
const auto kLitNever = [](int) { return false; };

// One run of the loop: the line from c1 to c2, the bounds, the pixels needed, the limit, and
// lights, which tells for a shot number whether the lines are lit.
struct TriggerCase {
    const char* what;
    XYCoord c1, c2;
    unsigned char low, high;
    int minPixels, maxShots;
    std::function<bool(int)> lights;
    std::int64_t shots;  // returned, and taken
};

TEST(SnapOnSoftTrigger, PhasesAndLines) {
    // Both ends of the line count and their order does not matter: x from 5 down to 2 is 4 pixels,
    // y from 5 to 50 is 46. With maxShots 20 and light on shots 3 to 5, phase 1 ends at shot 3 and
    // phase 2 at the dark shot 6; if the light stays on, the shared limit stops it at 21. With
    // minPixels 0 a dark shot 1 already ends phase 1 and the dark shot 2 ends phase 2.
    const TriggerCase cases[] = {
        {"(5,10)-(2,10) counts four pixels", {5, 10}, {2, 10}, 200, 200, 4, 3, kLitAlways, 4},
        {"... and not five", {5, 10}, {2, 10}, 200, 200, 5, 3, kLitAlways, 5},
        {"(10,5)-(10,50) counts 46 pixels", {10, 5}, {10, 50}, 200, 200, 46, 3, kLitAlways, 4},
        {"... and not 47", {10, 50}, {10, 5}, 200, 200, 47, 3, kLitAlways, 5},
        {"one pixel", {7, 10}, {7, 10}, 200, 255, 1, 5, kLitAlways, 6},
        {"one pixel, never two", {7, 10}, {7, 10}, 200, 255, 2, 5, kLitAlways, 7},
        {"maxShots 0 takes two", {0, 10}, {29, 10}, 200, 200, 1, 0, kLitAlways, 2},
        {"maxShots 0, nothing seen", {0, 10}, {29, 10}, 200, 200, 1, 0, kLitNever, 2},
        {"low above high never counts", {0, 10}, {29, 10}, 201, 199, 1, 9, kLitAlways, 11},
        {"minPixels 0 ends phase 1 at once", {0, 10}, {29, 10}, 200, 200, 0, 9, kLitNever, 2},
        {"minPixels below 0 too", {0, 10}, {29, 10}, 200, 200, -3, 9, kLitNever, 2},
        {"trigger seen on shots 3 to 5", {0, 10}, {29, 10}, 200, 200, 30, 20, [](int n) { return n >= 3 && n <= 5; }, 6},
        {"trigger never gone", {0, 10}, {29, 10}, 200, 200, 30, 20, [](int n) { return n >= 3; }, 21},
        {"bounds inclusive", {0, 10}, {29, 10}, 200, 200, 30, 20, [](int n) { return n == 1; }, 2},
        {"a negative bound", {0, 10}, {29, 10}, 200, 200, 30, -1, kLitNever, 2},
    };
    for (const TriggerCase& c : cases) {
        // A new camera for each case starts the shot count afresh.
        ScriptedCamera<ByteImage> camera(TriggerFrames(c.lights));
        ByteImage image;
        EXPECT_EQ(SnapOnSoftTrigger(camera, c.c1, c.c2, c.low, c.high, c.minPixels, image, c.maxShots), c.shots) << c.what;
        EXPECT_EQ(camera.shots, c.shots) << c.what;
        EXPECT_EQ(image.PixelAt(0, 0), c.shots) << c.what;  // the last snapshot stays
    }
}

TEST(SnapOnSoftTrigger, LinesThatCannotServe) {
    // A line that must be refused, the error text, and the number of shots taken before the
    // refusal.
    struct TriggerRefusal {
        XYCoord c1, c2;
        std::string error;
        int shots;
    };
    // A slanted line is refused before the camera is used. Whether a line fits depends on the
    // picture's size, so those refusals cost one shot. Column 30 and row 60 lie just past the last
    // ones, 29 and 59. The last line spans the whole int range, where a length worked out in 32
    // bits would overflow.
    const TriggerRefusal refusals[] = {
        {{3, 7}, {4, 8}, "[SnapOnSoftTrigger] c1 and c2 should be on a horizontal or vertical line", 0},
        {{0, 10}, {30, 10}, "[SnapOnSoftTrigger] c1 and c2 should lie inside the image", 1},
        {{-1, 10}, {5, 10}, "[SnapOnSoftTrigger] c1 and c2 should lie inside the image", 1},
        {{3, 59}, {3, 60}, "[SnapOnSoftTrigger] c1 and c2 should lie inside the image", 1},
        {{3, -2147483647 - 1}, {3, 2147483647}, "[SnapOnSoftTrigger] c1 and c2 should lie inside the image", 1},
    };
    for (const TriggerRefusal& r : refusals) {
        ScriptedCamera<ByteImage> camera(TriggerFrames(kLitAlways));
        ByteImage image(2, 2);
        EXPECT_EQ(ErrorOf([&] { SnapOnSoftTrigger(camera, r.c1, r.c2, 0, 255, 1, image, 5); }), r.error);
        EXPECT_EQ(camera.shots, r.shots);
    }
    // The line must fit every snapshot, not only the first.
    ScriptedCamera<ByteImage> shrinking([](ByteImage& image, int shot) { image = ByteImage(20, shot == 1 ? 30 : 5); });
    ByteImage image;
    // The pictures are blank, so the bounds 1 to 1 find nothing and phase 1 goes on to shot 2.
    // That picture is only 5 columns wide, so x = 9 no longer fits.
    EXPECT_EQ(ErrorOf([&] { SnapOnSoftTrigger(shrinking, {0, 3}, {9, 3}, 1, 1, 1, image, 5); }),
              "[SnapOnSoftTrigger] c1 and c2 should lie inside the image");
    EXPECT_EQ(shrinking.shots, 2);
}

// A camera error passes on; the image holds the last snapshot converted into it.
TEST(SnapOnSoftTrigger, CameraErrorsPassOn) {
    ScriptedCamera<ByteImage> camera([](ByteImage& image, int shot) {
        if (shot == 3) throw Error("[Scripted] no picture");
        TriggerFrames(kLitNever)(image, shot);
    });
    // The destination has another pixel type than the camera. Shot 3 fails before anything is
    // converted, so the image still holds the number of shot 2 as a float.
    FloatImage image;
    EXPECT_EQ(ErrorOf([&] { SnapOnSoftTrigger<FloatImage>(camera, {0, 10}, {29, 10}, 1, 1, 1, image, 9); }),
              "[Scripted] no picture");
    EXPECT_EQ(image.PixelAt(0, 0), 2.0f);
}

// Every destination type compares in its own type: the byte 200 is -56 as an Int8Image.
template <class Img>
class SnapOnSoftTriggerTyped : public ::testing::Test {};
TYPED_TEST_SUITE(SnapOnSoftTriggerTyped, korv_test::OrdinalImageClasses);

TYPED_TEST(SnapOnSoftTriggerTyped, ComparesInTheDestinationType) {
    using T = typename TypeParam::PixelType;
    // For char pixels 200 - 256 = -56 is the value the bounds have to be built around; the other
    // types hold 200 itself.
    const T lit = std::is_same_v<T, char> ? T(-56) : T(200);
    struct TriggerBounds {
        T low, high;
        std::int64_t shots;
    };
    // The first two ranges contain lit, exactly and with a margin of one, so the trigger stays and
    // gives 3 + 1 = 4 shots. The other two lie just above and just below it, so it is never seen
    // and gives 3 + 2 = 5. The casts are needed because arithmetic on small types yields int.
    const TriggerBounds bounds[] = {{lit, lit, 4}, {T(lit - 1), T(lit + 1), 4}, {T(lit + 1), T(lit + 2), 5}, {T(lit - 2), T(lit - 1), 5}};
    for (const TriggerBounds& b : bounds) {
        ScriptedCamera<ByteImage> camera(TriggerFrames(kLitAlways));
        TypeParam image;
        // Asking for 30 pixels takes in the full row, so one wrongly compared pixel would change
        // the number of shots.
        EXPECT_EQ(SnapOnSoftTrigger(camera, {0, 10}, {29, 10}, b.low, b.high, 30, image, 3), b.shots);
        EXPECT_EQ(image.PixelAt(5, 10), lit);
        EXPECT_EQ(image.PixelAt(0, 0), T(b.shots));
    }
}

TEST(SnapOnSoftTrigger, Int8BoundsAreSigned) {
    ScriptedCamera<ByteImage> camera(TriggerFrames(kLitAlways));
    Int8Image image;
    // 200 read as a signed byte lies below 0, so 0..127 never holds it.
    EXPECT_EQ(SnapOnSoftTrigger<Int8Image>(camera, {0, 10}, {29, 10}, 0, 127, 1, image, 3), 5);
}

TEST(SnapOnSoftTrigger, RGBChannelsCountTogether) {
    // A picture 3 rows high and 4 columns wide: row 1 has one colour throughout, and the shot
    // number goes into the first channel of (0,0), off that row.
    const auto frames = [](ColorImage<RGB888Pixel>& image, int shot) {
        image = RGB888Image(3, 4);
        for (int x = 0; x < 4; ++x) image.PixelAt(x, 1) = RGB888Pixel(10, 20, 30);
        image.PixelAt(0, 0) = RGB888Pixel(static_cast<unsigned char>(shot), 0, 0);
    };
    struct TriggerBounds {
        RGB888Pixel low, high;
        std::int64_t shots;
    };
    // A pixel counts only if all three channels lie within their bounds. In the third case 20 is
    // above 19 although the first and last channels fit; in the last two a single channel falls
    // short, 10 below 11 and 30 below 31. Those give 5 shots, as for a trigger never seen.
    const TriggerBounds bounds[] = {
        {{10, 20, 30}, {10, 20, 30}, 4},
        {{5, 15, 25}, {15, 25, 35}, 4},
        {{5, 15, 25}, {15, 19, 35}, 5},
        {{11, 0, 0}, {255, 255, 255}, 5},
        {{0, 0, 31}, {255, 255, 255}, 5},
    };
    for (const TriggerBounds& b : bounds) {
        ScriptedCamera<RGB888Image> camera(frames);
        RGB888Image image;
        EXPECT_EQ(SnapOnSoftTrigger(camera, {0, 1}, {3, 1}, b.low, b.high, 4, image, 3), b.shots);
        EXPECT_EQ(image.PixelAt(0, 0).first, b.shots);
    }
    ScriptedCamera<RGB888Image> camera(frames);
    RGB888Image image;
    // The empty bounds play no part, since both calls are refused before pixels are compared. In
    // the second call x = 4 is one past the last column, 3.
    EXPECT_EQ(ErrorOf([&] { SnapOnSoftTrigger(camera, {0, 1}, {1, 2}, {}, {}, 1, image, 3); }),
              "[SnapOnSoftTrigger] c1 and c2 should be on a horizontal or vertical line");
    EXPECT_EQ(ErrorOf([&] { SnapOnSoftTrigger(camera, {0, 1}, {4, 1}, {}, {}, 1, image, 3); }),
              "[SnapOnSoftTrigger] c1 and c2 should lie inside the image");
}

}  // namespace
