/*
 * Builds saw-tooth test images by adding a column term and a row term for each pixel.
 */
#include "calibration/test_images.h"

#include "base/numeric_cast.h"

namespace QZ_Korvcore_V3::Bench {
namespace {

// One term of the ramp for every position of its period.
std::int32_t RampTerm(int period, double v, int position) {
    // A period of 1 would divide by zero below, and a period of 0 would also take a remainder by
    // zero.
    if (period < 2) return 0;
    // With period 32 and v 120, position 42 wraps to 10 and gives 38.
    return TruncToInt32(v / (period - 1) * (position % period));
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

int PixelCount(const Image& image) { return static_cast<int>(image.NrPixels()); }

// The template body is in this .cpp, so other files can link only these pixel types.
template void MakeRampImage(NumImage<unsigned char>&, int, const Ramp&);
template void MakeRampImage(NumImage<short>&, int, const Ramp&);

}  // namespace QZ_Korvcore_V3::Bench
