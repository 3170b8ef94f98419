#include "ops/blobs/distance_transform.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "ops/blobs/distance_transform.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "ops/blobs/chamfer_rows-inl.h"
#include "ops/blobs/step_scan-inl.h"

#ifndef KORV_OPS_BLOBS_DISTANCE_TRANSFORM_PASSES_
#define KORV_OPS_BLOBS_DISTANCE_TRANSFORM_PASSES_
namespace QZ_Korvcore_V3::distance_detail {

// One pass of the two-mask form: the mask's non-zero cells as pixel offsets with their weights
// (low bits in the pixel type), and the rectangle of origin positions at which the whole mask
// lies inside the image. When the only cell that reads a pixel this pass has already changed in
// the current row is the neighbour one step back, `ahead` holds the other cells and `backWeight`
// that neighbour's weight, for the row kernel.
template <class T>
struct ChamferPass {
    std::vector<int> offsets;
    std::vector<T> weights;
    std::int32_t y0 = 0, y1 = -1, x0 = 0, x1 = -1;
    bool valid = false;
    std::vector<int> aheadOffsets;
    std::vector<T> aheadWeights;
    T backWeight = 0;
    bool rowKernel = false;

    ChamferPass(const Mask<int>& mask, std::int32_t h, std::int32_t w, bool forward) {
        Mask<int> copy = mask;
        copy.InitMaskOffsetTab(w, offsets);  // refuses an origin outside the mask
        if (copy.orgX < 0 || copy.orgX >= copy.width || copy.orgY < 0 || copy.orgY >= copy.height) return;
        // Where each kept cell lies, in the order CompactOffsetsAndValues keeps them.
        std::vector<std::int32_t> cellRow, cellColumn;
        const std::size_t cells = std::min({static_cast<std::size_t>(copy.size), copy.values.size(), offsets.size()});
        for (std::size_t i = 0; i < cells; ++i)
            if (copy.values[i] != 0) {
                cellRow.push_back(static_cast<std::int32_t>(i) / copy.width - copy.orgY);
                cellColumn.push_back(static_cast<std::int32_t>(i) % copy.width - copy.orgX);
            }
        const int n = copy.CompactOffsetsAndValues(offsets);
        for (int k = 0; k < n; ++k) weights.push_back(static_cast<T>(copy.values[static_cast<std::size_t>(k)]));
        y0 = copy.orgY;
        y1 = h - copy.height + copy.orgY;
        x0 = copy.orgX;
        x1 = w - copy.width + copy.orgX;
        valid = true;

        int back = 0;
        for (int k = 0; k < n; ++k) {
            const std::size_t i = static_cast<std::size_t>(k);
            const bool done = cellRow[i] == 0 && (forward ? cellColumn[i] < 0 : cellColumn[i] > 0);
            if (!done) {
                aheadOffsets.push_back(offsets[i]);
                aheadWeights.push_back(weights[i]);
            } else if (cellColumn[i] == (forward ? -1 : 1) && back == 0) {
                backWeight = weights[i];
                back = 1;
            } else {
                back = 2;
            }
        }
        rowKernel = back == 1 && !aheadOffsets.empty();
    }
};

}  // namespace QZ_Korvcore_V3::distance_detail
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::distance_detail::HWY_NAMESPACE {

namespace chamfer_rows = ::QZ_Korvcore_V3::chamfer_rows::HWY_NAMESPACE;
namespace step_scan = ::QZ_Korvcore_V3::step_scan::HWY_NAMESPACE;

template <class T>
T Inc(T a) {
    return static_cast<T>(static_cast<unsigned>(a) + 1u);
}
template <class T>
T Min(T a, T b) {
    return b < a ? b : a;
}

// c[x] for every x of a row: the smallest of the pixels of `line` at x - 1, x and x + 1 that lie
// in the row. The eight-neighbour passes take these from the finished row before the serial step
// along the current row, so that step only adds the neighbour it has just written.
template <class T>
void ThreeMinima(const T* line, T* __restrict c, std::int32_t w) {
    c[0] = Min(line[0], line[1]);
#pragma omp simd
    for (std::int32_t x = 1; x < w - 1; ++x) c[x] = Min(Min(line[x - 1], line[x]), line[x + 1]);
    c[w - 1] = Min(line[w - 2], line[w - 1]);
}

// The minima of the finished row next to the current one: the row itself (four neighbours) or
// its three-pixel minima (eight).
template <class T>
const T* FinishedRowMinima(const T* line, std::vector<T>& minima, std::int32_t w, bool eight) {
    if (!eight) return line;
    ThreeMinima(line, minima.data(), w);
    return minima.data();
}

template <class T>
void ForwardUnitPass(T* p, std::int32_t h, std::int32_t w, bool eight, T start) {
    if (p[0] != 0) p[0] = start;
    for (std::int32_t x = 1; x < w; ++x)
        if (p[x] != 0 && !(p[x] > p[x - 1])) p[x] = Inc(p[x - 1]);
    std::vector<T> minima(static_cast<std::size_t>(w));
    for (std::int32_t y = 1; y < h; ++y) {
        T* cur = p + static_cast<std::int64_t>(y) * w;
        const T* c = FinishedRowMinima(cur - w, minima, w, eight);
        if (cur[0] != 0 && !(cur[0] > c[0])) cur[0] = Inc(c[0]);
        // The pixel just written stays in a register; a zero pixel stays zero.
        auto serial = [&](std::int32_t x, std::int32_t k) {
            T prev = cur[x - 1];
            for (const std::int32_t end = x + k; x < end; ++x) {
                const T m = Inc(Min(prev, c[x]));
                prev = cur[x] != 0 ? m : T(0);
                cur[x] = prev;
            }
        };
        using S = step_scan::Scan<T>;
        step_scan::StepRow<1>(cur, 1, w - 1, T(1), [&](std::int32_t x0) {
            const typename S::Vec pixels = S::Load(cur + x0);
            return pixels != 0 ? S::Load(c + x0) + 1 : typename S::Vec{};
        }, serial);
    }
}

template <class T>
void Lower(T& pixel, T candidate) {
    if (pixel != 0 && candidate < pixel) pixel = candidate;
}

template <class T>
void BackwardUnitPass(T* p, std::int32_t h, std::int32_t w, bool eight) {
    T* bottom = p + static_cast<std::int64_t>(h - 1) * w;
    for (std::int32_t x = w - 2; x >= 0; --x) Lower(bottom[x], Inc(bottom[x + 1]));
    std::vector<T> minima(static_cast<std::size_t>(w));
    for (std::int32_t y = h - 2; y >= 0; --y) {
        T* cur = p + static_cast<std::int64_t>(y) * w;
        const T* c = FinishedRowMinima(cur + w, minima, w, eight);
        Lower(cur[w - 1], Inc(c[w - 1]));
        auto serial = [&](std::int32_t x, std::int32_t k) {
            T prev = cur[x + 1];
            for (const std::int32_t end = x - k; x > end; --x) {
                const T candidate = Inc(Min(c[x], prev)), v = cur[x];
                prev = v != 0 && candidate < v ? candidate : v;
                cur[x] = prev;
            }
        };
        using S = step_scan::Scan<T>;
        step_scan::StepRow<-1>(cur, w - 2, w - 1, T(1), [&](std::int32_t x0) {
            const typename S::Vec pixels = S::Load(cur + x0);
            return pixels != 0 ? S::Min(pixels, S::Load(c + x0) + 1) : typename S::Vec{};
        }, serial);
    }
}

template <class T>
T AddWeight(T pixel, T weight) {
    return static_cast<T>(static_cast<unsigned>(pixel) + static_cast<unsigned>(weight));
}

// The minimum over the cells of pixel + weight at q. N > 0 fixes the cell count at compile time.
template <int N, class T>
T CellMinimum(const T* q, const int* off, const T* wt, int n) {
    if constexpr (N > 0) n = N;
    T m = AddWeight(q[off[0]], wt[0]);
    for (int k = 1; k < n; ++k) m = Min(m, AddWeight(q[off[k]], wt[k]));
    return m;
}

template <int N, class T>
void ForwardRows(T* p, std::int32_t w, const ChamferPass<T>& pass) {
    const int* off = pass.offsets.data();
    const T* wt = pass.weights.data();
    const int n = static_cast<int>(pass.offsets.size());
    for (std::int32_t y = pass.y0; y <= pass.y1; ++y) {
        T* row = p + static_cast<std::int64_t>(y) * w;
        for (std::int32_t x = pass.x0; x <= pass.x1; ++x)
            if (row[x] != 0) row[x] = CellMinimum<N>(row + x, off, wt, n);
    }
}

template <int N, class T>
void BackwardRows(T* p, std::int32_t w, const ChamferPass<T>& pass) {
    const int* off = pass.offsets.data();
    const T* wt = pass.weights.data();
    const int n = static_cast<int>(pass.offsets.size());
    for (std::int32_t y = pass.y1; y >= pass.y0; --y) {
        T* row = p + static_cast<std::int64_t>(y) * w;
        for (std::int32_t x = pass.x1; x >= pass.x0; --x)
            if (row[x] != 0) {
                const T m = CellMinimum<N>(row + x, off, wt, n);
                if (m < row[x]) row[x] = m;
            }
    }
}

// The row kernel over the whole pass: a row of candidates, then the serial step along it.
template <int N, bool Forward, class T>
void KernelRows(T* p, std::int32_t w, const ChamferPass<T>& pass) {
    const std::int32_t n = pass.x1 - pass.x0 + 1;
    std::vector<T> cand(static_cast<std::size_t>(n));
    const int cells = static_cast<int>(pass.aheadOffsets.size());
    for (std::int32_t i = 0; i <= pass.y1 - pass.y0; ++i) {
        const std::int32_t y = Forward ? pass.y0 + i : pass.y1 - i;
        T* row = p + static_cast<std::int64_t>(y) * w + pass.x0;
        chamfer_rows::CandidateRow<N, !Forward>(row, cand.data(), n, pass.aheadOffsets.data(),
                                                pass.aheadWeights.data(), cells);
        chamfer_rows::StepAlongRow<Forward ? 1 : -1>(row, cand.data(), n, pass.backWeight);
    }
}

// The cell counts of the Euclidean masks get a loop of fixed length.
template <bool Forward, class T>
void RunChamferPass(T* p, std::int32_t w, const ChamferPass<T>& pass) {
    if (pass.offsets.empty() || pass.y1 < pass.y0 || pass.x1 < pass.x0) return;
    if (pass.rowKernel) {
        auto kernel = [&]<int N>() { KernelRows<N, Forward>(p, w, pass); };
        switch (pass.aheadOffsets.size()) {
            case 3: return kernel.template operator()<3>();
            case 7: return kernel.template operator()<7>();
            case 15: return kernel.template operator()<15>();
            default: return kernel.template operator()<0>();
        }
    }
    auto run = [&]<int N>() {
        if constexpr (Forward) ForwardRows<N>(p, w, pass);
        else BackwardRows<N>(p, w, pass);
    };
    switch (pass.offsets.size()) {
        case 4: return run.template operator()<4>();
        case 8: return run.template operator()<8>();
        case 16: return run.template operator()<16>();
        default: return run.template operator()<0>();
    }
}

template <class T>
void UnitPasses(T* p, std::int32_t h, std::int32_t w, bool eight, T start) {
    ForwardUnitPass(p, h, w, eight, start);
    BackwardUnitPass(p, h, w, eight);
}

template <class T>
void ChamferPasses(T* p, std::int32_t w, const ChamferPass<T>& down, const ChamferPass<T>& up) {
    RunChamferPass<true>(p, w, down);
    RunChamferPass<false>(p, w, up);
}

}  // namespace QZ_Korvcore_V3::distance_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_Korvcore_V3 {

