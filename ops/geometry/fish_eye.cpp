#include "ops/geometry/fish_eye.h"

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/base/parallel_loop.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kName = "FishEye";

// The lens mapping from a destination pixel to a source position, constants fixed once per call.
class LensMap {
public:
    LensMap(std::int32_t height, std::int32_t width, const Image& src, double omega, double scale)
        : cy((height - 1) * 0.5), cx((width - 1) * 0.5), sy((src.GetHeight() - 1) * 0.5),
          sx((src.GetWidth() - 1) * 0.5), inverse(omega <= 0), k(inverse ? -omega * scale : omega),
          f(inverse ? 1 / scale : scale) {}

    // The radial gain of a pixel offset (dx, dy) from the destination's centre, already scaled;
    // false where the inverse mode leaves the pixel to the border value. It depends only on
    // dx^2 + dy^2, so the four pixels mirrored about the centre share it.
    bool Gain(double dx, double dy, double& g) const {
        const double theta = k * std::sqrt(dx * dx + dy * dy);
        g = 1;
        if (theta < 1e-8) return true;
        if (!inverse) {
            g = std::atan(theta) / theta;
            return true;
        }
        if (!(theta < kQuarterTurn)) return false;
        g = std::sin(theta) / (std::cos(theta) * theta);
        return true;
    }

    // Runs sample(row, column, x, y, valid) for every pixel of destination row i and of its mirror
    // row, with the source position (x column, y row); the gains of the left half of the row serve
    // the right half too. `gains` is scratch space of at least (width + 1) / 2 elements.
    template <class Sample>
    void MapRowPair(std::int64_t i, std::int64_t height, std::int64_t width, double* gains, unsigned char* valid,
                    Sample&& sample) const {
        const std::int64_t half = (width + 1) / 2;
        const double dyTop = (static_cast<double>(i) - cy) * f;
        for (std::int64_t j = 0; j < half; ++j)
            valid[j] = Gain((static_cast<double>(j) - cx) * f, dyTop, gains[j]) ? 1 : 0;
        auto mapRow = [&](std::int64_t row) {
            const double dy = (static_cast<double>(row) - cy) * f;
            for (std::int64_t j = 0; j < width; ++j) {
                const std::int64_t m = j < half ? j : width - 1 - j;
                const double dx = (static_cast<double>(j) - cx) * f;
                sample(row, j, sx + gains[m] * dx, sy + gains[m] * dy, valid[m] != 0);
            }
        };
        mapRow(i);
        if (height - 1 - i != i) mapRow(height - 1 - i);
    }

private:
    inline static const double kQuarterTurn = 2 * std::atan(1.0);
    double cy, cx, sy, sx;
    bool inverse;
    double k, f;
};

// The checks of both forms, then dest sized; false when nothing is to be written.
template <class T>
bool Prepare(const NumImage<T>& src, NumImage<T>& dest, std::int32_t height, std::int32_t width) {
    if (!src.IsInitialised()) {
        RaiseOrDefer(kName, "src is not initialised");
        return false;
    }
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr()) {
        RaiseOrDefer(kName, "src and dest are the same image");
        return false;
    }
    if (height >= 1 && width >= 1 && !ImageSizeAllowed(height, width, sizeof(T))) {
        RaiseOrDefer(kName, ImageTooLargeMessage(height, width));
        return false;
    }
    dest.ResizeUninitialised(HeightWidth(height, width));
    return dest.IsInitialised();
}

// The nearest-pixel index of a position: trunc(v + 0.5) when it lies in 0 .. last - 1, else -1
// (NaN and huge values included).
std::int32_t NearestIndex(double v, std::int32_t last) {
    const double p = v + 0.5;
    return p > -1.0 && p < last ? static_cast<std::int32_t>(p) : -1;
}

// The differences of the bilinear weights in the pixel's own arithmetic: int (wrapping) for the
// integer types, the pixel's precision for the reals.
template <class T>
auto Diff(T a, T b) {
    if constexpr (std::is_integral_v<T>)
        return static_cast<int>(static_cast<std::uint32_t>(static_cast<int>(a)) -
                                static_cast<std::uint32_t>(static_cast<int>(b)));
    else
        return static_cast<T>(a - b);
}
template <class T>
auto Sum(T a, T b) {
    if constexpr (std::is_integral_v<T>)
        return static_cast<int>(static_cast<std::uint32_t>(static_cast<int>(a)) +
                                static_cast<std::uint32_t>(static_cast<int>(b)));
    else
        return static_cast<T>(a + b);
}

