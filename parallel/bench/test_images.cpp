/*
 * Builds the synthetic pictures the benchmarks run on and resizes them by picking nearest pixels.
 * MakeRampImage fills a square with a repeating ramp in x plus one in y, and ScaleNearest derives
 * other sizes from such an image. Both are deterministic, so equal arguments give equal pixels.
 * The templates are defined here and instantiated at the end for a fixed set of pixel types.
 */
#include "parallel/bench/test_images.h"

#include <algorithm>

#include "core/base/numeric_cast.h"

namespace QZ_Korvcore_V3::bench {
namespace {

// One term of the ramp for every position of its period.
std::int32_t RampTerm(int period, double v, int position) {
    // A period of 1 would divide by 0 below, and a period of 0 would take a remainder by 0.
    if (period < 2) return 0;
    // With period 32 and v 120 a step is about 3.87: position 16 gives 61, and position 33 wraps
    // to 1 and gives 3.
    return TruncToInt32(v / (period - 1) * (position % period));
}

// Rounds to the nearest size but never below 1: 5 at 0.5 becomes 3, and 3 at 0.1 becomes 1.
std::int32_t ScaledSize(std::int32_t size, double f) {
    return std::max<std::int32_t>(1, TruncToInt32(size * f + 0.5));
}

}  // namespace

template <class T>
void MakeRampImage(NumImage<T>& image, int side, const Ramp& ramp) {
    image.Resize(HeightWidth(side, side));
    for (int y = 0; y < side; ++y) {
        const std::int32_t rowTerm = RampTerm(ramp.py, ramp.v, y);
        for (int x = 0; x < side; ++x)
            image.PixelAt(x, y) = static_cast<T>(RampTerm(ramp.px, ramp.v, x) + rowTerm);
    }
}

// dest must be another image than src, since it is resized before src is read, and src needs at
// least one row and column.
template <class T>
void ScaleNearest(const NumImage<T>& src, NumImage<T>& dest, double f) {
    const std::int32_t height = ScaledSize(src.GetHeight(), f);
    const std::int32_t width = ScaledSize(src.GetWidth(), f);
    dest.Resize(HeightWidth(height, width));
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t sy = std::min(src.GetHeight() - 1, TruncToInt32(y / f));
        for (std::int32_t x = 0; x < width; ++x)
            dest.PixelAt(x, y) = src.PixelAt(std::min(src.GetWidth() - 1, TruncToInt32(x / f)), sy);
    }
}

int PixelCount(const Image& image) { return static_cast<int>(image.NrPixels()); }

// Other source files can link only against the types listed here; a new pixel type needs its own
// line.
template void MakeRampImage(NumImage<unsigned char>&, int, const Ramp&);
template void MakeRampImage(NumImage<short>&, int, const Ramp&);

template void ScaleNearest(const NumImage<unsigned char>&, NumImage<unsigned char>&, double);
template void ScaleNearest(const NumImage<short>&, NumImage<short>&, double);
template void ScaleNearest(const NumImage<RGB888Pixel>&, NumImage<RGB888Pixel>&, double);
template void ScaleNearest(const NumImage<RGB161616Pixel>&, NumImage<RGB161616Pixel>&, double);
template void ScaleNearest(const NumImage<HSV888Pixel>&, NumImage<HSV888Pixel>&, double);
template void ScaleNearest(const NumImage<HSV161616Pixel>&, NumImage<HSV161616Pixel>&, double);
template void ScaleNearest(const NumImage<YUV888Pixel>&, NumImage<YUV888Pixel>&, double);
template void ScaleNearest(const NumImage<YUV161616Pixel>&, NumImage<YUV161616Pixel>&, double);

}  // namespace QZ_Korvcore_V3::bench