namespace {

constexpr const char* kDistanceName = "DistanceT";
constexpr const char* kEuclideanName = "EuclideanDistanceT";

template <class T>
T Inc(T a) {
    return static_cast<T>(static_cast<unsigned>(a) + 1u);
}

// A single row or column: one sequence of n pixels, whose ends are not background.
template <class T>
void DistanceSequence(T* p, std::int64_t n) {
    const T start = static_cast<T>(n);
    if (p[0] != 0) p[0] = start;
    for (std::int64_t i = 1; i < n; ++i)
        if (p[i] != 0 && !(p[i] > p[i - 1])) p[i] = Inc(p[i - 1]);
    if (p[n - 1] > start) {
        std::fill_n(p, n, T(0));
        return;
    }
    for (std::int64_t i = n - 2; i >= 0; --i)
        if (p[i] != 0) {
            const T t = Inc(p[i + 1]);
            if (t < p[i]) p[i] = t;
        }
}

// The distance from the top-left pixel to its nearest zero pixel (chessboard or city block), by
// rings of growing distance; -1 when the image holds no zero pixel. As the top-left pixel's
// starting value it is exactly what the passes would give it, so the forward pass never carries
// a value larger than the true distance.
template <class T>
std::int64_t TopLeftDistance(const T* p, std::int32_t h, std::int32_t w, bool eight) {
    const std::int64_t last = eight ? std::max(h, w) - 1 : std::int64_t{h} + w - 2;
    for (std::int64_t k = 0; k <= last; ++k) {
        if (eight) {
            if (k < h)
                for (std::int64_t x = 0; x <= std::min<std::int64_t>(k, w - 1); ++x)
                    if (p[k * w + x] == 0) return k;
            if (k < w)
                for (std::int64_t y = 0; y < std::min<std::int64_t>(k, h); ++y)
                    if (p[y * w + k] == 0) return k;
        } else {
            for (std::int64_t y = std::max<std::int64_t>(0, k - (w - 1)); y <= std::min<std::int64_t>(k, h - 1); ++y)
                if (p[y * w + (k - y)] == 0) return k;
        }
    }
    return -1;
}

// R(x): x + 0.5 truncated toward zero.
std::int32_t RoundWeight(double x) { return TruncToInt32(x + 0.5); }

}  // namespace


