// Geometry and colour beside OpenCV: nearest-pixel zoom, ROI and insert, channels to and from
// colour images, colour-space conversions and the joint stretch of three channels. The size
// column is the size of the result.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <tuple>

#include "bench/bench_cv.h"
#include "ops/colour/channel_extraction.h"
#include "ops/colour/color_channels.h"
#include "ops/colour/color_space_conversion.h"
#include "ops/colour/contrast_stretch_3channels.h"
#include "ops/convert/convert.h"
#include "ops/geometry/roi_insert.h"
#include "ops/geometry/zoom.h"

namespace korv_bench {
namespace {

// Times library image operations against OpenCV calls that do the matching job on the same
// pattern. Each function builds setup lambdas that take a side, allocate and fill the images, and
// return a Body closure holding just the operation, so the preparation stays out of it. Compare
// receives the library setup and the OpenCV setup under one row name and type label. main
// instantiates the templates for the image classes and makes its Compare calls before it hands
// over to Main.
constexpr int kMargin = 32;

// A source of half the side, zoomed by 2.
template <class Img>
void ZoomNearest() {
    // The second int of a setup is left unnamed because the work here does not depend on it. For
    // side 512 the source is 256 x 256 and the result 512 x 512.
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Img>(side / 2, side / 2), dst = std::make_shared<Img>(side, side);
        return [=] { Zoom(*src, *dst, HeightWidth{side, side}); };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<Img>(side / 2, side / 2), dst = std::make_shared<Img>(side, side);
        // [=] captures only names the body uses, and the body uses just s and d. The held tuple
        // therefore keeps the images alive as long as the closure that works on their Mats;
        // without it the shared_ptrs would release them when the setup returns.
        return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable {
            // With a target size given, the zero scale factors are derived from the two sizes: 256
            // to 512 gives 2.
            cv::resize(s, d, d.size(), 0, 0, cv::INTER_NEAREST);
        };
    };
    Compare("Zoom x2", TypeName<Img>(), Ours(ours), {Cv("cv::resize INTER_NEAREST", ref)});
}

// A side x side part of an image kMargin pixels larger on every edge, and back again.
template <class Img>
void RoiInsert() {
    const int m = kMargin;
    auto ours = [m](int side, int) -> Body {
        // For side 512 the source is 576 x 576, and the part starting at (32, 32) covers 32 to 543
        // in x and y. The part thus lies inside the image, and its rows are not contiguous in
        // memory.
        auto src = Pattern<Img>(side + 2 * m, side + 2 * m), dst = std::make_shared<Img>(side, side);
        return [=] { ROI(*src, *dst, XYCoord{m, m}, HeightWidth{side, side}); };
    };
    auto ref = [m](int side, int) -> Body {
        auto src = Pattern<Img>(side + 2 * m, side + 2 * m), dst = std::make_shared<Img>(side, side);
        return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable {
            // Applying the Rect only makes a Mat header on the larger image; the pixels move in
            // copyTo.
            s(cv::Rect(m, m, side, side)).copyTo(d);
        };
    };
    Compare("ROI", TypeName<Img>(), Ours(ours), {Cv("Mat(roi).copyTo", ref)});

    auto oursInsert = [m](int side, int) -> Body {
        auto image = Pattern<Img>(side + 2 * m, side + 2 * m), part = Pattern<Img>(side, side);
        return [=] { Insert(*image, *part, XYCoord{m, m}); };
    };
    auto refInsert = [m](int side, int) -> Body {
        auto image = Pattern<Img>(side + 2 * m, side + 2 * m), part = Pattern<Img>(side, side);
        return [=, held = std::tuple(image, part), i = MatOf(*image), p = MatOf(*part)]() mutable {
            // The Rect gives a temporary header on the image's own pixels. copyTo writes through
            // it because the part has the same size and type.
            p.copyTo(i(cv::Rect(m, m, side, side)));
        };
    };
    Compare("Insert", TypeName<Img>(), Ours(oursInsert), {Cv("copyTo(Mat(roi))", refInsert)});
}

// The three channels of a colour image to three ordinal images of the channel's width and back.
// An 888 pixel carries a pad byte: cv::mixChannels moves the same three channels, where
// cv::split and cv::merge would move four.
template <class Img, class Chan>
void Channels() {
    // A four-byte pixel selects the cv::mixChannels branch, other sizes cv::split and cv::merge.
    // As a constexpr it can be read in the lambdas below without being captured.
    constexpr bool pad = sizeof(typename Img::PixelType) == 4;
    const std::string type = TypeName<Img>() + "->3x" + TypeName<Chan>();
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side);
        auto a = std::make_shared<Chan>(side, side), b = std::make_shared<Chan>(side, side),
             c = std::make_shared<Chan>(side, side);
        return [=] { Extract3Channels(*src, *a, *b, *c); };
    };
    auto oursMerge = [](int side, int) -> Body {
        auto dst = Pattern<Img>(side, side);
        auto a = Pattern<Chan>(side, side), b = Pattern<Chan>(side, side), c = Pattern<Chan>(side, side);
        return [=] { Merge3Channels(*a, *b, *c, *dst); };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side);
        auto a = std::make_shared<Chan>(side, side), b = std::make_shared<Chan>(side, side),
             c = std::make_shared<Chan>(side, side);
        return [=, held = std::tuple(src, a, b, c), s = MatOf(*src),
                planes = std::vector<cv::Mat>{MatOf(*a), MatOf(*b), MatOf(*c)}]() mutable {
            if constexpr (pad) {
                // Pairs of source channel and plane: channel 2 goes to a, 1 to b and 0 to c.
                // Channel 3, the pad byte, appears in no pair and is not moved.
                const int fromTo[] = {2, 0, 1, 1, 0, 2};
                cv::mixChannels(&s, 1, planes.data(), 3, fromTo, 3);
            } else {
                // cv::split writes one Mat per source channel, so the array must hold as many as
                // the pixel has channels, here three.
                cv::split(s, planes.data());
            }
        };
    };
    auto refMerge = [](int side, int) -> Body {
        auto dst = Pattern<Img>(side, side);
        auto a = Pattern<Chan>(side, side), b = Pattern<Chan>(side, side), c = Pattern<Chan>(side, side);
        return [=, held = std::tuple(dst, a, b, c), d = MatOf(*dst),
                planes = std::vector<cv::Mat>{MatOf(*a), MatOf(*b), MatOf(*c)}]() mutable {
            if constexpr (pad) {
                // The pairs of the extraction reversed: a goes to channel 2, b to 1, c to 0.
                // cv::mixChannels needs its destination allocated beforehand and leaves unlisted
                // channels alone, so the pad byte of d keeps its value.
                const int fromTo[] = {0, 2, 1, 1, 2, 0};
                cv::mixChannels(planes.data(), 3, &d, 1, fromTo, 3);
            } else {
                cv::merge(planes.data(), 3, d);
            }
        };
    };
    Compare("Extract3Channels", type, Ours(ours), {Cv(pad ? "cv::mixChannels" : "cv::split", ref)});
    Compare("Merge3Channels", type, Ours(oursMerge), {Cv(pad ? "cv::mixChannels" : "cv::merge", refMerge)});

    auto oursOne = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side);
        auto a = std::make_shared<Chan>(side, side);
        return [=] { Extract1Channels(*src, 1, *a); };
    };
    auto refOne = [](int side, int) -> Body {
        auto src = Pattern<Img>(side, side);
        auto a = std::make_shared<Chan>(side, side);
        // OpenCV counts channels from 0, so 1 is the middle one, which is the same channel in RGB
        // and BGR order.
        return
            [=, held = std::tuple(src, a), s = MatOf(*src), d = MatOf(*a)]() mutable { cv::extractChannel(s, d, 1); };
    };
    Compare("Extract1Channels", TypeName<Img>() + "->" + TypeName<Chan>(), Ours(oursOne),
            {Cv("cv::extractChannel", refOne)});

    auto oursMergeOne = [](int side, int) -> Body {
        auto dst = Pattern<Img>(side, side);
        auto a = Pattern<Chan>(side, side);
        return [=] { Merge1Channel(*dst, *a, 1); };
    };
    auto refMergeOne = [](int side, int) -> Body {
        auto dst = Pattern<Img>(side, side);
        auto a = Pattern<Chan>(side, side);
        // cv::insertChannel overwrites channel 1 of an existing image and leaves the others as
        // they are, so d has to be a full colour image before the call.
        return [=, held = std::tuple(dst, a), s = MatOf(*a), d = MatOf(*dst)]() mutable { cv::insertChannel(s, d, 1); };
    };
    Compare("Merge1Channel", TypeName<Chan>() + "->" + TypeName<Img>(), Ours(oursMergeOne),
            {Cv("cv::insertChannel", refMergeOne)});
}

