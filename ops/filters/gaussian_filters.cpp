#include "ops/filters/gaussian_filters.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/filters/gaussian_filters.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_operators.h"
#include "core/image_size.h"
#include "core/mask.h"
#include "core/pixel_type_lists.h"
#include "ops/filters/convolution.h"
#include "ops/filters/gaussian_taps.h"
#include "ops/filters/row_copy.h"
#include "ops/ordinal/ord_image_conversion.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/cast_kernel.h"

#include "ops/filters/gaussian_rows-inl.h"

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::gaussian_rows::HWY_NAMESPACE {

// One row of GaussianRowOf; the filter takes the kernel once per share of rows.
template <class T, class F, bool kAcross, bool kDown>
void GaussianRowKernel(const Taps& taps, const F* framed, double* newRow, const double* const* rows, T* out,
                       std::int32_t w) {
    GaussianRowOf<T, F, kAcross, kDown>(taps, framed, newRow, rows, out, w);
}

bool PixelsFramed(std::size_t cells) { return FramedAsPixels(cells); }

// A source row converted to the doubles of a framed row, in the target's own vectors (the
// baseline's conversion cost more than the taps of a small mask).
template <class T>
void WidenRow(const T* __restrict from, std::int32_t n, double* __restrict to) {
    for (std::int32_t i = 0; i < n; ++i) to[i] = static_cast<double>(from[i]);
}

}  // namespace QZ_Korvcore_V3::gaussian_rows::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

int GaussianMaskSide(double sigma, int size) {
    int m = size >= 1 ? size : TruncToInt32(((sigma * 3.0) - 1.0) * 2.0 + 1.5);
    if (m % 2 == 0) ++m;  // an even size becomes odd; INT_MAX is odd already
    return m < 3 ? 3 : m;
}