template <class T>
void DistanceT(IntImage<T>& image, Connected connected) {
    if (!image.IsInitialised()) return RaiseOrDefer(kDistanceName, "image is not initialised");
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    T* p = image.GetFirstPixelPtr();
    if (h == 1 && w == 1) return;
    if (h == 1 || w == 1) return DistanceSequence(p, std::int64_t{h} * w);
    const bool eight = connected == Connected::EightConnected;
    const std::int64_t start = TopLeftDistance(p, h, w, eight);
    if (start < 0) {  // no background: nothing has a distance
        std::fill_n(p, image.NrPixels(), T(0));
        return;
    }
    KORV_DISPATCH_IN(distance_detail::, UnitPasses<T>)(p, h, w, eight, static_cast<T>(start));
}

template <class T>
void DistanceT(IntImage<T>& image, const Mask<int>& forward, const Mask<int>& backward) {
    if (!image.IsInitialised()) return RaiseOrDefer(kDistanceName, "image is not initialised");
    if (forward.size == 0 || backward.size == 0) return RaiseOrDefer(kDistanceName, " mask.size == 0");
    if (forward.height != backward.height || forward.width != backward.width)
        return RaiseOrDefer(kDistanceName, "height and width of both masks should be the same");
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    // Both passes are prepared before the first pixel is written, so a refused mask changes nothing.
    const distance_detail::ChamferPass<T> down(forward, h, w, true), up(backward, h, w, false);
    if (!down.valid || !up.valid) return;
    KORV_DISPATCH_IN(distance_detail::, ChamferPasses<T>)(image.GetFirstPixelPtr(), w, down, up);
}

