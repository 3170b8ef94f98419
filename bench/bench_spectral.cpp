// Spectral operations beside OpenCV: the normalised difference index of two float bands, hue
// normalisation of an HSV image, and the ENVI reader against a plain read of the same bytes.
#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>

#include <opencv2/imgproc.hpp>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "bench/bench_cv.h"
#include "ops/spectral/envi_reader.h"
#include "ops/spectral/hue_normalisation.h"
#include "ops/spectral/vegetation_indices.h"

namespace korv_bench {
namespace {

// Compares three spectral operations with OpenCV calls or a plain file read and hands each pair to
// Compare. The setup lambdas make the images, or write the ENVI files, before they return the body
// to be repeated. The image comparisons grow with the side they are given, while the ENVI ones
// ignore it and take their size from a shape. Main runs last, after main has gone through the
// shapes.
void NormalisedDifference() {
    auto ours = [](int side, int) -> Body {
        auto nir = Pattern<FloatImage>(side, side), red = Pattern<FloatImage>(side, side);
        auto dst = std::make_shared<FloatImage>(side, side);
        return [=] { NDVI(*nir, *red, *dst, -1.0f); };
    };
    auto ref = [](int side, int) -> Body {
        auto nir = Pattern<FloatImage>(side, side), red = Pattern<FloatImage>(side, side);
        auto dst = std::make_shared<FloatImage>(side, side);
        // diff and sum start empty, are allocated by the first run and then reused, since the size
        // stays the same; mutable lets the body keep them.
        return [=, held = std::tuple(nir, red, dst), n = MatOf(*nir), r = MatOf(*red), d = MatOf(*dst),
                diff = cv::Mat(), sum = cv::Mat()]() mutable {
            // Bands of 6 and 2 give a difference of 4, a sum of 8 and an index of 0.5.
            cv::subtract(n, r, diff);
            cv::add(n, r, sum);
            cv::divide(diff, sum, d);
        };
    };
    Compare("NDVI (a-b)/(a+b)", "FloatImage", Ours(ours), {Cv("cv::subtract+add+divide", ref)});
}

// The reference is a related cost and not the same calculation: it turns a random image of its own
// to HSV and back.
void HueNormalisation() {
    auto ours = [](int side, int) -> Body {
        auto src = Pattern<HSV888Image>(side, side);
        auto dst = std::make_shared<FloatImage>(side, side);
        return [=] { NormaliseHue<HSV888Pixel, float>(*src, 40, 10, 10, *dst, -1.0f); };
    };
    auto ref = [](int side, int) -> Body {
        cv::Mat bgr(side, side, CV_8UC3), hsv;
        // cv::randu leaves out its upper bound, so the channels hold 0 to 254.
        cv::randu(bgr, 0, 255);
        return [=]() mutable {
            // Each run writes its result back into bgr, the input of the next. Both conversions
            // must be the _FULL kind, since they scale hue alike.
            cv::cvtColor(bgr, hsv, cv::COLOR_BGR2HSV_FULL);
            cv::cvtColor(hsv, bgr, cv::COLOR_HSV2BGR_FULL);
        };
    };
    Compare("NormaliseHue", "HSV888->Float", Ours(ours), {Cv("cv::cvtColor to HSV and back", ref)});
}

// 64 MiB of 16-bit data: 2048 samples x 1024 lines x 16 bands, one band of 8192 x 4096, or three
// bands of 4096 x 2730 (a little less).
struct EnviShape {
    const char* name;
    int samples, lines, bands;
};
// The first two shapes hold 33,554,432 samples of two bytes, 67,108,864 bytes; the third holds
// 67,092,480. File names differ only by the band count, so two shapes with equal bands would
// overwrite each other's files.
constexpr EnviShape kEnviShapes[] = {{"ReadENVI 64 MiB", 2048, 1024, 16},
                                     {"ReadENVI 64 MiB one band", 8192, 4096, 1},
                                     {"ReadENVI 64 MiB three bands", 4096, 2730, 3}};
// Each shape has its own pair of files.
std::string EnviStem(const EnviShape& shape) { return "/tmp/korv_bench_spectral_envi_" + std::to_string(shape.bands) + "."; }

void WriteEnviPair(const EnviShape& shape) {
    const std::string stem = EnviStem(shape);
    // The stream is a temporary, closed at the end of the statement, so the header is complete on
    // disk before a reader opens it. Its sizes must agree with the raw data written below.
    std::ofstream(stem + "hdr") << "ENVI\nsamples = " << shape.samples << "\nlines = " << shape.lines
                                 << "\nbands = " << shape.bands << "\ndata type = 12\ninterleave = bil\n";
    // Widening the first factor makes the whole product std::size_t, so a larger shape would not
    // overflow int.
    std::vector<short> data(static_cast<std::size_t>(shape.samples) * shape.lines * shape.bands);
    // The cast wraps: sample 1057 is 32767, and sample 1058, 32798, becomes -32738.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<short>(i * 31);
    std::ofstream(stem + "raw", std::ios::binary)
        .write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size() * 2));
}

void EnviRead(const EnviShape& shape) {
    // Each side writes the pair itself, so either can run without the other.
    auto ours = [shape](int, int) -> Body {
        WriteEnviPair(shape);
        return [name = EnviStem(shape) + "hdr"] { auto image = ReadENVI(name); };
    };
    auto ref = [shape](int, int) -> Body {
        WriteEnviPair(shape);
        // The buffer is made once and shared with the body, so the repeated read does not pay for
        // allocation.
        auto buffer = std::make_shared<std::vector<char>>(static_cast<std::size_t>(shape.samples) * shape.lines * shape.bands * 2);
        return [=, name = EnviStem(shape) + "raw"] {
            std::FILE* f = std::fopen(name.c_str(), "rb");
            if (f == nullptr) return;
            const std::size_t got = std::fread(buffer->data(), 1, buffer->size(), f);
            std::fclose(f);
            benchmark::DoNotOptimize(got);
        };
    };
    // A single size of 1 is enough, because both lambdas ignore their arguments.
    Compare(shape.name, "Int16Image", Ours(ours), {Cv("fread of the raw file", ref)}, {1});
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    NormalisedDifference();
    HueNormalisation();
    for (const EnviShape& shape : kEnviShapes) EnviRead(shape);
    return Main(argc, argv);
}