namespace {
// The first element of a 64-byte line at or after p (within the line's worth of elements).
template <class E>
E* AlignedToLine(E* p) {
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    return p + (((at + 63) & ~std::uintptr_t{63}) - at) / sizeof(E);
}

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

// The two passes of the Gaussian as the convolution with a one-row, then one-column mask and the
// border extended computes them, without its copies and conversions of whole images: each
// position's sum starts at 0 and adds weight times pixel over the non-zero weights in order, in
// double, then divides by `sum`; the second pass casts to T by the plain-cast rule. A horizontal
// row is computed once into a ring of the rows the vertical pass still needs, from the source row
// framed by its edge pixels, mostly in the same pass across the row as the result row that first
// needs it; the vertical pass clamps the row index.
template <class T>
void GaussianPasses(OrdImage<T>& image, const T* from, const std::vector<double>& weights, double sum) {
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    const std::int64_t half = static_cast<std::int64_t>(weights.size()) / 2;
    std::vector<std::int64_t> at;  // the non-zero weights' distances from the origin
    std::vector<double> values;
    for (std::size_t k = 0; k < weights.size(); ++k) {
        if (weights[k] == 0.0) continue;
        at.push_back(static_cast<std::int64_t>(k) - half);
        values.push_back(weights[k]);
    }
    const std::size_t cells = values.size();
    const std::int64_t lo = at.front(), hi = at.back();  // the reach left (up) and right (down)
    // Rows in the ring: every row one output row needs; all rows when that is more.
    const std::int64_t span = std::min<std::int64_t>(hi - lo + 1, h);
    // Each share of rows recomputes span - 1 horizontal rows and keeps its own ring: only worth it
    // for shares well beyond the span.
    const bool parallel = span * 4 <= h &&
                          UseParallel(OpCode::Convolution, image.NrPixels(), static_cast<double>(cells) / 9.0);
    // The image is filtered in place, in bands of whole rows. A band reads a few source rows of its
    // neighbours, which those may already have overwritten: the rows about every boundary between
    // bands are kept as they were before the loop, `up` rows above it and `down` from it on.
    const std::int64_t up = std::max<std::int64_t>(0, -lo), down = std::max<std::int64_t>(0, hi);
    const std::int64_t wanted = 4 * std::max(omp_get_max_threads(), 1);
    const std::int64_t bandRows = parallel ? std::max<std::int64_t>(span * 4, (h + wanted - 1) / wanted) : h;
    const std::int64_t bands = (h + bandRows - 1) / bandRows, haloRows = from ? 0 : up + down;
    std::vector<T> halo(static_cast<std::size_t>((bands - 1) * haloRows * w));
    for (std::int64_t b = 1; b < bands; ++b)
        for (std::int64_t k = 0; k < haloRows; ++k)
            if (const std::int64_t row = b * bandRows - up + k; row >= 0 && row < h)
                row_copy::CopyRow(image.GetFirstPixelPtr() + row * w, w, halo.data() + ((b - 1) * haloRows + k) * w);
    const T* kept = halo.data();
    T* to = image.GetFirstPixelPtr();
    std::vector<std::int64_t> shift(cells);
    for (std::size_t j = 0; j < cells; ++j) shift[j] = at[j] - lo;
    const gaussian_rows::Taps taps{cells, shift.data(), values.data(), sum};

    // The passes with the source rows framed as F (T or double).
    auto run = [&]<class F>() {
        const auto across = KORV_DISPATCH_IN(gaussian_rows::, GaussianRowKernel<T, F, true, false>);
        const auto fusedRow = KORV_DISPATCH_IN(gaussian_rows::, GaussianRowKernel<T, F, true, true>);
        const auto down = KORV_DISPATCH_IN(gaussian_rows::, GaussianRowKernel<T, F, false, true>);
        void (*widen)(const T*, std::int32_t, double*) = nullptr;
        if constexpr (!std::is_same_v<F, T>) widen = KORV_DISPATCH_IN(gaussian_rows::, WidenRow<T>);
        ParallelRanges(parallel, bands, [&](std::int64_t firstBand, std::int64_t lastBand) {
            const std::int64_t begin = firstBand * bandRows, end = std::min<std::int64_t>(h, lastBand * bandRows);
            auto source = [&](std::int64_t y) -> const T* {
                if (from) return from + y * w;
                if (y < begin) return kept + ((firstBand - 1) * haloRows + (y - begin + up)) * w;
                if (y >= end) return kept + ((lastBand - 1) * haloRows + (y - end + up)) * w;
                return to + y * w;
            };
            // Rows of doubles padded to whole vectors; the framed source row as far as they reach.
            const std::int32_t padded =
                (w + gaussian_rows::kLanes - 1) / gaussian_rows::kLanes * gaussian_rows::kLanes;
            // Its first pixel starts a cache line: the row is written in whole vectors.
            const std::size_t framedSize = static_cast<std::size_t>(padded - lo + hi);
            std::vector<F> framedStore(framedSize + 64 / sizeof(F));
            F* const framed = AlignedToLine(framedStore.data() - lo) + lo;
            // The ring's rows start on cache lines: the vertical sums read whole vectors of them,
            // and a vector across two lines costs two reads (a fifth of the time with 15 taps).
            std::vector<double> ringStore(static_cast<std::size_t>(span * padded + gaussian_rows::kLanes));
            double* const ring = AlignedToLine(ringStore.data());
            std::vector<const double*> rows(cells);
            auto slot = [&](std::int64_t row) { return ring + (row % span) * padded; };
            auto frame = [&](std::int64_t y) {
                const T* row = source(y);
                std::fill_n(framed, -lo, static_cast<F>(row[0]));
                if constexpr (std::is_same_v<F, T>) row_copy::CopyRow(row, w, framed - lo);
                else widen(row, w, framed - lo);
                std::fill(framed + (w - lo), framed + framedSize, static_cast<F>(row[w - 1]));
            };
            T* const noOut = nullptr;
            std::int64_t next = std::max<std::int64_t>(0, begin + lo);  // the next row to compute across
            for (std::int64_t y = begin; y < end; ++y) {
                const std::int64_t need = std::min<std::int64_t>(h - 1, y + hi);
                // Mostly the one new row is the last tap's: computed in the same pass as the result.
                const bool fused = next == need && need == y + hi;
                if (!fused)
                    for (; next <= need; ++next) {
                        frame(next);
                        across(taps, framed, slot(next), nullptr, noOut, w);
                    }
                for (std::size_t j = 0; j < cells; ++j)
                    rows[j] = slot(std::clamp<std::int64_t>(y + at[j], 0, h - 1));
                if (fused) {
                    frame(next);
                    fusedRow(taps, framed, slot(next), rows.data(), to + y * w, w);
                    ++next;
                } else {
                    down(taps, nullptr, nullptr, rows.data(), to + y * w, w);
                }
            }
        });
    };
    if (KORV_DISPATCH_IN(gaussian_rows::, PixelsFramed)(cells)) run.template operator()<T>();
    else run.template operator()<double>();
}
}  // namespace

