/*
 * Measures each row or column of an image and stores one value per line in the pixel type.
 * TransitionsColumns and TransitionsRows count threshold crossings, while FindFirstTransitions
 * walks each line from the chosen side until a pixel qualifies. FindFirstEdges first builds an
 * image of edge strengths and hands it to FindFirstTransitions. The output is resized before it is
 * filled, so the crossing counts refuse one image as both source and output, whereas the searches
 * read from a copy or from the edge image.
 */
#include "ops/ordinal/line_transitions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {
// The count of a line in the pixel type: integers wrap, reals add 1 in their own precision.
template <class T>
T CountUp(T count) {
    // The step is taken in unsigned arithmetic because signed overflow is undefined: an 8-bit
    // signed 127 goes to 128 and is stored as -128. A float count stops growing at 16777216, where
    // adding 1 no longer changes it.
    if constexpr (std::is_floating_point_v<T>) return count + T{1};
    else return static_cast<T>(static_cast<std::make_unsigned_t<T>>(count) + 1u);
}

// Counts the crossings of one line of n pixels, `step` apart.
template <class T>
T LineTransitions(const T* p, std::int64_t n, std::int64_t step, T threshold) {
    T count{};
    // Needs n >= 1. With threshold 5 the pixels 2, 7, 8, 3 are below, not, not, below, which gives
    // 2 crossings.
    bool below = p[0] < threshold;
    for (std::int64_t i = 1; i < n; ++i) {
        const bool now = p[i * step] < threshold;
        if (now != below) count = CountUp(count);
        below = now;
    }
    return count;
}

// False means the error has been reported and the caller must return at once. The comma lets the
// void report and the false result share one return statement.
template <class T>
bool TransitionChecks(const char* name, const OrdImage<T>& src, const OrdImage<T>& dest) {
    if (!src.IsInitialised()) return RaiseOrDefer(name, "src is not initialised"), false;
    if (src.GetFirstPixelPtr() == dest.GetFirstPixelPtr()) return RaiseOrDefer(name, "src and dest are the same image"), false;
    return true;
}

// The first pixel at or beyond the threshold, walked with `step` from `first`; n when none.
template <class T>
std::int64_t FirstQualifying(const T* first, std::int64_t n, std::int64_t step, T threshold, bool bright) {
    for (std::int64_t i = 0; i < n; ++i) {
        const T v = first[i * step];
        // A NaN pixel or threshold fails both compares, so such a pixel is walked past, and a NaN
        // threshold yields n.
        if (bright ? v >= threshold : v <= threshold) return i;
    }
    return n;
}

bool MeaningfulViewPoint(ViewPoint vp) { return vp != ViewPoint::Back && vp != ViewPoint::Front; }

// The edge strength |a - b| of two pixels as its pixel type holds it.
template <class T>
T EdgeStrength(T a, T b) {
    if constexpr (std::is_floating_point_v<T>) {
        // Two 32-bit values can lie up to 4294967295 apart, so the difference is taken in 64 bits.
        // Truncating first means that 3.9 and 3.1 have strength 0, while 4.1 and 3.9 have strength
        // 1.
        const std::int64_t d = static_cast<std::int64_t>(TruncToInt32(a)) - TruncToInt32(b);
        return static_cast<T>(std::fabs(static_cast<double>(d)));
    } else {
        // The difference wraps to the type's width; the most negative value keeps its sign.
        const T d = static_cast<T>(static_cast<std::uint32_t>(static_cast<std::int32_t>(a)) -
                                   static_cast<std::uint32_t>(static_cast<std::int32_t>(b)));
        // For unsigned 8-bit pixels the order of a and b matters: 250 and 10 give 240, but 10 and
        // 250 give -240, which wraps to 16.
        return NumericCast<T>(std::fabs(static_cast<double>(d)));
    }
}
}  // namespace

template <class T>
void TransitionsColumns(const OrdImage<T>& src, OrdImage<T>& dest, T threshold) {
    if (!TransitionChecks("TransitionsColumns", src, dest)) return;
    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    dest.Resize(HeightWidth(1, w));
    if (!dest.IsInitialised()) return;
    // Row by row over all columns at once, so the image is read in its memory order.
    T* counts = dest.GetFirstPixelPtr();
    // Holds, for each column, whether the pixel in the row above was below the threshold; this is
    // what LineTransitions keeps in a single bool for one line.
    std::vector<char> below(static_cast<std::size_t>(w));
    const T* row = src.GetFirstPixelPtr();
    // The first row only sets the starting state, as a crossing needs two pixels. The counts are
    // zeroed here because CountUp reads them before writing.
    for (std::int32_t x = 0; x < w; ++x) {
        counts[x] = T{};
        below[x] = row[x] < threshold;
    }
    for (std::int32_t y = 1; y < h; ++y) {
        row += w;
        for (std::int32_t x = 0; x < w; ++x) {
            const char now = row[x] < threshold;
            if (now != below[x]) counts[x] = CountUp(counts[x]);
            below[x] = now;
        }
    }
}

