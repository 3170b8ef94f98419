// The bilinear zoom of the ordinal images.

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/bilinear.h"
#include "ops/geometry/bilinear_sample.h"
#include "ops/geometry/zoom.h"
#include "ops/geometry/zoom_bands.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {
using bilinear_detail::Cross;
using bilinear_detail::Interpolate;
using bilinear_detail::Linear;

constexpr double kMinFactor = 0.000001;
constexpr double kSizeLimit = 2147483648.0;  // 2^31

// Where destination index i samples: the floor of i / factor and the fraction above it.
struct Step {
    std::int32_t index;
    double fraction;
};
Step StepOf(std::int64_t i, double factor) {
    const double s = static_cast<double>(i) / factor;
    const double f = std::floor(s);
    return {static_cast<std::int32_t>(f), s - f};
}

// Per destination value of a row: the offset of its left source value and its fraction.
struct ColumnTable {
    std::vector<std::int32_t> offset;
    std::vector<double> fraction;
    std::int32_t inner = 0;  // values before this one have a right-hand neighbour
};

ColumnTable ColumnsOf(const ZoomRows& g) {
    const std::int64_t bands = g.bands;
    const auto n = static_cast<std::size_t>(g.newWidth * bands);
    ColumnTable t{std::vector<std::int32_t>(n), std::vector<double>(n), 0};
    std::int32_t innerPixels = 0;
    for (std::int32_t j = 0; j < g.newWidth; ++j) {
        const Step s = StepOf(j, g.factorX);
        // The columns ascend, so those that interpolate come first.
        if (s.index <= g.srcWidth - 2) innerPixels = j + 1;
        for (std::int64_t b = 0; b < bands; ++b) {
            const auto e = static_cast<std::size_t>(j * bands + b);
            t.offset[e] = static_cast<std::int32_t>(s.index * bands + b);
            t.fraction[e] = s.fraction;
        }
    }
    t.inner = static_cast<std::int32_t>(innerPixels * bands);
    return t;
}

// The left and right values the interpolating destination values take from a source row, in
// destination order, so the interpolation reads them in vector lanes without gathering. Two rows
// are kept: the rows of an enlargement gather each source row once.
template <class T>
class GatheredRows {
public:
    GatheredRows(const T* from, std::int64_t stride, const ColumnTable& t, std::int32_t bands)
        : from_(from), stride_(stride), t_(t), bands_(bands) {
        for (Slot& s : slots_) s.left.resize(static_cast<std::size_t>(t.inner)), s.right.resize(s.left.size());
    }
    // Source row r, gathered now unless it is held; the row `keep` stays held.
    const std::pair<const T*, const T*> Row(std::int64_t r, std::int64_t keep) {
        Slot* slot = slots_[0].row == r ? &slots_[0] : slots_[1].row == r ? &slots_[1] : nullptr;
        if (slot == nullptr) {
            slot = slots_[0].row == keep ? &slots_[1] : &slots_[0];
            Gather(from_ + r * stride_, slot->left.data(), slot->right.data());
            slot->row = r;
        }
        return {slot->left.data(), slot->right.data()};
    }

private:
    struct Slot {
        std::int64_t row = -1;
        std::vector<T> left, right;
    };
    // Left and right together: in one pass their reads share cache lines, which measured faster
    // than two gathers in vector lanes.
    void Gather(const T* __restrict row, T* __restrict left, T* __restrict right) const {
        const std::int32_t* __restrict offset = t_.offset.data();
        const std::int32_t n = t_.inner, bands = bands_;
        for (std::int32_t e = 0; e < n; ++e) {
            left[e] = row[offset[e]];
            right[e] = row[offset[e] + bands];
        }
    }
    const T* from_;
    std::int64_t stride_;
    const ColumnTable& t_;
    std::int32_t bands_;
    Slot slots_[2];
};

