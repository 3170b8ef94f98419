/*
 * Follows the boundary of a labelled blob from a given pixel and stores it as a start point plus
 * direction codes, then turns such chains back into points, a length or a longest line.
 * TrackBoundary chooses 4 or 8 directions from the image's connectivity and records the choice in
 * chain.type; both cases share one tracer. A completed chain is a closed loop whose last code
 * leads back to the start. Its readers interpret the codes by chain.type, so the two must agree.
 */
#include "ops/blobs/chain_code.h"
#include "core/pixel_type_lists.h"

#include <array>

#include "base/error.h"
#include "core/line_geometry.h"

namespace QZ_Korvcore_V3 {

namespace {
// Codes run clockwise with y growing downwards: 0 is east, 2 south, and odd codes are the
// diagonals.
constexpr std::array<int, 8> kDx8 = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr std::array<int, 8> kDy8 = {0, 1, 1, 1, 0, -1, -1, -1};
constexpr std::array<int, 4> kDx4 = {1, 0, -1, 0};
constexpr std::array<int, 4> kDy4 = {0, 1, 0, -1};

// N directions: dx, dy, the direction tried first after a step, and the one the first step
// starts its search with.
template <int N>
struct Compass {
    static constexpr int Dx(int d) { return N == 8 ? kDx8[d] : kDx4[d]; }
    static constexpr int Dy(int d) { return N == 8 ? kDy8[d] : kDy4[d]; }
    // Turns back just far enough to miss a pixel the previous search already rejected: after step
    // 0 or step 1 the search starts at 7, because 6 would lead to such a pixel.
    static constexpr int FirstAfter(int d) { return N == 4 ? (d + 3) % 4 : (d % 2 == 0 ? (d + 7) % 8 : (d + 6) % 8); }
    static constexpr int kInitial = N == 4 ? 3 : 5;  // N, or NW
};

template <int N, class T>
void Trace(const IntImage<T>& image, std::int32_t label, const XYCoord& start, ChainCode& chain, const char* name) {
    if (!image.IsInitialised()) return RaiseOrDefer(name, "image is not initialised");
    const char* broken = N == 8 ? "image is not a labeled 8 connected image" : "image is not a labeled 4 connected image";
    const std::int32_t w = image.GetWidth(), h = image.GetHeight();
    auto inside = [&](std::int32_t x, std::int32_t y) { return x >= 1 && y >= 1 && x <= w - 2 && y <= h - 2; };
    // The range test must come first, as it keeps PixelAt from being called outside the image.
    if (!inside(start.x, start.y) || static_cast<std::int32_t>(image.PixelAt(start.x, start.y)) != label)
        return RaiseOrDefer(name, broken);

    // Directions and their offsets twice over, so that a search starting anywhere runs on
    // without wrapping.
    std::array<std::int64_t, 2 * N> offset{};
    std::array<int, 2 * N> dx{}, dy{};
    for (int d = 0; d < 2 * N; ++d) {
        dx[d] = Compass<N>::Dx(d % N);
        dy[d] = Compass<N>::Dy(d % N);
        // Assumes rows lie w pixels apart: with w = 100, direction 5 is -1 - 100 = -101.
        offset[d] = dx[d] + static_cast<std::int64_t>(dy[d]) * w;
    }
    // The checks above leave start and codes as they were; an error during the walk leaves the
    // codes gathered so far.
    chain.start = start;
    chain.codes.clear();

    const T* const origin = &image.PixelAt(start.x, start.y);
    auto carries = [&](const T* p) { return static_cast<std::int32_t>(*p) == label; };
    int d = -1;
    for (int k = 0; k < N && d < 0; ++k) {
        const int e = (Compass<N>::kInitial + k) % N;
        if (carries(origin + offset[e])) d = e;
    }
    if (d < 0) return;  // a one-pixel blob
    std::int32_t x = start.x + dx[d], y = start.y + dy[d];
    const T* cur = origin + offset[d];
    const T* const second = cur;
    chain.codes.push_back(d);
    for (;;) {
        // The blob must not reach the frame: the neighbours are read without bounds tests.
        if (!inside(x, y)) return RaiseOrDefer(name, broken);
        const T* const left = cur;
        int e = Compass<N>::FirstAfter(d);
        // N tries include the way back, so a line one pixel wide is retraced. FirstAfter is at
        // most N - 1, which keeps e within the doubled tables.
        const int last = e + N;
        while (e < last && !carries(cur + offset[e])) ++e;
        if (e == last) return RaiseOrDefer(name, broken);
        d = e < N ? e : e - N;
        chain.codes.push_back(d);
        cur += offset[d];
        x += dx[d];
        y += dy[d];
        // Being back at the start is not enough, since a boundary can pass through it more than
        // once; the walk ends when the first step is repeated, and that repeat is dropped. Two
        // pixels side by side give 0, 4, 0, stored as 0, 4.
        if (left == origin && cur == second) {
            chain.codes.pop_back();
            return;
        }
    }
}
}  // namespace

// Leaves chain.type alone, as TrackBoundaryCC8 does, so a direct caller has to set it.
template <class T>
void TrackBoundaryCC4(const IntImage<T>& image, std::int32_t label, const XYCoord& start, ChainCode& chain) {
    Trace<4>(image, label, start, chain, "TrackBoundaryCC4");
}

template <class T>
void TrackBoundaryCC8(const IntImage<T>& image, std::int32_t label, const XYCoord& start, ChainCode& chain) {
    Trace<8>(image, label, start, chain, "TrackBoundaryCC8");
}

template <class T>
void TrackBoundary(const IntImage<T>& image, std::int32_t label, const XYCoord& start, ChainCode& chain) {
    switch (image.GetConnected()) {
        case Connected::EightConnected:
            chain.type = ChainCodeType::ChainCode8;
            return TrackBoundaryCC8(image, label, start, chain);
        case Connected::FourConnected:
            chain.type = ChainCodeType::ChainCode4;
            return TrackBoundaryCC4(image, label, start, chain);
        default:
            return RaiseOrDefer("TrackBoundary", "image is not labeled");
    }
}

std::int32_t ChainCodeToXYCoordTab(const ChainCode& chain, XYCoordTab& points) {
    const bool eight = chain.type == ChainCodeType::ChainCode8;
    points.clear();
    points.reserve(chain.codes.size() + 1);
    XYCoord p = chain.start;
    points.push_back(p);
    for (std::int32_t code : chain.codes) {
        const int d = eight ? code & 7 : code & 3;
        p.x += eight ? kDx8[d] : kDx4[d];
        p.y += eight ? kDy8[d] : kDy4[d];
        points.push_back(p);
    }
    // The last code returns to the start, which is already in the table. A chain without codes
    // therefore gives no points.
    points.pop_back();
    return static_cast<std::int32_t>(points.size());
}

double ChainCodeLength(const ChainCode& chain) {
    if (chain.type != ChainCodeType::ChainCode8) return static_cast<double>(chain.codes.size());
    // Odd codes are diagonal steps and weigh more: codes 0, 3, 6 give 2 * 0.948 + 1.343 = 3.239.
    std::int64_t odd = 0;
    for (std::int32_t code : chain.codes) odd += code & 1;
    const auto even = static_cast<std::int64_t>(chain.codes.size()) - odd;
    return 0.948 * static_cast<double>(even) + 1.343 * static_cast<double>(odd);
}

std::pair<XYCoord, XYCoord> ChainCodeLongestLine(const ChainCode& chain) {
    XYCoordTab points;
    ChainCodeToXYCoordTab(chain, points);
    int i = 0, j = 0;
    const XYLine line = LongestLineBetweenCoords(points, i, j);
    return {line.start, line.end};
}

// The template bodies are visible here alone, so other sources can link only against the pixel
// types in this list.
#define KORV_INSTANTIATE(T)                                                                          \
    template void TrackBoundary(const IntImage<T>&, std::int32_t, const XYCoord&, ChainCode&);     \
    template void TrackBoundaryCC4(const IntImage<T>&, std::int32_t, const XYCoord&, ChainCode&);  \
    template void TrackBoundaryCC8(const IntImage<T>&, std::int32_t, const XYCoord&, ChainCode&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
