/*
 * Replaces each pixel by the mean or median of values picked from the mirrored pairs around it.
 * The public templates pass a reducer, SnnMean or SnnMedian, to SnnFilter, which checks the
 * arguments, settles the edges, lists the pair offsets once and calls the reducer for each pixel
 * with a whole window. The reducer asks Kept for one value per pair. EdgeExtend runs the same
 * function again on an enlarged copy of src.
 */
#include "ops/filters/snn_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/error.h"
#include "core/image_classes.h"
#include "core/pixel_type_lists.h"
#include "ops/borders_draw/borders.h"
#include "ops/borders_draw/fix_edges.h"

namespace QZ_Korvcore_V3 {

namespace {

// The effective radius, or 0 when it is below 1, not a number or beyond an int.
std::int32_t EffectiveRadius(double radius) {
    const double r = std::trunc(radius + 0.5);
    // The negated test also catches NaN, and the upper bound comes before the cast, which is
    // undefined for values outside int32. A radius of 1.5 gives 2, 0.4 gives 0.
    if (!(r >= 1.0) || r > 2147483647.0) return 0;
    return static_cast<std::int32_t>(r);
}

// The value of the pair nearer to c; the second on a tie or when a comparison involves NaN.
template <class T>
T Kept(T c, T first, T second) {
    if constexpr (std::is_integral_v<T>) {
        auto distance = [](std::int32_t a, std::int32_t b) {
            // Subtracting unsigned wraps on overflow, where a signed subtraction would be
            // undefined.
            const std::int32_t d = static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
            return d < 0 ? static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(d)) : d;
        };
        // With c = 10, the pair 8 and 13 gives 8 (distance 2 against 3); 8 and 12 tie and give 12.
        return distance(c, first) < distance(c, second) ? first : second;
    } else {
        return std::abs(c - first) < std::abs(c - second) ? first : second;
    }
}

struct SnnMean {
    template <class T>
    static T Of(const T* p, const std::vector<std::int64_t>& pairs, std::vector<T>&) {
        const T c = *p;
        if constexpr (std::is_integral_v<T>) {
            std::uint32_t sum = 0;  // 32-bit two's complement
            for (std::int64_t o : pairs) sum += static_cast<std::uint32_t>(static_cast<std::int32_t>(Kept(c, p[o], p[-o])));
            // The count is cast to signed because an unsigned divisor would turn a negative sum
            // into a huge one: -7 over 4 pairs gives -1.
            return static_cast<T>(static_cast<std::int32_t>(sum) / static_cast<std::int32_t>(pairs.size()));
        } else {
            T sum = 0;
            for (std::int64_t o : pairs) sum += Kept(c, p[o], p[-o]);
            return sum / static_cast<T>(pairs.size());
        }
    }
};

struct SnnMedian {
    template <class T>
    static T Of(const T* p, const std::vector<std::int64_t>& pairs, std::vector<T>& work) {
        const T c = *p;
        // nth_element reorders work, so every slot is refilled for each pixel; work must already
        // hold pairs.size() elements.
        for (std::size_t k = 0; k < pairs.size(); ++k) work[k] = Kept(c, p[pairs[k]], p[-pairs[k]]);
        const auto mid = work.begin() + static_cast<std::ptrdiff_t>(work.size() / 2);
        std::nth_element(work.begin(), mid, work.end());
        return *mid;
    }
};

template <class Reduce, class T>
void SnnFilter(const char* name, const NumImage<T>& src, NumImage<T>& dest, double radius, FixEdge edge) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, "src is not initialised");
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr())
        return RaiseOrDefer(name, "src and dest are the same image");
    const std::int32_t r = EffectiveRadius(radius);
    if (r < 1) return RaiseOrDefer(name, "radius must be >= 1");
    // A window of one cell has no pairs: the mean would divide by zero and the median read an
    // empty vector.
    if (r == 1) {
        dest = src;
        if constexpr (std::is_integral_v<T>) {
            auto* to = dynamic_cast<IntImage<T>*>(&dest);
            const auto* from = dynamic_cast<const IntImage<T>*>(&src);
            if (to && from) to->SetConnected(from->GetConnected());
        }
        return;
    }
    const std::int32_t reach = r - 1;
    if (edge == EdgeExtend) {
        NumImage<T> framed;
        ExtendBorder(src, framed, reach, reach, reach, reach);
        if (!framed.IsInitialised()) return;
        // The frame adds reach cells per side and EdgeRemove trims them again, so dest ends at
        // src's size: 10 x 10 with reach 2 goes through 14 x 14.
        SnnFilter<Reduce>(name, framed, dest, radius, EdgeRemove);
        return;
    }
    const std::int64_t h = src.GetHeight(), w = src.GetWidth();
    const std::int64_t rows = h - 2 * std::int64_t{reach}, cols = w - 2 * std::int64_t{reach};
    const bool remove = edge == EdgeRemove;
    if (remove) {
        if (rows < 1 || cols < 1) return RaiseOrDefer("ROI", "height or width <= 0");
        dest.Resize(HeightWidth(static_cast<std::int32_t>(rows), static_cast<std::int32_t>(cols)));
    } else {
        dest.Resize(src.GetHeightWidth());
        if (!dest.IsInitialised()) return;
        FixEdgeStrips(src, dest, edge, reach, reach, reach, reach);
        if (DeferredErrorPending()) return;
    }
    if (!dest.IsInitialised() || rows < 1 || cols < 1) return;

    // The first member of every pair, in pair order; the second lies mirrored through the centre.
    std::vector<std::int64_t> pairs;
    // Whole rows above the centre, then the cells to its left, so no pair comes twice and the
    // centre is left out. With reach 1 and w = 10 the offsets are -11, -10, -9 and -1.
    for (std::int64_t dy = -reach; dy <= 0; ++dy)
        for (std::int64_t dx = -reach; dx <= (dy < 0 ? reach : -1); ++dx) pairs.push_back(dy * w + dx);
    std::vector<T> work(pairs.size());
    const T* from = src.GetFirstPixelPtr();
    T* to = dest.GetFirstPixelPtr();
    const std::int64_t destW = dest.GetWidth();
    for (std::int64_t y = 0; y < rows; ++y) {
        // Starting reach cells in from the top and left keeps p[o] and p[-o] inside src.
        const T* p = from + (y + reach) * w + reach;
        T* out = remove ? to + y * destW : to + (y + reach) * destW + reach;
        for (std::int64_t x = 0; x < cols; ++x) out[x] = Reduce::Of(p + x, pairs, work);
    }
}

}  // namespace

template <class T>
void SNN_MeanFilter(const NumImage<T>& src, NumImage<T>& dest, SnnRadius<T> radius, FixEdge edge) {
    SnnFilter<SnnMean>("SNN_MeanFilter", src, dest, static_cast<double>(radius), edge);
}

template <class T>
void SNN_MedianFilter(const NumImage<T>& src, NumImage<T>& dest, SnnRadius<T> radius, FixEdge edge) {
    SnnFilter<SnnMedian>("SNN_MedianFilter", src, dest, static_cast<double>(radius), edge);
}

#define KORV_INSTANTIATE(T)                                                               \
    template void SNN_MeanFilter(const NumImage<T>&, NumImage<T>&, SnnRadius<T>, FixEdge); \
    template void SNN_MedianFilter(const NumImage<T>&, NumImage<T>&, SnnRadius<T>, FixEdge);
// The template bodies are visible only in this .cpp, so other sources can link only to the types
// instantiated here.
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
