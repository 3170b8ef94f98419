// The capture camera's frames beside OpenCV: a YUYV or NV12 frame filled into an RGB888Image,
// each pixel converted as Convert converts YUV888 (what a typed RGB888 snapshot of such a camera
// does with each frame), against cv::cvtColor with COLOR_YUV2BGR_YUYV and COLOR_YUV2BGR_NV12; the
// BGR24 fill against a plain copy of the frame's bytes. Frames of 640 x 480 and 1920 x 1080 pixels, their rows padded
// by 64 bytes as a driver may pad them.
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_cv.h"
#include "cameras/capture/frame_fill.h"

namespace korv_bench {
namespace {

// Times the filling of an RGB888Image from a raw camera frame against OpenCV's colour conversion
// or a plain copy. A Frame supplies repeatable random bytes with padded rows, and a FrameSetup
// turns a frame size into the closure to be timed. CompareFrames registers one benchmark for each
// combination of size, thread count and side, and the setup runs only when that benchmark starts.
// The case functions must therefore be called before Main.
constexpr std::int64_t kPadding = 64;

struct FrameSize {
    int width, height;
};
const FrameSize kFrameSizes[] = {{640, 480}, {1920, 1080}};

// A frame of random bytes: `rows` rows of `rowBytes` bytes and the padding.
struct Frame {
    std::vector<std::uint8_t> bytes;
    // Bytes from one row to the next, padding included: a YUYV row of 640 pixels takes 2 x 640 +
    // 64 = 1344.
    std::int64_t stride;
    Frame(std::int64_t rowBytes, std::int64_t rows) : bytes(static_cast<std::size_t>((rowBytes + kPadding) * rows)),
                                                      stride(rowBytes + kPadding) {
        // The fixed seed gives equal bytes to frames of equal size, so the sides of a comparison
        // work on the same content.
        std::mt19937 random(7);
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    }
    // Points into bytes without owning them, so a view must not outlive its Frame.
    FrameBytes View(const FrameSize& size) const { return {bytes.data(), bytes.size(), stride, size.width, size.height}; }
};

using FrameSetup = std::function<Body(const FrameSize& size, int threads)>;

// Compare's rows for frame sizes: "operation|WxH|type|threads|side".
void CompareFrames(const std::string& operation, const std::string& type,
                   const std::vector<std::pair<Side, FrameSetup>>& sides) {
    for (const FrameSize& size : kFrameSizes) {
        for (const int n : OneAndAllCores()) {
            for (const auto& [side, setup] : sides) {
                const std::string name = operation + "|" + std::to_string(size.width) + "x" +
                                         std::to_string(size.height) + "|" + type + "|" + std::to_string(n) + "|" +
                                         side.name;
                // Side and setup are captured as copies, because the benchmark runs after this
                // function has returned and its arguments are gone.
                benchmark::RegisterBenchmark(name.c_str(),
                                             [side = side, setup = setup, size, n](benchmark::State& state) {
                                                 // Empty for a side that needs no global thread
                                                 // setting, such as the memory copy, which takes its
                                                 // thread count through the setup.
                                                 if (side.setThreads) side.setThreads(n);
                                                 const Body body = setup(size, n);
                                                 SettleThreads();
                                                 // One untimed run first, so that allocating the
                                                 // result does not count in the loop.
                                                 body();
                                                 for (auto _ : state) {
                                                     body();
                                                     // Makes the compiler treat the written memory as
                                                     // read, so the work of an iteration cannot be
                                                     // dropped.
                                                     benchmark::ClobberMemory();
                                                 }
                                             })
                    ->UseRealTime()
                    ->MeasureProcessCPUTime()
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
}

// The fill function is a template argument, so its call is fixed at compile time. The first
// parameter is the bytes per pixel within a row, the second the rows stored per image row.
template <bool (*Fill)(const FrameBytes&, RGB888Image&)>
FrameSetup FillRGB(std::int64_t bytesPerPixelRow, double rowsPerPixelRow) {
    return [=](const FrameSize& size, int) -> Body {
        auto frame = std::make_shared<Frame>(bytesPerPixelRow * size.width,
                                             static_cast<std::int64_t>(size.height * rowsPerPixelRow));
        auto rgb = std::make_shared<RGB888Image>();
        return [=] { Fill(frame->View(size), *rgb); };
    };
}

FrameSetup CvColor(int code, int type, std::int64_t bytesPerPixelRow, double rowsPerPixelRow) {
    return [=](const FrameSize& size, int) -> Body {
        // For NV12 the factor 1.5 adds the half-height colour plane below the brightness plane:
        // 480 image rows become 720 stored rows.
        const auto rows = static_cast<std::int64_t>(size.height * rowsPerPixelRow);
        auto frame = std::make_shared<Frame>(bytesPerPixelRow * size.width, rows);
        auto src = std::make_shared<cv::Mat>(static_cast<int>(rows), size.width, type, frame->bytes.data(),
                                             static_cast<std::size_t>(frame->stride));
        auto bgr = std::make_shared<cv::Mat>();
        return [=] { cv::cvtColor(*src, *bgr, code); };
    };
}

// The last member stays null, since the setup is passed beside the side in CompareFrames.
const Side kCv{"cv::cvtColor", CvThreads, nullptr};

// YUYV stores two bytes per pixel, hence the factor 2 for both sides and the two-channel type for
// OpenCV.
void YUYVToRGB888() {
    CompareFrames("YUYV frame to RGB888", "RGB888",
                  {{Ours(nullptr), FillRGB<FillYUY2Frame>(2, 1)},
                   {kCv, CvColor(cv::COLOR_YUV2BGR_YUYV, CV_8UC2, 2, 1)}});
}

void NV12ToRGB888() {
    CompareFrames("NV12 frame to RGB888", "RGB888",
                  {{Ours(nullptr), FillRGB<FillNV12Frame>(1, 1.5)},
                   {kCv, CvColor(cv::COLOR_YUV2BGR_NV12, CV_8UC1, 1, 1.5)}});
}

void RGB24Fill() {
    auto ours = [](const FrameSize& size, int) -> Body {
        auto frame = std::make_shared<Frame>(3 * size.width, size.height);
        auto rgb = std::make_shared<RGB888Image>();
        return [=] { FillRGB24Frame(frame->View(size), *rgb); };
    };
    auto copy = [](const FrameSize& size, int threads) -> Body {
        auto frame = std::make_shared<Frame>(3 * size.width, size.height);
        // As large as the whole frame, so the copy moves the padding too: (3 x 640 + 64) x 480 =
        // 952320 bytes for the small size.
        auto target = std::make_shared<std::vector<std::uint8_t>>(frame->bytes.size());
        return [=] { Memcpy(target->data(), frame->bytes.data(), static_cast<std::int64_t>(target->size()), threads); };
    };
    CompareFrames("BGR24 frame fill", "RGB888", {{Ours(nullptr), ours}, {{"memcpy of the frame", nullptr, nullptr}, copy}});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    YUYVToRGB888();
    NV12ToRGB888();
    RGB24Fill();
    return Main(argc, argv);
}