namespace {
// GaussianFilter's checks, then its weights and their sum; false when the image is left as it is.
bool GaussianWeights(const Image& image, double sigma, int size, std::vector<double>& weights, double& sum) {
    static constexpr const char* kName = "GaussianFilter";
    if (!SigmaWanted(image, kName, sigma)) return false;
    const int n = GaussianMaskSide(sigma, size), h = n / 2;
    if (!MaskFits(kName, n)) return false;
    const double d = (sigma + sigma) * sigma;

    // Only the middle row (then column) of the n x n mask is non-zero, and the convolution keeps
    // only non-zero cells: the weights of one row, run as two separable passes.
    weights.assign(static_cast<std::size_t>(n), 0.0);
    sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const std::int64_t dk = static_cast<std::int64_t>(k) - h;
        weights[static_cast<std::size_t>(k)] = std::exp(-(static_cast<double>(dk * dk) / d));
        sum += weights[static_cast<std::size_t>(k)];
    }
    // The border frames of the two passes are refused as too large images, as before.
    const std::int64_t ih = image.GetHeight(), iw = image.GetWidth();
    if (!ImageSizeAllowed(ih, iw + 2 * h, sizeof(double))) {
        RaiseOrDefer("ExtendBorder", ImageTooLargeMessage(ih, iw + 2 * h));
        return false;
    }
    if (!ImageSizeAllowed(ih + 2 * h, iw, sizeof(double))) {
        RaiseOrDefer("ExtendBorder", ImageTooLargeMessage(ih + 2 * h, iw));
        return false;
    }
    return true;
}
}  // namespace

template <class T>
void GaussianFilter(OrdImage<T>& image, double sigma, int size) {
    std::vector<double> weights;
    double sum;
    if (GaussianWeights(image, sigma, size, weights, sum)) GaussianPasses(image, static_cast<const T*>(nullptr), weights, sum);
}

template <class T>
void GaussianFilter(const OrdImage<T>& src, OrdImage<T>& dest, double sigma, int size) {
    std::vector<double> weights;
    double sum;
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr()) return GaussianFilter(dest, sigma, size);
    // A refusal raised leaves dest as it was; one deferred leaves the copy, as on a copy.
    if (!GaussianWeights(src, sigma, size, weights, sum)) {
        static_cast<NumImage<T>&>(dest) = src;
        return;
    }
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written below
    if (dest.IsInitialised()) GaussianPasses(dest, src.GetFirstPixelPtr(), weights, sum);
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

std::vector<double> LoGMaskValues(double sigma, int n) {
    const int h = n / 2;
    const double s2 = sigma * sigma, t = s2 + s2, q = s2 * s2;
    std::vector<double> values(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    double sum = 0.0;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            if (x == h && y == h) continue;
            const std::int64_t dx = x - h, dy = y - h;
            const double r2 = static_cast<double>(dx * dx + dy * dy);
            const double v = -(std::exp(-(r2 / t)) * ((r2 - t) / q));
            values[static_cast<std::size_t>(y) * n + x] = v;
            sum += v;
        }
    }
    values[static_cast<std::size_t>(h) * n + h] = -sum;
    return values;
}

template <class T>
void LoGFilter(OrdImage<T>& image, double sigma, int size) {
    static constexpr const char* kName = "LoGFilter";
    if (!SigmaWanted(image, kName, sigma)) return;
    const int n = GaussianMaskSide(sigma, size);
    if (!MaskFits(kName, std::int64_t{n} * n)) return;

    Mask<double> mask(n, n);
    mask.values = LoGMaskValues(sigma, n);

    DoubleImage a, b;
    OrdImageTConversion(image, a);
    Convolution(a, b, 1.0, EdgeExtend, mask);
    OrdImageTConversion(b, image);
}

#define KORV_INSTANTIATE(T)                                                \
    template void GaussianFilter(OrdImage<T>&, double, int);             \
    template void GaussianFilter(const OrdImage<T>&, OrdImage<T>&, double, int); \
    template void DoGFilter(OrdImage<T>&, double, double, int);          \
    template void LoGFilter(OrdImage<T>&, double, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