template <class T>
void TransitionsRows(const OrdImage<T>& src, OrdImage<T>& dest, T threshold) {
    if (!TransitionChecks("TransitionsRows", src, dest)) return;
    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    dest.Resize(HeightWidth(h, 1));
    if (!dest.IsInitialised()) return;
    for (std::int32_t y = 0; y < h; ++y)
        dest.GetFirstPixelPtr()[y] =
            LineTransitions(src.GetFirstPixelPtr() + static_cast<std::int64_t>(y) * w, w, 1, threshold);
}

template <class T>
void FindFirstTransitions(const OrdImage<T>& src, OrdImage<T>& dest, T threshold, ViewPoint viewPoint,
                          ObjectBrightness objectBrightness) {
    static constexpr const char* kName = "FindFirstTransitions";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (!MeaningfulViewPoint(viewPoint))
        return RaiseOrDefer(kName, "vieuwpoints Front and Back have no meaning for this operator");
    // The same image as src and dest is read from a copy: dest is resized first.
    const bool sameImage = src.GetFirstPixelPtr() == dest.GetFirstPixelPtr();
    // Taken before dest.Resize, as are all sizes below, which come from this copy when src and
    // dest are one image.
    const OrdImage<T> copy = sameImage ? OrdImage<T>(src) : OrdImage<T>();
    const OrdImage<T>& from = sameImage ? copy : src;

    const std::int64_t h = from.GetHeight(), w = from.GetWidth();
    const bool columns = viewPoint == ViewPoint::Top || viewPoint == ViewPoint::Bottom;
    const std::int64_t lines = columns ? w : h, length = columns ? h : w;
    dest.Resize(columns ? HeightWidth(1, from.GetWidth()) : HeightWidth(from.GetHeight(), 1));
    if (!dest.IsInitialised()) return;
    const bool bright = objectBrightness == ObjectBrightness::BrightObject;
    const T* p = from.GetFirstPixelPtr();
    T* out = dest.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < lines; ++i) {
        const T* first = nullptr;
        std::int64_t step = 0;
        switch (viewPoint) {
            case ViewPoint::Top: first = p + i, step = w; break;
            case ViewPoint::Bottom: first = p + (h - 1) * w + i, step = -w; break;
            case ViewPoint::Left: first = p + i * w, step = 1; break;
            default: first = p + i * w + w - 1, step = -1; break;
        }
        // A hit lies in 0 to length - 1, so length itself marks a miss as long as T can hold it.
        // In an unsigned 8-bit image a miss on a line of 300 pixels is stored as 300 - 256 = 44,
        // which looks like a hit.
        out[i] = NumericCast<T>(FirstQualifying(first, length, step, threshold, bright));
    }
}

template <class T>
void FindFirstEdges(const OrdImage<T>& src, OrdImage<T>& dest, T minEdge, ViewPoint viewPoint) {
    static constexpr const char* kName = "FindFirstEdges";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    if (!MeaningfulViewPoint(viewPoint))
        return RaiseOrDefer(kName, "vieuwpoint Front and Back have no meaning for this operator");
    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    const bool alongRows = viewPoint == ViewPoint::Left || viewPoint == ViewPoint::Right;
    // The strengths go into an image of their own: neighbours must be read unchanged while they
    // are computed, and dest may then be src.
    OrdImage<T> edges(src.GetHeightWidth());
    for (std::int32_t y = 0; y < h; ++y) {
        for (std::int32_t x = 0; x < w; ++x) {
            // Clamping the index makes a border pixel its own neighbour, so a line of one pixel
            // has strength 0. The row 50, 50, 10, 10 gives 0, 40, 40, 0; with minEdge 40 the
            // distance is 1 from Left and also 1 from Right.
            const T before = alongRows ? src.PixelAt(std::max(x - 1, 0), y) : src.PixelAt(x, std::max(y - 1, 0));
            const T after = alongRows ? src.PixelAt(std::min(x + 1, w - 1), y) : src.PixelAt(x, std::min(y + 1, h - 1));
            edges.PixelAt(x, y) = EdgeStrength(before, after);
        }
    }
    // BrightObject selects the >= compare, so a strength equal to minEdge already counts as an
    // edge.
    FindFirstTransitions(edges, dest, minEdge, viewPoint, ObjectBrightness::BrightObject);
}

#define KORV_INSTANTIATE(T)                                                                           \
    template void TransitionsColumns(const OrdImage<T>&, OrdImage<T>&, T);                            \
    template void TransitionsRows(const OrdImage<T>&, OrdImage<T>&, T);                               \
    template void FindFirstTransitions(const OrdImage<T>&, OrdImage<T>&, T, ViewPoint, ObjectBrightness); \
    template void FindFirstEdges(const OrdImage<T>&, OrdImage<T>&, T, ViewPoint);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
