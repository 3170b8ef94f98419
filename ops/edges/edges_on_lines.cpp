#include "ops/edges/edges_on_lines.h"

#include <cmath>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "base/error.h"
#include "core/line_geometry.h"
#include "core/pixel_type_lists.h"
#include "ops/geometry/line_resampling.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr double kZero = 1e-5;

// D and S are held in 32 bits for the integer pixels, so no 8- or 16-bit difference wraps.
template <class T>
using Diff = std::conditional_t<std::is_integral_v<T>, std::int32_t, T>;

template <class V>
int Sign(V v) {
    return (v > V(0)) - (v < V(0));
}

// a - b, and |x|, wrapping in 32 bits for the integer pixels as the arithmetic there is defined.
template <class V>
V Minus(V a, V b) {
    if constexpr (std::is_integral_v<V>) return static_cast<V>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
    else return a - b;
}
template <class V>
V Magnitude(V x) {
    return x < V(0) ? Minus(V(0), x) : x;
}

// D[k] and S[k] for k = 1 .. n - 2 (entries 0 and n - 1 stay 0).
template <class T>
void Differences(const std::vector<T>& v, std::vector<Diff<T>>& d, std::vector<Diff<T>>& s) {
    const std::size_t n = v.size();
    d.assign(n, Diff<T>(0));
    s.assign(n, Diff<T>(0));
    for (std::size_t k = 1; k + 1 < n; ++k) {
        const Diff<T> before = v[k - 1], here = v[k], after = v[k + 1];
        d[k] = Magnitude(Minus(after, before));
        if constexpr (std::is_integral_v<T>) s[k] = Minus(Minus(Minus(here, before), after), Minus(Diff<T>(0), here));
        else s[k] = Diff<T>(2) * here - before - after;
    }
}

// c[pos] + g (c[pos - 1] - c[pos]) with g from the two second differences around the zero.
Coord2D Interpolate(const Coord2D& previous, const Coord2D& at, double sPrevious, double sAt, bool zeroBelow) {
    const double absAt = std::fabs(sAt);
    const bool zero = zeroBelow ? absAt < kZero : absAt <= kZero;
    const double g = zero ? 0.0 : 1.0 / (std::fabs(sPrevious) / absAt + 1.0);
    return {at.x + g * (previous.x - at.x), at.y + g * (previous.y - at.y)};
}

// The strongest zero crossing of S: its sample, or 0 when there is none. `exactZero` makes only
// an S of exactly 0 count as zero (scan lines); otherwise |S| < 1e-5 does.
template <class T>
std::size_t StrongestCrossing(const std::vector<Diff<T>>& d, const std::vector<Diff<T>>& s, bool exactZero) {
    const std::size_t n = d.size();
    Diff<T> best = 0;
    std::size_t pos = 0;
    for (std::size_t i = 2; i + 3 <= n; ++i) {
        const bool zero = exactZero ? s[i] == Diff<T>(0) : std::fabs(static_cast<double>(s[i])) < kZero;
        const bool crossing = Sign(s[i - 1]) * Sign(s[i]) < 0;
        if ((crossing || zero) && d[i] >= best) {
            best = d[i];
            pos = i;
        }
    }
    return pos;
}

// n samples about one pixel apart, at least 5.
int LineSamples(const Coord2D& start, const Coord2D& end) {
    const double dx = start.x - end.x, dy = start.y - end.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // Both ends lie inside an image, so the length stays far below the int range.
    const int n = static_cast<int>(length + 0.5) + 1;
    return n < 5 ? 5 : n;
}

template <class T>
bool CheckLine(const char* name, const OrdImage<T>& image, const Coord2D& start, const Coord2D& end) {
    if (!image.IsInitialised()) return RaiseOrDefer(name, "image is not initialised"), false;
    if (!image.IsInImage(start)) return RaiseOrDefer(name, "start coordinate outsite of image"), false;
    if (!image.IsInImage(end)) return RaiseOrDefer(name, "end coordinate outsite of image"), false;
    return true;
}
}  // namespace

template <class T>
bool FindEdgeOnLine(const OrdImage<T>& image, const Coord2D& start, const Coord2D& end, Coord2D& edge) {
    if (!CheckLine("FindEdgeOnLine", image, start, end)) return false;
    Coord2DTab c;
    std::vector<T> v;
    ResampleLineToTab(image, start, end, LineSamples(start, end), c, v);
    std::vector<Diff<T>> d, s;
    Differences(v, d, s);
    const std::size_t pos = StrongestCrossing<T>(d, s, false);
    if (pos == 0) {
        edge = {(start.x + end.x) / 2, (start.y + end.y) / 2};
        return false;
    }
    edge = Interpolate(c[pos - 1], c[pos], static_cast<double>(s[pos - 1]), static_cast<double>(s[pos]), false);
    return true;
}

