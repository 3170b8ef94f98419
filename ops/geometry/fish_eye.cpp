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

    // The radial gain of every pixel of destination row i, already scaled, and whether the lens
    // reaches it (the inverse mode leaves pixels at a quarter turn or beyond to the border value).
    // It depends only on dx^2 + dy^2: the mirror row height - 1 - i shares it, and the left half
    // of the row serves the right half. The radii and quotients run in vector lanes, only the
    // trigonometry value by value (`theta` is scratch of the row's size).
    void RowGains(std::int64_t i, std::int64_t width, double* __restrict gains, unsigned char* __restrict valid,
                  double* __restrict theta) const {
        const std::int64_t half = (width + 1) / 2;
        const double dy = (static_cast<double>(i) - cy) * f, cx0 = cx, f0 = f, k0 = k;
#pragma omp simd
        for (std::int64_t j = 0; j < half; ++j) {
            const double dx = (static_cast<double>(j) - cx0) * f0;
            theta[j] = k0 * std::sqrt(dx * dx + dy * dy);
        }
        if (!inverse) {
            for (std::int64_t j = 0; j < half; ++j) gains[j] = std::atan(theta[j]);
#pragma omp simd
            for (std::int64_t j = 0; j < half; ++j) {
                gains[j] = theta[j] < 1e-8 ? 1.0 : gains[j] / theta[j];
                valid[j] = 1;
            }
        } else {
            const double quarter = kQuarterTurn;
            for (std::int64_t j = 0; j < half; ++j) {
                const double t = theta[j];
                const bool small = t < 1e-8;
                valid[j] = small || t < quarter ? 1 : 0;
                gains[j] = !small && t < quarter ? std::sin(t) / (std::cos(t) * t) : 1.0;
            }
        }
        for (std::int64_t j = half; j < width; ++j) {
            gains[j] = gains[width - 1 - j];
            valid[j] = valid[width - 1 - j];
        }
    }

    // The source column position of every pixel of a row with these gains.
    void Columns(std::int64_t width, const double* gains, double* xs) const {
        const double sx0 = sx, cx0 = cx, f0 = f;
#pragma omp simd
        for (std::int64_t j = 0; j < width; ++j) xs[j] = sx0 + gains[j] * ((static_cast<double>(j) - cx0) * f0);
    }

    double RowOffset(std::int64_t row) const { return (static_cast<double>(row) - cy) * f; }
    double SourceRowCentre() const { return sy; }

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
// (NaN and huge values included). Selects rather than branches, so that it runs in vector
// lanes; only a position in range is converted.
[[gnu::always_inline]] inline std::int32_t NearestIndex(double v, std::int32_t last) {
    const double p = v + 0.5;
    const bool inside = (p > -1.0) & (p < last);
    const double kept = inside ? p : 0.0;
    return inside ? static_cast<std::int32_t>(kept) : -1;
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

// The nearest source column of each destination column, -1 where the lens does not reach it or
// it lies outside the source. Plain parameters, so that the loops run in vector lanes.
void NearestColumns(const double* __restrict xs, const unsigned char* __restrict valid, std::int32_t lastColumn,
                    std::int32_t* __restrict cols, std::int64_t w) {
#pragma omp simd
    for (std::int64_t j = 0; j < w; ++j) {
        const std::int32_t c = NearestIndex(xs[j], lastColumn);
        cols[j] = valid[j] != 0 ? c : -1;
    }
}

// One destination row at offset dy from the centre: the source offsets in vector lanes (-1: the
// border value), then the reads one by one.
template <class T>
void NearestRow(const T* __restrict from, std::int64_t sw, std::int32_t lastRow, double sy, double dy,
                const double* __restrict gains, const std::int32_t* __restrict cols, std::int64_t* __restrict offsets,
                T fill, T* __restrict out, std::int64_t w) {
#pragma omp simd
    for (std::int64_t j = 0; j < w; ++j) {
        const std::int32_t r = NearestIndex(sy + gains[j] * dy, lastRow), c = cols[j];
        offsets[j] = (c < 0) | (r < 0) ? -1 : r * sw + c;
    }
    for (std::int64_t j = 0; j < w; ++j) out[j] = offsets[j] < 0 ? fill : from[offsets[j]];
}

// Per destination column of the bilinear form: inside when the lens reaches it and
// 0 <= x < width (so its floor fits an int), then its source column and weight.
void BilinearColumns(const double* __restrict xs, std::int32_t srcWidth, unsigned char* __restrict inside,
                     std::int32_t* __restrict cols, double* __restrict us, std::int64_t w) {
    const double width = srcWidth;
#pragma omp simd
    for (std::int64_t j = 0; j < w; ++j) {
        const double x = xs[j];
        const bool in = (inside[j] != 0) & (x >= 0) & (x < width);
        const double kept = in ? x : 0.0;
        const double fx = std::floor(kept);
        inside[j] = in ? 1 : 0;
        cols[j] = static_cast<std::int32_t>(fx);
        us[j] = kept - fx;
    }
}

// The scratch rows of one parallel piece: per destination column the gain, whether the lens
// reaches it, its source column position, and what a form derives from that.
struct RowPairScratch {
    std::vector<double> gains, theta, xs, us, vs;
    std::vector<unsigned char> valid, interior;
    std::vector<std::int32_t> columns;
    std::vector<std::int64_t> offsets;
    explicit RowPairScratch(std::int64_t w)
        : gains(static_cast<std::size_t>(w)), theta(gains.size()), xs(gains.size()), us(gains.size()),
          vs(gains.size()), valid(gains.size()), interior(gains.size()), columns(gains.size()),
          offsets(gains.size()) {}
};

// One destination row of the bilinear form at offset dy from the centre: the rows, weights and
// offsets in vector lanes (-1: the border value; interior: a pixel with a right and a lower
// neighbour), then the interpolation pixel by pixel.
template <class T>
void BilinearRow(const T* __restrict from, std::int32_t srcWidth, std::int32_t srcHeight, double sy, double dy,
                 RowPairScratch& scratch, T fill, T* __restrict out, std::int64_t w) {
    const double* __restrict gains = scratch.gains.data();
    const unsigned char* __restrict inside = scratch.valid.data();
    const std::int32_t* __restrict cols = scratch.columns.data();
    const double* __restrict us = scratch.us.data();
    double* __restrict vs = scratch.vs.data();
    unsigned char* __restrict interior = scratch.interior.data();
    std::int64_t* __restrict offsets = scratch.offsets.data();
    const std::int64_t sw = srcWidth;
    const std::int32_t lastColumn = srcWidth - 1, lastRow = srcHeight - 1;
    const double height = srcHeight;
#pragma omp simd
    for (std::int64_t j = 0; j < w; ++j) {
        const double y = sy + gains[j] * dy;
        const bool in = (inside[j] != 0) & (y >= 0) & (y < height);
        const double kept = in ? y : 0.0;
        const double fy = std::floor(kept);
        const auto r = static_cast<std::int32_t>(fy), c = cols[j];
        vs[j] = kept - fy;
        offsets[j] = in ? r * sw + c : -1;
        interior[j] = (c < lastColumn) & (r < lastRow) ? 1 : 0;
    }
    for (std::int64_t j = 0; j < w; ++j) {
        const std::int64_t o = offsets[j];
        if (o < 0) out[j] = fill;
        else out[j] = interior[j] != 0 ? Bilinear(from + o, sw, us[j], vs[j]) : from[o];
    }
}

// Runs perPair(row, mirror, scratch) for the row pairs (row, height - 1 - row) of the top half,
// in parallel pieces: the gains (trigonometry per pixel, the dominant cost) and the source
// columns of a row serve its mirror row too. `mirror` equals `row` for an odd height's middle row.
template <class PerPair>
void ForRowPairs(bool parallel, const LensMap& lens, std::int32_t height, std::int32_t width, PerPair&& perPair) {
    ParallelRanges(parallel, (height + 1) / 2, [&](std::int64_t begin, std::int64_t end) {
        RowPairScratch scratch(width);
        for (std::int64_t i = begin; i < end; ++i) {
            lens.RowGains(i, width, scratch.gains.data(), scratch.valid.data(), scratch.theta.data());
            lens.Columns(width, scratch.gains.data(), scratch.xs.data());
            perPair(i, height - 1 - i, scratch);
        }
    });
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
    // The nearest form stays on the calling thread: only the bilinear form takes the multi-core
    // decision.
    ForRowPairs(false, lens, height, width, [&](std::int64_t row, std::int64_t mirror, RowPairScratch& scratch) {
        const std::int64_t w = width, sw = srcWidth;
        const std::int32_t lastColumn = srcWidth - 1, lastRow = srcHeight - 1;
        const double sy = lens.SourceRowCentre();
        const T fill = border;
        const double* gains = scratch.gains.data();
        const unsigned char* valid = scratch.valid.data();
        const double* xs = scratch.xs.data();
        std::int32_t* cols = scratch.columns.data();
        NearestColumns(xs, valid, lastColumn, cols, w);
        auto mapRow = [&](std::int64_t y) {
            NearestRow(from, sw, lastRow, sy, lens.RowOffset(y), gains, cols, scratch.offsets.data(), fill, to + y * w, w);
        };
        mapRow(row);
        if (mirror != row) mapRow(mirror);
    });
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
    ForRowPairs(UseParallel(OpCode::FishEye, dest.NrPixels()), lens, height, width,
                [&](std::int64_t row, std::int64_t mirror, RowPairScratch& scratch) {
        const std::int64_t w = width;
        BilinearColumns(scratch.xs.data(), srcWidth, scratch.valid.data(), scratch.columns.data(), scratch.us.data(), w);
        auto mapRow = [&](std::int64_t y) {
            BilinearRow(from, srcWidth, srcHeight, lens.SourceRowCentre(), lens.RowOffset(y), scratch, border,
                        to + y * w, w);
        };
        mapRow(row);
        if (mirror != row) mapRow(mirror);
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
