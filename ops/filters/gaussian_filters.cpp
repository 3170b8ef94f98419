#include "ops/filters/gaussian_filters.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/image_operators.h"
#include "core/mask.h"
#include "ops/filters/convolution.h"
#include "ops/ordinal/ord_image_conversion.h"

namespace QZ_Korvcore_V3 {

int GaussianMaskSide(double sigma, int size) {
    int m = size >= 1 ? size : TruncToInt32(((sigma * 3.0) - 1.0) * 2.0 + 1.5);
    if (m % 2 == 0) ++m;  // an even size becomes odd; INT_MAX is odd already
    return m < 3 ? 3 : m;
}

namespace {
// The checks both single-pass operations share. False when the image is left as it is.
bool SigmaWanted(const Image& image, const char* name, double sigma) {
    if (!image.IsInitialised()) {
        RaiseOrDefer(name, "image is not initialised");
        return false;
    }
    if (sigma < 0 || sigma > 1000) {
        RaiseOrDefer(name, "insane value for sigma");
        return false;
    }
    return !(sigma < std::numeric_limits<double>::epsilon());
}

bool MaskFits(const char* name, std::int64_t cells) {
    if (cells <= MaxMaskCells) return true;
    RaiseOrDefer(name, "mask of " + std::to_string(cells) + " cells is too large (at most " +
                           std::to_string(MaxMaskCells) + " cells)");
    return false;
}
}  // namespace

template <class T>
void GaussianFilter(OrdImage<T>& image, double sigma, int size) {
    static constexpr const char* kName = "GaussianFilter";
    if (!SigmaWanted(image, kName, sigma)) return;
    const int n = GaussianMaskSide(sigma, size), h = n / 2;
    if (!MaskFits(kName, n)) return;
    const double d = (sigma + sigma) * sigma;

    // Only the middle row (then column) of the n x n mask is non-zero, and the convolution keeps
    // only non-zero cells: a one-row (one-column) mask with the same origin gives the same
    // results without the n x n array.
    Mask<double> row(1, n), column(n, 1);
    row.orgX = h, row.orgY = 0;
    column.orgX = 0, column.orgY = h;
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const std::int64_t dk = static_cast<std::int64_t>(k) - h;
        const double w = std::exp(-(static_cast<double>(dk * dk) / d));
        row.values[static_cast<std::size_t>(k)] = w;
        column.values[static_cast<std::size_t>(k)] = w;
        sum += w;
    }

    DoubleImage a, b;
    OrdImageTConversion(image, a);
    Convolution(a, b, sum, EdgeExtend, row);
    Convolution(b, a, sum, EdgeExtend, column);
    OrdImageTConversion(a, image);
}

template <class T>
void DoGFilter(OrdImage<T>& image, double sigmaLow, double sigmaHigh, int size) {
    if (!image.IsInitialised()) return RaiseOrDefer("DoGFilter", "image is not initialised");
    OrdImage<T> low(image), high(image);
    GaussianFilter(low, sigmaLow, size);
    GaussianFilter(high, sigmaHigh, size);
    low -= high;
    static_cast<NumImage<T>&>(image) = low;  // the image keeps its own connectivity
}

template <class T>
void LoGFilter(OrdImage<T>& image, double sigma, int size) {
    static constexpr const char* kName = "LoGFilter";
    if (!SigmaWanted(image, kName, sigma)) return;
    const int n = GaussianMaskSide(sigma, size), h = n / 2;
    if (!MaskFits(kName, std::int64_t{n} * n)) return;
    const double s2 = sigma * sigma, t = s2 + s2, q = s2 * s2;

    Mask<double> mask(n, n);
    double sum = 0.0;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (x == h && y == h) continue;
            const std::int64_t dx = x - h, dy = y - h;
            const double r2 = static_cast<double>(dx * dx + dy * dy);
            const double v = -(std::exp(-(r2 / t)) * ((r2 - t) / q));
            mask.values[static_cast<std::size_t>(y) * n + x] = v;
            sum += v;
        }
    }
    mask.values[static_cast<std::size_t>(h) * n + h] = -sum;

    DoubleImage a, b;
    OrdImageTConversion(image, a);
    Convolution(a, b, 1.0, EdgeExtend, mask);
    OrdImageTConversion(b, image);
}

#define KORV_INSTANTIATE(T)                                                \
    template void GaussianFilter(OrdImage<T>&, double, int);             \
    template void DoGFilter(OrdImage<T>&, double, double, int);          \
    template void LoGFilter(OrdImage<T>&, double, int);
KORV_INSTANTIATE(char)
KORV_INSTANTIATE(unsigned char)
KORV_INSTANTIATE(short)
KORV_INSTANTIATE(int)
KORV_INSTANTIATE(float)
KORV_INSTANTIATE(double)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