void EuclideanDistanceMasks(EDTMask mask, double precision, double ydivx, Mask<int>& forward, Mask<int>& backward) {
    const int which = static_cast<int>(mask);
    if (which < 0 || which > 2) return RaiseOrDefer(kEuclideanName, "invalid mask parameter");
    const std::int32_t n = 3 + 2 * which, r = n / 2;
    std::vector<int> down(static_cast<std::size_t>(n) * n, 0), up(down.size(), 0);
    // Only steps whose components have no common factor: the others are sums of shorter ones.
    for (std::int32_t dy = -r; dy <= 0; ++dy)
        for (std::int32_t dx = -r; dx <= r; ++dx) {
            if (dy == 0 && dx >= 0) continue;
            const std::int32_t a = std::abs(dx), b = -dy;
            if (std::gcd(a, b) != 1) continue;
            const double across = a * precision, vertical = b * precision * ydivx;
            const int weight = b == 0   ? RoundWeight(precision)
                               : a == 0 ? RoundWeight(precision * ydivx)
                                        : RoundWeight(std::sqrt(across * across + vertical * vertical));
            down[static_cast<std::size_t>((dy + r) * n + (dx + r))] = weight;
            up[static_cast<std::size_t>((-dy + r) * n + (-dx + r))] = weight;
        }
    forward.Set(n, n, r, r, std::move(down));
    backward.Set(n, n, r, r, std::move(up));
}

template <class T>
void EuclideanDistanceT(IntImage<T>& image, EDTMask mask, EDTScale scale, double precision, double ydivx) {
    if (!image.IsInitialised()) return RaiseOrDefer(kEuclideanName, "image is not initialised");
    const int which = static_cast<int>(mask);
    if (which < 0 || which > 2) return RaiseOrDefer(kEuclideanName, "invalid mask parameter");
    Mask<int> forward, backward;
    EuclideanDistanceMasks(mask, precision, ydivx, forward, backward);
    DistanceT(image, forward, backward);
    if (scale != EDTScale::ScaleEDT) return;
    const double half = (precision - 1.0) / 2.0;
    T* p = image.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < image.NrPixels(); ++i)
        p[i] = NumericCast<T>((static_cast<double>(p[i]) + half) / precision);
}

#define KORV_INSTANTIATE(T)                                                                      \
    template void DistanceT(IntImage<T>&, Connected);                                            \
    template void DistanceT(IntImage<T>&, const Mask<int>&, const Mask<int>&);                  \
    template void EuclideanDistanceT(IntImage<T>&, EDTMask, EDTScale, double, double);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3

#endif