// Gives the label for the OpenCV column. A code without a case here still gets a usable label, its
// decimal number.
std::string ColourCodeName(int code) {
    switch (code) {
        case cv::COLOR_BGR2HSV_FULL:
            return "BGR2HSV_FULL";
        case cv::COLOR_HSV2BGR_FULL:
            return "HSV2BGR_FULL";
        case cv::COLOR_BGR2YUV:
            return "BGR2YUV";
        case cv::COLOR_YUV2BGR:
            return "YUV2BGR";
        default:
            return std::to_string(code);
    }
}

// One conversion between colour models. OpenCV reads our 888 pixels as BGRA and writes three
// channels; its HSV to RGB wants three channels on input, so its source is made so.
template <class Src, class Dst>
void ColourConversion(const std::string& type, void (*ours)(const Src&, Dst&), int code, int cvSourceChannels) {
    auto oursSetup = [ours](int side, int) -> Body {
        auto src = Pattern<Src>(side, side), dst = std::make_shared<Dst>(side, side);
        return [=] { ours(*src, *dst); };
    };
    auto ref = [code, cvSourceChannels](int side, int) -> Body {
        auto image = Pattern<Src>(side, side);
        auto src = std::make_shared<cv::Mat>(MatOf(*image));
        // The reduction to three channels happens in the setup, so it is not part of the Body.
        // BGRA2BGR serves only to drop the fourth channel; the first three keep their values and
        // order, whatever colour model they hold.
        if (cvSourceChannels == 3) {
            auto three = std::make_shared<cv::Mat>();
            cv::cvtColor(*src, *three, cv::COLOR_BGRA2BGR);
            src = three;
        }
        auto dst = std::make_shared<cv::Mat>();
        // The Mats sit behind shared_ptrs, so the closure can write *dst without being mutable.
        // dst starts empty: the first call allocates it, and later calls reuse the buffer because
        // size and type stay the same.
        return [=, held = image] { cv::cvtColor(*src, *dst, code); };
    };
    Compare("colour conversion", type, Ours(oursSetup), {Cv("cv::cvtColor " + ColourCodeName(code), ref)});
}

