#include "ops/filters/gaussian_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/base/cast_kernel.h"
#include "core/base/error.h"
#include "core/base/numeric_cast.h"
#include "core/base/parallel_loop.h"
#include "core/image_operators.h"
#include "core/image_size.h"
#include "core/mask.h"
#include "core/pixel_type_lists.h"
#include "ops/filters/convolution.h"
#include "ops/ordinal/ord_image_conversion.h"
#include "parallel/mcp_calib.h"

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

// Up to five cells of a weighted row in one loop across the row, still added one after the
// other: s[x] (0 for the first cells) plus v[0] p[0][x], then v[1] p[1][x] ..., divided by `sum`
// after the last cells. Each step is one loop across the row, so that the compiler vectorises
// across the row and not across the cells.
template <int K, bool kFirst, bool kLast>
void CellSteps(double* __restrict s, std::int32_t w, const double* v, const double* const* p, double sum) {
    const double* __restrict q[K];
    double c[K];
    for (int k = 0; k < K; ++k) q[k] = p[k], c[k] = v[k];
#pragma omp simd
    for (std::int32_t x = 0; x < w; ++x) {
        double a = kFirst ? 0.0 : s[x];
        for (int k = 0; k < K; ++k) a = a + c[k] * q[k][x];
        s[x] = kLast ? a / sum : a;
    }
}

template <int K>
void CellSteps(bool first, bool last, double* s, std::int32_t w, const double* v, const double* const* p,
               double sum) {
    if (first && last) CellSteps<K, true, true>(s, w, v, p, sum);
    else if (first) CellSteps<K, true, false>(s, w, v, p, sum);
    else if (last) CellSteps<K, false, true>(s, w, v, p, sum);
    else CellSteps<K, false, false>(s, w, v, p, sum);
}

// s[x] = (0 + v0 p0[x] + v1 p1[x] + ...) / sum over the `cells` rows that rowOf(j) gives, added
// in order as the convolution adds its cells (the 0 start turns a sum of -0 into +0), four cells
// to a pass (five when five are left).
template <class RowOf>
void WeightedRow(double* s, std::int32_t w, const double* values, std::size_t cells, double sum, RowOf rowOf) {
    for (std::size_t j = 0; j < cells;) {
        // Five cells in one pass rather than four and one: a 5-wide mask is the common one.
        const std::size_t k = cells - j == 5 ? 5 : std::min<std::size_t>(4, cells - j);
        const double* p[5] = {};
        for (std::size_t i = 0; i < k; ++i) p[i] = rowOf(j + i);
        const bool first = j == 0, last = j + k == cells;
        switch (k) {
            case 1: CellSteps<1>(first, last, s, w, values + j, p, sum); break;
            case 2: CellSteps<2>(first, last, s, w, values + j, p, sum); break;
            case 3: CellSteps<3>(first, last, s, w, values + j, p, sum); break;
            case 4: CellSteps<4>(first, last, s, w, values + j, p, sum); break;
            default: CellSteps<5>(first, last, s, w, values + j, p, sum); break;
        }
        j += k;
    }
}

// The two passes of the Gaussian as the convolution with a one-row, then one-column mask and the
// border extended computes them, without its copies and conversions of whole images: each
// position's sum starts at 0 and adds weight times pixel over the non-zero weights in order, in
// double, then divides by `sum`; the second pass casts to T by the plain-cast rule. A horizontal
// row is computed once into a ring of the rows the vertical pass still needs, from the source row
// framed by its edge pixels; the vertical pass clamps the row index.
template <class T>
void GaussianPasses(OrdImage<T>& image, const std::vector<double>& weights, double sum) {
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
    const std::int64_t bands = (h + bandRows - 1) / bandRows, haloRows = up + down;
    std::vector<T> halo(static_cast<std::size_t>((bands - 1) * haloRows * w));
    for (std::int64_t b = 1; b < bands; ++b)
        for (std::int64_t k = 0; k < haloRows; ++k)
            if (const std::int64_t row = b * bandRows - up + k; row >= 0 && row < h)
                std::copy_n(image.GetFirstPixelPtr() + row * w, w, halo.data() + ((b - 1) * haloRows + k) * w);
    const T* kept = halo.data();
    T* to = image.GetFirstPixelPtr();
    const double* wv = values.data();

    ParallelRanges(parallel, bands, [&](std::int64_t firstBand, std::int64_t lastBand) {
        const std::int64_t begin = firstBand * bandRows, end = std::min<std::int64_t>(h, lastBand * bandRows);
        auto source = [&](std::int64_t y) -> const T* {
            if (y < begin) return kept + ((firstBand - 1) * haloRows + (y - begin + up)) * w;
            if (y >= end) return kept + ((lastBand - 1) * haloRows + (y - end + up)) * w;
            return to + y * w;
        };
        std::vector<double> framed(static_cast<std::size_t>(w - lo + hi));
        std::vector<double> ring(static_cast<std::size_t>(span * w)), out(static_cast<std::size_t>(w));
        auto slot = [&](std::int64_t row) { return ring.data() + (row % span) * w; };
        auto across = [&](std::int64_t y) {
            const T* row = source(y);
            double* f = framed.data();
            std::fill_n(f, -lo, static_cast<double>(row[0]));
            for (std::int32_t x = 0; x < w; ++x) f[x - lo] = static_cast<double>(row[x]);
            std::fill_n(f + (w - lo), hi, static_cast<double>(row[w - 1]));
            WeightedRow(slot(y), w, wv, cells, sum, [&](std::size_t j) { return f + (at[j] - lo); });
        };
        std::int64_t next = std::max<std::int64_t>(0, begin + lo);  // the next row to compute across
        for (std::int64_t y = begin; y < end; ++y) {
            for (const std::int64_t need = std::min<std::int64_t>(h - 1, y + hi); next <= need; ++next) across(next);
            WeightedRow(out.data(), w, wv, cells, sum,
                        [&](std::size_t j) { return slot(std::clamp<std::int64_t>(y + at[j], 0, h - 1)); });
            CastRange(out.data(), to + y * w, w);
        }
    });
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
    // only non-zero cells: the weights of one row, run as two separable passes.
    std::vector<double> weights(static_cast<std::size_t>(n));
    double sum = 0.0;
    for (int k = 0; k < n; ++k) {
        const std::int64_t dk = static_cast<std::int64_t>(k) - h;
        weights[static_cast<std::size_t>(k)] = std::exp(-(static_cast<double>(dk * dk) / d));
        sum += weights[static_cast<std::size_t>(k)];
    }
    // The border frames of the two passes are refused as too large images, as before.
    const std::int64_t ih = image.GetHeight(), iw = image.GetWidth();
    if (!ImageSizeAllowed(ih, iw + 2 * h, sizeof(double)))
        return RaiseOrDefer("ExtendBorder", ImageTooLargeMessage(ih, iw + 2 * h));
    if (!ImageSizeAllowed(ih + 2 * h, iw, sizeof(double)))
        return RaiseOrDefer("ExtendBorder", ImageTooLargeMessage(ih + 2 * h, iw));
    GaussianPasses(image, weights, sum);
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
    template void DoGFilter(OrdImage<T>&, double, double, int);          \
    template void LoGFilter(OrdImage<T>&, double, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
