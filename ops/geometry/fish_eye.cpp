#include "ops/geometry/fish_eye.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/geometry/fish_eye.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "ops/geometry/lane_select.h"
#include "ops/geometry/lens_arctan.h"
#include "ops/geometry/offset_gather-inl.h"
#include "ops/geometry/pair_gather-inl.h"
#include "ops/geometry/whole_distance.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

namespace {

// Whether position v could fall on the other side of a step of either form (a whole number for
// the bilinear form, a half for the nearest) when it is off by up to margin (below a quarter):
// the steps lie in -1.5 .. hi - 1 (hi: the source's size plus 1), where twice v is compared with
// the nearest whole number. NaN counts as near.
[[gnu::always_inline]] inline bool NearStep(double v, double hi, double margin) {
    const bool window = (v >= -2.0 - margin) & (v <= hi + margin);
    const double twice = KeepIf(window, 2 * v);  // 0 outside: not counted there
    return (v != v) | (window & !(DistanceToWhole(twice) > 2 * margin));
}

// theta[j] = k * sqrt(dx^2 + dy^2) with dx = (j - cx) * f, for j below n, in one pass of vector
// lanes (the library sqrt per element, which may set errno, keeps a loop scalar); the instruction
// rounds correctly, as the library does.
inline void RadiiRun(double dy, double cx, double f, double k, std::int64_t n, double* __restrict theta) {
    const double dy2 = dy * dy;
    std::int64_t j = 0;
    const hn::ScalableTag<double> d;
    const std::int64_t lanes = static_cast<std::int64_t>(hn::Lanes(d));
    const auto step = hn::Set(d, static_cast<double>(lanes)), vcx = hn::Set(d, cx), vf = hn::Set(d, f),
               vk = hn::Set(d, k), vdy2 = hn::Set(d, dy2);
    auto column = hn::Iota(d, 0.0);
    for (; j + lanes <= n; j += lanes, column = hn::Add(column, step)) {
        const auto dx = hn::Mul(hn::Sub(column, vcx), vf);
        hn::StoreU(hn::Mul(hn::Sqrt(hn::Add(hn::Mul(dx, dx), vdy2)), vk), d, theta + j);
    }
    for (; j < n; ++j) {
        const double dx = (static_cast<double>(j) - cx) * f;
        theta[j] = std::sqrt(dx * dx + dy2) * k;
    }
}

// v[j] = v[width - 1 - j] for the right part j >= half = (width + 1) / 2, a vector at a time
// turned round (the compiler leaves a reversed copy scalar).
template <class E>
void MirrorRight(E* v, std::int64_t half, std::int64_t width) {
    const hn::ScalableTag<E> d;
    const std::int64_t lanes = static_cast<std::int64_t>(hn::Lanes(d));
    std::int64_t j = half;
    for (; j + lanes <= width; j += lanes) {
        // Destination j .. j + lanes - 1 takes source width - lanes - j .. width - 1 - j reversed;
        // the two never overlap, as the source lies in the left part.
        hn::StoreU(hn::Reverse(d, hn::LoadU(d, v + (width - lanes - j))), d, v + j);
    }
    for (; j < width; ++j) v[j] = v[width - 1 - j];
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

// The offset of source pixel (row, col) in rows of sw pixels, -1 where either index is -1. On the
// bits, not a select: GCC 12 leaves a loop scalar that combines several integer comparisons.
[[gnu::always_inline]] inline std::int32_t PixelOffset(std::int32_t row, std::int32_t col, std::int32_t sw) {
    return (row * sw + col) | ((row | col) >> 31);
}

// The lens mapping from a destination pixel to a source position, constants fixed once per call.
class LensMap {
public:
    LensMap(std::int32_t height, std::int32_t width, const Image& src, double omega, double scale)
        : cy((height - 1) * 0.5), cx((width - 1) * 0.5), sy((src.GetHeight() - 1) * 0.5),
          sx((src.GetWidth() - 1) * 0.5), inverse(omega <= 0), k(inverse ? -omega * scale : omega),
          f(inverse ? 1 / scale : scale), xHi(src.GetWidth() + 1.0), yHi(src.GetHeight() + 1.0),
          margin(2 * kLensArcTanError * (1 + std::abs(sx) + std::abs(sy) + (cx + cy) * std::abs(f))) {}

    // Whether the forward mode may take its arc tangents from LensArcTan: not where the margin
    // would span a step everywhere.
    bool Approximates() const { return !inverse && margin < 0.25; }

    // How far a position made with a LensArcTan gain may lie from the library's: the gain's error
    // (at most 1, so its relative error) times the offset, plus the roundings, bounded once for
    // every pixel (NaN or infinite with an infinite or NaN scale: everything near a step).
    double Margin() const { return margin; }

    // The gain of a forward-mode radius with the library's arc tangent.
    static double ExactGain(double t) { return t < 1e-8 ? 1.0 : std::atan(t) / t; }

    // The radial gain of every pixel of destination row i, already scaled, and whether the lens
    // reaches it (the inverse mode leaves pixels at a quarter turn or beyond to the border value).
    // It depends only on dx^2 + dy^2: the mirror row shares it, and the left half of the row
    // serves the right half. The radii and quotients run in vector lanes (`theta`, of the row's
    // size, keeps the radii of the left half). With `approximate` the forward mode's arc tangents
    // run in lanes too and only the columns whose source column, or row in row i or mirror, could
    // differ from the library's within Margin() take the library's (`near`: scratch).
    void RowGains(std::int64_t i, std::int64_t mirror, std::int64_t width, bool approximate, double* __restrict gains,
                  std::int32_t* __restrict valid, double* __restrict theta, std::int32_t* __restrict near) const {
        const std::int64_t half = (width + 1) / 2;
        const double dy = (static_cast<double>(i) - cy) * f, cx0 = cx, f0 = f, k0 = k;
        RadiiRun(dy, cx0, f0, k0, half, theta);
        if (approximate && Approximates()) {
#pragma omp simd
            for (std::int64_t j = 0; j < half; ++j) {
                const double t = theta[j];
                gains[j] = KORV_SELECT_COMPUTED(t < 1e-8, 1.0, LensArcTan(t) / t);
                valid[j] = 1;
            }
            const double sx0 = sx, sy0 = sy, xHi0 = xHi, yHi0 = yHi, m = margin, w1 = static_cast<double>(width - 1);
            const double dyTop = dy, dyBottom = RowOffset(mirror);
            std::int32_t nears = 0;
#pragma omp simd reduction(+ : nears)
            for (std::int64_t j = 0; j < half; ++j) {
                const double g = gains[j], jj = KORV_INDEX_VALUE(j);
                const double left = sx0 + g * ((jj - cx0) * f0), right = sx0 + g * ((w1 - jj - cx0) * f0);
                const bool any = NearStep(left, xHi0, m) | NearStep(right, xHi0, m) |
                                 NearStep(sy0 + g * dyTop, yHi0, m) | NearStep(sy0 + g * dyBottom, yHi0, m);
                near[j] = any ? 1 : 0;
                nears += any ? 1 : 0;
            }
            for (std::int64_t j = 0; nears != 0 && j < half; ++j)
                if (near[j] != 0) gains[j] = ExactGain(theta[j]);
        } else if (!inverse) {
            for (std::int64_t j = 0; j < half; ++j) gains[j] = std::atan(theta[j]);
#pragma omp simd
            for (std::int64_t j = 0; j < half; ++j) {
                gains[j] = KORV_SELECT_COMPUTED(theta[j] < 1e-8, 1.0, gains[j] / theta[j]);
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
        MirrorRight(gains, half, width);
        MirrorRight(valid, half, width);
    }

    // The source column position of every pixel of a row with these gains.
    void Columns(std::int64_t width, const double* gains, double* xs) const {
        const double sx0 = sx, cx0 = cx, f0 = f;
#pragma omp simd
        for (std::int64_t j = 0; j < width; ++j) xs[j] = sx0 + gains[j] * ((KORV_INDEX_VALUE(j) - cx0) * f0);
    }

    // The source offsets of nearest pixels (-1: the border value) in destination rows `row` and
    // `mirror`, from the gains of the left half: column j and its mirror column width - 1 - j share
    // gains[j], so one pass over the left half writes all four, with the positions Columns and
    // RowOffset give.
    void NearestOffsets(std::int64_t row, std::int64_t mirror, std::int64_t width, const double* __restrict gains,
                        const std::int32_t* __restrict valid, std::int32_t srcWidth, std::int32_t srcHeight,
                        std::int32_t* __restrict top, std::int32_t* __restrict bottom) const {
        const std::int64_t half = (width + 1) / 2;
        const double sx0 = sx, sy0 = sy, cx0 = cx, f0 = f, w1 = static_cast<double>(width - 1);
        const double dyTop = RowOffset(row), dyBottom = RowOffset(mirror);
        const std::int32_t lastColumn = srcWidth - 1, lastRow = srcHeight - 1, sw = srcWidth;
#pragma omp simd
        for (std::int64_t j = 0; j < half; ++j) {
            const double g = gains[j], jj = KORV_INDEX_VALUE(j);
            const std::int32_t l = NearestIndex(sx0 + g * ((jj - cx0) * f0), lastColumn),
                               r = NearestIndex(sx0 + g * ((w1 - jj - cx0) * f0), lastColumn),
                               upper = NearestIndex(sy0 + g * dyTop, lastRow),
                               lower = NearestIndex(sy0 + g * dyBottom, lastRow);
            const std::int32_t left = valid[j] != 0 ? l : -1, right = valid[j] != 0 ? r : -1;
            top[j] = PixelOffset(upper, left, sw);
            top[width - 1 - j] = PixelOffset(upper, right, sw);
            bottom[j] = PixelOffset(lower, left, sw);
            bottom[width - 1 - j] = PixelOffset(lower, right, sw);
        }
    }

    // Column j's source position with gain g, as Columns makes it.
    double Column(std::int64_t j, double g) const { return sx + g * ((static_cast<double>(j) - cx) * f); }

    double RowOffset(std::int64_t row) const { return (static_cast<double>(row) - cy) * f; }
    double SourceRowCentre() const { return sy; }

private:
    inline static const double kQuarterTurn = 2 * std::atan(1.0);
    double cy, cx, sy, sx;
    bool inverse;
    double k, f;
    double xHi, yHi, margin;
};

// The differences of the bilinear weights in the pixel's own arithmetic: int (wrapping) for the
// integer types, the pixel's precision for the reals.
template <class T>
auto WeightDiff(T a, T b) {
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

// The terms of a bilinear blend of four pixels: the differences in the pixel's arithmetic, then
// in double.
struct BlendTerms {
    double base, du, dv, duv;
};
template <class T>
[[gnu::always_inline]] inline BlendTerms Terms(T p00, T p01, T p10, T p11) {
    const auto d01 = WeightDiff(p01, p00), d10 = WeightDiff(p10, p00);
    const auto both = Sum(p11, p00);
    const auto d11 = WeightDiff(WeightDiff(both, static_cast<decltype(both)>(p01)), static_cast<decltype(both)>(p10));
    return {static_cast<double>(p00), static_cast<double>(d01), static_cast<double>(d10), static_cast<double>(d11)};
}
[[gnu::always_inline]] inline double Blend(const BlendTerms& t, double u, double v) {
    return t.base + t.du * u + t.dv * v + t.duv * u * v;
}

// A blend to the pixel type as CastToInt or a plain cast does it, with selects (a conversion in
// a branch keeps a loop scalar).
template <class T>
[[gnu::always_inline]] inline T ToPixel(double value) {
    if constexpr (std::is_integral_v<T>) {
        const bool fits = (value > -2147483649.0) & (value < 2147483648.0);
        const auto whole = static_cast<std::int32_t>(KeepIf(fits, value));
        return static_cast<T>(fits ? whole : std::numeric_limits<std::int32_t>::min());
    } else {
        return static_cast<T>(value);
    }
}

// Per destination column of the bilinear form: inside when the lens reaches it and
// 0 <= x < width (so its floor fits an int), then its source column and weight.
void BilinearColumns(const double* __restrict xs, std::int32_t srcWidth, std::int32_t* __restrict inside,
                     std::int32_t* __restrict cols, double* __restrict us, std::int64_t w) {
    const double width = srcWidth;
#pragma omp simd
    for (std::int64_t j = 0; j < w; ++j) {
        const double x = xs[j];
        const bool in = (inside[j] != 0) & (x >= 0) & (x < width);
        const double kept = KeepIf(in, x);
        const auto c = static_cast<std::int32_t>(kept);  // its floor: 0 <= kept < width
        inside[j] = in ? 1 : 0;
        cols[j] = c;
        us[j] = kept - static_cast<double>(c);
    }
}

// A scratch row left uninitialised (each pass writes what a later one reads): a piece of a
// small image would otherwise spend a noticeable share of its time clearing them.
template <class E>
class ScratchRow {
public:
    explicit ScratchRow(std::int64_t n) : values(new E[static_cast<std::size_t>(n)]) {}
    E* data() const { return values.get(); }

private:
    std::unique_ptr<E[]> values;
};

// The scratch rows of one parallel piece: per destination column the gain, whether the lens
// reaches it, its source column position, and what a form derives from that (`pixels`: room for
// four rows of the widest pixel type; `top` and `bottom`: the nearest form's offsets of a row pair).
struct RowPairScratch {
    ScratchRow<double> gains, theta, xs, us, vs;
    ScratchRow<unsigned char> pixels;
    ScratchRow<std::int32_t> valid, near, columns, kinds, top, bottom, offsets;
    explicit RowPairScratch(std::int64_t w)
        : gains(w), theta(w), xs(w), us(w), vs(w), pixels(4 * static_cast<std::int64_t>(sizeof(double)) * w), valid(w),
          near(w), columns(w), kinds(w), top(w), bottom(w), offsets(w) {}
};

// One destination row of the bilinear form at offset dy from the centre: where each pixel reads
// in vector lanes, the reads one by one, then the blends in vector lanes. A pixel outside takes
// the border value, one on the last source row or column its pixel, the others the blend (the
// first two read from safe offsets, dropped). With gains from LensArcTan (integer pixels only:
// the conversion truncates), a blend within its possible error of a whole number is made again
// from the library's gain; the positions are clear of steps, so only the weights change.
template <class T, bool kApproximate>
void BilinearRow(const T* __restrict from, std::int32_t srcWidth, std::int32_t srcHeight, const LensMap& lens,
                 double dy, RowPairScratch& scratch, T fill, T* __restrict out, std::int64_t w) {
    static_assert(sizeof(T) <= sizeof(double) && alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);
    const double* __restrict gains = scratch.gains.data();
    const std::int32_t* __restrict inside = scratch.valid.data();
    const std::int32_t* __restrict cols = scratch.columns.data();
    const double* __restrict us = scratch.us.data();
    double* __restrict vs = scratch.vs.data();
    std::int32_t* __restrict kinds = scratch.kinds.data();  // 0 outside, 1 a corner pixel, 2 a blend
    std::int32_t* __restrict retry = scratch.near.data();
    std::int32_t* __restrict offsets = scratch.offsets.data();
    T* __restrict q00 = reinterpret_cast<T*>(scratch.pixels.data());
    T* __restrict q01 = q00 + w;
    T* __restrict q10 = q01 + w;
    T* __restrict q11 = q10 + w;
    const std::int64_t sw = srcWidth;
    const std::int32_t lastColumn = srcWidth - 1, lastRow = srcHeight - 1;
    const double height = srcHeight, sy = lens.SourceRowCentre();
#pragma omp simd
    for (std::int64_t j = 0; j < w; ++j) {
        const double y = sy + gains[j] * dy;
        const bool in = (inside[j] != 0) & (y >= 0) & (y < height);
        const double kept = KeepIf(in, y);
        const auto r = static_cast<std::int32_t>(kept), c = cols[j];  // its floor: 0 <= kept < height
        vs[j] = kept - static_cast<double>(r);
        const bool interior = in & (c < lastColumn) & (r < lastRow);
        offsets[j] = in ? r * srcWidth + c : 0;
        kinds[j] = interior ? 2 : in ? 1 : 0;
    }
    HWY_NAMESPACE::GatherTapPairs(from, offsets, kinds, w, srcWidth, q00, q01, q10, q11);
    // The weights are off by at most the margin; a blend then by the margin times its terms, and
    // each evaluation by a few roundings.
    const double bound = 4 * (lens.Margin() + 1e-15);
    std::int32_t retries = 0;
#pragma omp simd reduction(+ : retries)
    for (std::int64_t j = 0; j < w; ++j) {
        const BlendTerms t = Terms(q00[j], q01[j], q10[j], q11[j]);
        const double value = Blend(t, us[j], vs[j]);
        const T blended = ToPixel<T>(value);
        const std::int32_t kind = kinds[j];
        out[j] = Choose(kind == 2, blended, Choose(kind == 1, q00[j], fill));
        std::int32_t again = 0;
        if constexpr (kApproximate) {
            const bool flat = (t.du == 0) & (t.dv == 0) & (t.duv == 0);
            const double spread = std::abs(t.base) + std::abs(t.du) + std::abs(t.dv) + std::abs(t.duv);
            // A blend lies within the sum of its terms' magnitudes, below 2^35.
            again = (kind == 2) & !flat & !(DistanceToWhole(value) > bound * spread) ? 1 : 0;
        }
        retry[j] = again;
        retries += again;
    }
    if (retries == 0) return;
    const double* theta = scratch.theta.data();
    const std::int64_t half = (w + 1) / 2;
    for (std::int64_t j = 0; j < w; ++j) {
        if (retry[j] == 0) continue;
        const double g = LensMap::ExactGain(theta[j < half ? j : w - 1 - j]);
        const double x = lens.Column(j, g), y = sy + g * dy;
        const T* p = from + offsets[j];
        out[j] = ToPixel<T>(Blend(Terms(p[0], p[1], p[sw], p[sw + 1]), x - std::floor(x), y - std::floor(y)));
    }
}

// Runs perPair(row, mirror, scratch) for the row pairs (row, height - 1 - row) of the top half,
// in parallel pieces: the gains (trigonometry per pixel, the dominant cost) of a row serve its
// mirror row too. `mirror` equals `row` for an odd height's middle row.
template <class PerPair>
void ForRowPairs(bool parallel, bool approximate, const LensMap& lens, std::int32_t height, std::int32_t width,
                 PerPair&& perPair) {
    ParallelRanges(parallel, (height + 1) / 2, [&](std::int64_t begin, std::int64_t end) {
        RowPairScratch scratch(width);
        for (std::int64_t i = begin; i < end; ++i) {
            lens.RowGains(i, height - 1 - i, width, approximate, scratch.gains.data(), scratch.valid.data(),
                          scratch.theta.data(), scratch.near.data());
            perPair(i, height - 1 - i, scratch);
        }
    });
}
}  // namespace

// The nearest form, dest sized. It stays on the calling thread: only the bilinear form takes
// the multi-core decision. Its result takes from the gains only whole source positions.
template <class T>
void NearestFishEye(const NumImage<T>& src, NumImage<T>& dest, std::int32_t height, std::int32_t width, double omega,
                    double scale, T border) {
    const LensMap lens(height, width, src, omega, scale);
    const std::int32_t srcWidth = src.GetWidth(), srcHeight = src.GetHeight();
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    // Reading 4 bytes at a sampled pixel stays inside the source: its last row and column are never
    // sampled once it has two of each.
    const bool wideReads = srcWidth >= 2 && srcHeight >= 2;
    ForRowPairs(false, true, lens, height, width, [&](std::int64_t row, std::int64_t mirror, RowPairScratch& scratch) {
        const std::int64_t w = width;
        std::int32_t* top = scratch.top.data();
        std::int32_t* bottom = scratch.bottom.data();
        lens.NearestOffsets(row, mirror, w, scratch.gains.data(), scratch.valid.data(), srcWidth, srcHeight, top, bottom);
        HWY_NAMESPACE::GatherPixels(from, top, w, border, wideReads, to + row * w);
        if (mirror != row) HWY_NAMESPACE::GatherPixels(from, bottom, w, border, wideReads, to + mirror * w);
    });
}

// The bilinear form, dest sized.
template <class T>
void BilinearFishEye(const NumImage<T>& src, NumImage<T>& dest, std::int32_t height, std::int32_t width, double omega,
                     double scale, T border) {
    const LensMap lens(height, width, src, omega, scale);
    const std::int32_t srcWidth = src.GetWidth(), srcHeight = src.GetHeight();
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    // Real pixels take every bit of the weights: their gains come from the library's arc tangent.
    const bool approximate = std::is_integral_v<T> && lens.Approximates();
    ForRowPairs(UseParallel(OpCode::FishEye, dest.NrPixels()), approximate, lens, height, width,
                [&](std::int64_t row, std::int64_t mirror, RowPairScratch& scratch) {
        const std::int64_t w = width;
        lens.Columns(w, scratch.gains.data(), scratch.xs.data());
        BilinearColumns(scratch.xs.data(), srcWidth, scratch.valid.data(), scratch.columns.data(), scratch.us.data(), w);
        auto mapRow = [&](std::int64_t y) {
            if constexpr (std::is_integral_v<T>) {
                if (approximate) {
                    BilinearRow<T, true>(from, srcWidth, srcHeight, lens, lens.RowOffset(y), scratch, border,
                                         to + y * w, w);
                    return;
                }
            }
            BilinearRow<T, false>(from, srcWidth, srcHeight, lens, lens.RowOffset(y), scratch, border, to + y * w, w);
        };
        mapRow(row);
        if (mirror != row) mapRow(mirror);
    });
}

}  // namespace QZ_Korvcore_V3::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kName = "FishEye";

// The checks of both forms, then dest sized; false when nothing is to be written.
template <class T>
bool PrepareFishEye(const NumImage<T>& src, NumImage<T>& dest, std::int32_t height, std::int32_t width) {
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


}  // namespace

template <class T>
void FishEye(const NumImage<T>& src, NumImage<T>& dest, std::int32_t height, std::int32_t width, double omega,
             double scale, const T& border) {
    if (!PrepareFishEye(src, dest, height, width)) return;
    KORV_DISPATCH(NearestFishEye<T>)(src, dest, height, width, omega, scale, border);
}

template <class T>
void FishEye(const NumImage<T>& src, NumImage<T>& dest, std::int32_t height, std::int32_t width, double omega,
             double scale, T border, PixelInterpolation interpolation) {
    if (interpolation == PixelInterpolation::NearestPixelInterpolation)
        return FishEye(src, dest, height, width, omega, scale, border);
    if (!PrepareFishEye(src, dest, height, width)) return;
    KORV_DISPATCH(BilinearFishEye<T>)(src, dest, height, width, omega, scale, border);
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

#endif