void Grey() {
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<RGB888Image>(side, side);
        auto dst = std::make_shared<ByteImage>(side, side);
        return [=] { Convert(*src, *dst); };
    };
    auto ref = [](int side, int) -> Body {
        auto src = Pattern<RGB888Image>(side, side);
        auto dst = std::make_shared<ByteImage>(side, side);
        return [=, held = std::tuple(src, dst), s = MatOf(*src), d = MatOf(*dst)]() mutable {
            cv::cvtColor(s, d, cv::COLOR_BGRA2GRAY);
        };
    };
    Compare("Convert", "RGB888->Byte", Ours(ours), {Cv("cv::cvtColor BGRA2GRAY", ref)});
}

// The joint range of the three channels onto 20..219; the image keeps its range.
template <class Img>
void Stretch3() {
    auto ours = [](int side, int) -> Body {
        // The pattern adds a remainder of 0 to 199 to the low value 20, which gives 20 to 219, the
        // same range the stretch aims at. Since the work is in place, every repetition must find
        // the range it started with.
        auto image = Pattern<Img>(side, side, 20, 200);
        return [=] { ContrastStretch3Channels(*image, 20, 219); };
    };
    auto ref = [](int side, int) -> Body {
        auto image = Pattern<Img>(side, side, 20, 200);
        return [=, held = std::tuple(image), m = MatOf(*image)]() mutable {
            // Source and destination are the same Mat. NORM_MINMAX takes one minimum and one
            // maximum over the channels together, not one pair per channel.
            cv::normalize(m, m, 20, 219, cv::NORM_MINMAX);
        };
    };
    Compare("ContrastStretch3Channels", TypeName<Img>(), Ours(ours), {Cv("cv::normalize NORM_MINMAX", ref)});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    ForEach(Images<ByteImage, FloatImage, RGB888Image>{}, []<class Img>() {
        ZoomNearest<Img>();
        RoiInsert<Img>();
    });
    Channels<RGB888Image, ByteImage>();
    Channels<RGB161616Image, Int16Image>();
    // The _FULL codes spread hue over the whole byte, where the plain 8-bit codes stop below 180.
    // The last argument is the channel count handed to OpenCV: 4 passes the pixels as they are, 3
    // has the fourth channel dropped first.
    ColourConversion<RGB888Image, HSV888Image>("RGB888->HSV888", ConvertRGB888ToHSVImage, cv::COLOR_BGR2HSV_FULL, 4);
    ColourConversion<HSV888Image, RGB888Image>("HSV888->RGB888", ConvertHSV888ToRGB888Image, cv::COLOR_HSV2BGR_FULL, 3);
    ColourConversion<RGB888Image, YUV888Image>("RGB888->YUV888", ConvertRGB888ToYUVImage, cv::COLOR_BGR2YUV, 4);
    ColourConversion<YUV888Image, RGB888Image>("YUV888->RGB888", ConvertYUV888ToRGB888Image, cv::COLOR_YUV2BGR, 3);
    Grey();
    ForEach(Images<RGB888Image, RGB161616Image>{}, []<class Img>() { Stretch3<Img>(); });
    return Main(argc, argv);
}