template <class T>
int FindEdgesOnLine(const OrdImage<T>& image, const Coord2D& start, const Coord2D& end, T minEdge,
                    Coord2DTab& edgeTab) {
    if (!CheckLine("FindEdgesOnLine", image, start, end)) return 0;
    edgeTab.clear();
    const int n = LineSamples(start, end);
    edgeTab.reserve(static_cast<std::size_t>(n / 3));
    Coord2DTab c;
    std::vector<T> v;
    ResampleLineToTab(image, start, end, n, c, v);
    std::vector<Diff<T>> d, s;
    Differences(v, d, s);
    // An edge at the very start would need S before sample 0: the profile is taken to repeat its
    // first value there.
    if (n >= 2) s[0] = Minus(static_cast<Diff<T>>(v[0]), static_cast<Diff<T>>(v[1]));
    const Diff<T> threshold = minEdge;
    auto dAt = [&](std::ptrdiff_t k) { return k < 0 ? Diff<T>(0) : d[static_cast<std::size_t>(k)]; };

    Diff<T> peak = 0;
    for (std::ptrdiff_t i = 1; i + 1 < n; ++i) {
        const Diff<T> di = d[static_cast<std::size_t>(i)];
        if (di < threshold && peak == Diff<T>(0)) continue;
        if (di > peak) {
            peak = di;
            continue;
        }
        // The first difference stopped rising: its peak is at p, between p - 1 and p + 1 = i.
        const std::ptrdiff_t p = i - 1;
        std::ptrdiff_t a = di == peak ? p : (dAt(p - 1) >= di ? p - 1 : p);
        auto sAt = [&](std::ptrdiff_t k) { return static_cast<double>(s[static_cast<std::size_t>(k)]); };
        if (Sign(sAt(a)) * Sign(sAt(a + 1)) > 0) {
            a = dAt(p - 1) < di ? p - 1 : p;
            if (a < 0 || Sign(sAt(a)) * Sign(sAt(a + 1)) > 0) {
                edgeTab.push_back(c[static_cast<std::size_t>(p)]);
                break;
            }
        }
        const Coord2D& ca = c[static_cast<std::size_t>(a)];
        const Coord2D& cb = c[static_cast<std::size_t>(a + 1)];
        edgeTab.push_back(Interpolate(ca, cb, sAt(a), sAt(a + 1), true));
        peak = 0;
    }
    return static_cast<int>(edgeTab.size());
}

template <class T>
void FindSubEdgesInScanLines(const OrdImage<T>& image, const XYCoordTab& startLineTab, const XYCoordTab& endLineTab,
                             Coord2DTab& edgeTab) {
    static constexpr const char* kName = "FindSubEdgesInScanLines";
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "image is not initialised");
    if (startLineTab.size() != endLineTab.size())
        return RaiseOrDefer(kName, "startLineTab and endLineTab should be of the same size");
    edgeTab.assign(startLineTab.size(), Coord2D{});
    XYCoordTab pixels;
    std::vector<T> v;
    std::vector<Diff<T>> d, s;
    Coord2DTab c;
    for (std::size_t k = 0; k < startLineTab.size(); ++k) {
        const XYCoord& first = startLineTab[k];
        const XYCoord& last = endLineTab[k];
        BresenhamLine(first, last, pixels);
        v.resize(pixels.size());
        c.resize(pixels.size());
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            v[i] = image.PixelAt(pixels[i].x, pixels[i].y);
            c[i] = {static_cast<double>(pixels[i].x), static_cast<double>(pixels[i].y)};
        }
        Differences(v, d, s);
        const std::size_t pos = StrongestCrossing<T>(d, s, true);
        if (pos == 0)
            edgeTab[k] = {static_cast<double>((first.x + last.x) / 2), static_cast<double>((first.y + last.y) / 2)};
        else
            edgeTab[k] = Interpolate(c[pos - 1], c[pos], static_cast<double>(s[pos - 1]), static_cast<double>(s[pos]),
                                     false);
    }
}

#define KORV_INSTANTIATE(T)                                                                                     \
    template bool FindEdgeOnLine(const OrdImage<T>&, const Coord2D&, const Coord2D&, Coord2D&);                 \
    template int FindEdgesOnLine(const OrdImage<T>&, const Coord2D&, const Coord2D&, T, Coord2DTab&);           \
    template void FindSubEdgesInScanLines(const OrdImage<T>&, const XYCoordTab&, const XYCoordTab&, Coord2DTab&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