// One destination row from source rows r and r + 1 (row r alone when the sample lies on or past
// the last source row, `lastRow` then true). The values past `inner` take the last column.
template <class T>
void ZoomRow(GatheredRows<T>& gathered, const T* __restrict row, std::int64_t r, std::int64_t stride, bool lastRow,
             double fy, const ColumnTable& t, std::int32_t bands, std::int32_t lastPixel, T* __restrict out,
             std::int32_t n) {
    const double* __restrict fraction = t.fraction.data();
    const std::int32_t inner = t.inner;
    const auto [left0, right0] = gathered.Row(r, r + 1);
    const T* __restrict l0 = left0;
    const T* __restrict r0 = right0;
    if (lastRow) {
#pragma omp simd
        for (std::int32_t e = 0; e < inner; ++e) out[e] = Linear(l0[e], r0[e], fraction[e]);
        for (std::int32_t e = inner; e < n; ++e) out[e] = row[lastPixel + (e - inner) % bands];
        return;
    }
    const auto [left1, right1] = gathered.Row(r + 1, r);
    const T* __restrict l1 = left1;
    const T* __restrict r1 = right1;
#pragma omp simd
    for (std::int32_t e = 0; e < inner; ++e)
        out[e] = Interpolate<Cross::RightFirst>(l0[e], r0[e], l1[e], r1[e], fraction[e], fy);
    const T* __restrict below = row + stride;
    for (std::int32_t e = inner; e < n; ++e) {
        const std::int32_t ix = lastPixel + (e - inner) % bands;
        out[e] = Linear(row[ix], below[ix], fy);
    }
}
}  // namespace

template <class T>
void Zoom(const NumImage<T>& src, NumImage<T>& dest, double factorX, double factorY,
          PixelInterpolation interpolation) {
    static constexpr const char* kName = "Zoom";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(kName, "src and dest are the same image");
    if (!(factorX > kMinFactor)) return RaiseOrDefer(kName, "factorX <= 0");
    if (!(factorY > kMinFactor)) return RaiseOrDefer(kName, "factorY <= 0");
    if (interpolation == PixelInterpolation::NearestPixelInterpolation) return Zoom(src, dest, factorX, factorY);

    const std::int32_t srcHeight = src.GetHeight(), srcWidth = src.GetWidth();
    const double heightD = srcHeight * factorY + 0.5, widthD = srcWidth * factorX + 0.5;
    if (heightD < 1.0 || widthD < 1.0) return RaiseOrDefer(kName, "image too small");
    if (!(heightD < kSizeLimit) || !(widthD < kSizeLimit)) return RaiseOrDefer(kName, "resulting image too large");
    const auto newHeight = static_cast<std::int32_t>(heightD), newWidth = static_cast<std::int32_t>(widthD);
    if (!ImageSizeAllowed(newHeight, newWidth, sizeof(T)))
        return RaiseOrDefer(kName, ImageTooLargeMessage(newHeight, newWidth));

    dest.ResizeUninitialised(HeightWidth(newHeight, newWidth));  // every pixel is written
    if (!dest.IsInitialised()) return;                             // allocation failure, already reported
    ZoomRowsBilinear(src.GetFirstPixelPtr(),
                     ZoomRows{srcHeight, srcWidth, srcWidth, 1, newHeight, newWidth, factorX, factorY},
                     dest.GetFirstPixelPtr());
}

template <class T>
void ZoomRowsBilinear(const T* from, const ZoomRows& g, T* to) {
    const ColumnTable columns = ColumnsOf(g);
    const std::int64_t rowValues = g.newWidth * static_cast<std::int64_t>(g.bands);
    const auto lastPixel = static_cast<std::int32_t>((g.srcWidth - 1) * static_cast<std::int64_t>(g.bands));
    ParallelRanges(UseParallel(OpCode::ZoomBilinear, g.newHeight * rowValues), g.newHeight,
                   [&](std::int64_t begin, std::int64_t end) {
        GatheredRows<T> gathered(from, g.srcStride, columns, g.bands);
        for (std::int64_t i = begin; i < end; ++i) {
            const Step r = StepOf(i, g.factorY);
            const bool lastRow = r.index >= g.srcHeight - 1;
            const std::int64_t sourceRow = lastRow ? g.srcHeight - 1 : r.index;
            ZoomRow(gathered, from + sourceRow * g.srcStride, sourceRow, g.srcStride, lastRow, r.fraction, columns,
                    g.bands, lastPixel, to + i * rowValues, static_cast<std::int32_t>(rowValues));
        }
    });
}

template <class T>
void Zoom(const NumImage<T>& src, NumImage<T>& dest, const HeightWidth& newSize, PixelInterpolation interpolation) {
    // An empty source has no size to divide by; the factor form reports it.
    if (!src.IsInitialised()) return Zoom(src, dest, 0.0, 0.0, interpolation);
    Zoom(src, dest, static_cast<double>(newSize.width) / src.GetWidth(),
         static_cast<double>(newSize.height) / src.GetHeight(), interpolation);
}

#define KORV_INSTANTIATE(T)                                                                     \
    template void Zoom(const NumImage<T>&, NumImage<T>&, double, double, PixelInterpolation);     \
    template void Zoom(const NumImage<T>&, NumImage<T>&, const HeightWidth&, PixelInterpolation); \
    template void ZoomRowsBilinear(const T*, const ZoomRows&, T*);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