template <class T>
T Bilinear(const T* p, std::int64_t stride, double u, double v) {
    const T p00 = p[0], p01 = p[1], p10 = p[stride], p11 = p[stride + 1];
    const auto d01 = Diff(p01, p00), d10 = Diff(p10, p00);
    const auto d11 = Diff(Diff(Sum(p11, p00), static_cast<decltype(Sum(p11, p00))>(p01)),
                          static_cast<decltype(Sum(p11, p00))>(p10));
    const double value = static_cast<double>(p00) + static_cast<double>(d01) * u + static_cast<double>(d10) * v +
                         static_cast<double>(d11) * u * v;
    if constexpr (std::is_integral_v<T>) return CastToInt<T>(value);
    else return static_cast<T>(value);
}
}  // namespace

template <class T>
void FishEye(const NumImage<T>& src, NumImage<T>& dest, std::int32_t height, std::int32_t width, double omega,
             double scale, const T& border) {
    if (!Prepare(src, dest, height, width)) return;
    const LensMap lens(height, width, src, omega, scale);
    const std::int32_t srcWidth = src.GetWidth(), srcHeight = src.GetHeight();
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    std::vector<double> gains(static_cast<std::size_t>(width + 1) / 2);
    std::vector<unsigned char> valid(gains.size());
    auto sample = [&](std::int64_t row, std::int64_t col, double x, double y, bool inside) {
        const std::int32_t c = inside ? NearestIndex(x, srcWidth - 1) : -1;
        const std::int32_t r = inside ? NearestIndex(y, srcHeight - 1) : -1;
        to[row * width + col] = c < 0 || r < 0 ? border : from[static_cast<std::int64_t>(r) * srcWidth + c];
    };
    for (std::int64_t i = 0; i < (height + 1) / 2; ++i)
        lens.MapRowPair(i, height, width, gains.data(), valid.data(), sample);
}

template <class T>
void FishEye(const NumImage<T>& src, NumImage<T>& dest, std::int32_t height, std::int32_t width, double omega,
             double scale, T border, PixelInterpolation interpolation) {
    if (interpolation == PixelInterpolation::NearestPixelInterpolation)
        return FishEye(src, dest, height, width, omega, scale, border);
    if (!Prepare(src, dest, height, width)) return;
    const LensMap lens(height, width, src, omega, scale);
    const std::int32_t srcWidth = src.GetWidth(), srcHeight = src.GetHeight();
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    auto sample = [&](std::int64_t row, std::int64_t col, double x, double y, bool inside) {
        T& out = to[row * width + col];
        // Inside when 0 <= x < width and 0 <= y < height, so the floors below fit an int.
        if (!inside || !(x >= 0 && x < srcWidth && y >= 0 && y < srcHeight)) {
            out = border;
            return;
        }
        const double fx = std::floor(x), fy = std::floor(y);
        const auto c = static_cast<std::int32_t>(fx), r = static_cast<std::int32_t>(fy);
        const T* p = from + static_cast<std::int64_t>(r) * srcWidth + c;
        out = c < srcWidth - 1 && r < srcHeight - 1 ? Bilinear(p, srcWidth, x - fx, y - fy) : *p;
    };
    // Each piece writes its rows of the top half and their mirror rows below.
    ParallelRanges(UseParallel(OpCode::FishEye, dest.NrPixels()), (height + 1) / 2,
                   [&](std::int64_t begin, std::int64_t end) {
        std::vector<double> gains(static_cast<std::size_t>(width + 1) / 2);
        std::vector<unsigned char> valid(gains.size());
        for (std::int64_t i = begin; i < end; ++i)
            lens.MapRowPair(i, height, width, gains.data(), valid.data(), sample);
    });
}

#define KORV_INSTANTIATE(T)                                                                               \
    template void FishEye(const NumImage<T>&, NumImage<T>&, std::int32_t, std::int32_t, double, double, \
                          const T&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

#define KORV_INSTANTIATE_ORD(T)                                                                           \
    template void FishEye(const NumImage<T>&, NumImage<T>&, std::int32_t, std::int32_t, double, double, T, \
                          PixelInterpolation);
KORV_INSTANTIATE_ORD(char)
KORV_INSTANTIATE_ORD(unsigned char)
KORV_INSTANTIATE_ORD(short)
KORV_INSTANTIATE_ORD(int)
KORV_INSTANTIATE_ORD(float)
KORV_INSTANTIATE_ORD(double)
#undef KORV_INSTANTIATE_ORD

}  // namespace QZ_Korvcore_V3
