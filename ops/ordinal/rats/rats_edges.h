#pragma once
// The edge image shared by the global and the local selection: the Sobel magnitude of the
// source, optionally weighted by a roi, with the magnitudes in [0, minEdge] cleared.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "core/image_classes.h"
#include "core/image_operators.h"
#include "ops/edges/gradient_operators.h"
#include "core/base/parallel_loop.h"
#include "core/base/sqrt_table.h"
#include "ops/ordinal/select_replace.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3::rats_detail {

// True when a called operation recorded an error inside a parallel region: the caller must not
// compute on what it left.
inline bool ErrorRecorded() { return InParallelRegion() && DeferredErrorPending(); }

// Fills edges; false when an error was recorded instead of raised.
template <class T>
bool EdgeImage(const OrdImage<T>& image, const std::type_identity_t<OrdImage<T>>* roi, T minEdge, OrdImage<T>& edges) {
    OrdImage<T> direction;  // required by the operator, never written with the magnitude alone
    Sobel(image, edges, direction, GradientMagnitude, T(100), T(0));
    if (ErrorRecorded()) return false;
    if (roi != nullptr) {
        edges *= *roi;
        if (ErrorRecorded()) return false;
    }
    SetSelectedToValue(edges, T(0), minEdge, T(0));
    return !ErrorRecorded();
}

// v kept in the 8-bit type T and read back, on the bits, so that a loop runs in vector lanes.
template <class T>
inline std::int32_t LowByte(std::int32_t v) {
    static_assert(sizeof(T) == 1);
    if constexpr (std::is_signed_v<T>) return ((v & 0xFF) ^ 0x80) - 0x80;
    else return v & 0xFF;
}

// One bit of the integer square root, from the highest: k + bit when its square is not past s.
inline std::int32_t RootBit(std::int32_t k, std::int32_t bit, std::int32_t s) {
    return (k + bit) * (k + bit) <= s ? k + bit : k;
}

// The gradient magnitude of two 8-bit derivatives y and x (their values in T) as the edge
// operators' rule gives it: the square root of y^2 + x^2 (at most 2 x 255^2) rounded half up
// below the root table's end, truncated from there on, kept in T. Computed on integers bit by
// bit, so that a row runs in vector lanes.
template <class T>
inline std::int32_t ByteMagnitude(std::int32_t y, std::int32_t x) {
    const std::int32_t s = y * y + x * x;
    std::int32_t k = RootBit(0, 256, s);
    k = RootBit(k, 128, s), k = RootBit(k, 64, s), k = RootBit(k, 32, s), k = RootBit(k, 16, s);
    k = RootBit(k, 8, s), k = RootBit(k, 4, s), k = RootBit(k, 2, s), k = RootBit(k, 1, s);
    // Half up: sqrt(s) >= k + 1/2 exactly when s > k^2 + k.
    return LowByte<T>(s < QZ_LUTs::kSquareRootTabSize && s > k * k + k ? k + 1 : k);
}

// The sums over an 8-bit image of pixel x edge and of edge, for EdgeImage without a roi and
// with minEdge >= 0: the Sobel magnitudes (rows and columns clamped, the derivatives kept in
// T) with [0, minEdge] cleared, computed row by row and summed at once, never stored. Both sums
// are integers far below 2^53, so they are the double sums of any order, bit for bit. Rows are
// shared out as the Sobel pass shares them.
struct EdgeSums {
    std::int64_t weighted = 0, edges = 0;
};

// Columns [from, to) of a row's sums from its framed rows a (above), b and c (below), each with
// its two edge columns repeated; at most 2^15 columns, so that the sums fit in 32 bits.
template <class T>
EdgeSums ByteEdgeColumns(const std::int32_t* __restrict a, const std::int32_t* __restrict b,
                         const std::int32_t* __restrict c, std::int32_t from, std::int32_t to, std::int32_t low) {
    std::int32_t weighted = 0, edges = 0;
#pragma omp simd reduction(+ : weighted, edges)
    for (std::int32_t x = from; x < to; ++x) {
        const std::int32_t dy = LowByte<T>((c[x] + 2 * c[x + 1] + c[x + 2]) - (a[x] + 2 * a[x + 1] + a[x + 2]));
        const std::int32_t dx = LowByte<T>((a[x + 2] - a[x]) + 2 * (b[x + 2] - b[x]) + (c[x + 2] - c[x]));
        const std::int32_t e = ByteMagnitude<T>(dy, dx);
        const std::int32_t kept = e >= 0 && e <= low ? 0 : e;
        weighted += b[x + 1] * kept;
        edges += kept;
    }
    return {weighted, edges};
}

template <class T>
EdgeSums ByteEdgeSums(const OrdImage<T>& image, T minEdge) {
    static_assert(sizeof(T) == 1);
    const std::int32_t h = image.GetHeight(), w = image.GetWidth();
    const T* first = image.GetFirstPixelPtr();
    std::atomic<std::int64_t> weighted{0}, edges{0};
    const std::int32_t low = minEdge;
    auto rows = [&, first, h, w, low](std::int64_t begin, std::int64_t end) {
        // A row with its two edge columns repeated: position x's neighbours at x and x + 2.
        const std::size_t stride = static_cast<std::size_t>(w) + 2;
        std::vector<std::int32_t> framed(3 * stride);
        std::int64_t sumWeighted = 0, sumEdges = 0;
        for (std::int64_t r = begin; r < end; ++r) {
            const T* from[3] = {first + std::max<std::int64_t>(r - 1, 0) * w, first + r * w,
                                first + std::min<std::int64_t>(r + 1, h - 1) * w};
            for (int k = 0; k < 3; ++k) {
                std::int32_t* __restrict f = framed.data() + k * stride;
                const T* __restrict p = from[k];
                f[0] = p[0];
#pragma omp simd
                for (std::int32_t x = 0; x < w; ++x) f[x + 1] = p[x];
                f[w + 1] = p[w - 1];
            }
            for (std::int32_t x = 0; x < w; x += 32768) {
                const EdgeSums part = ByteEdgeColumns<T>(framed.data(), framed.data() + stride,
                                                         framed.data() + 2 * stride, x, std::min(w, x + 32768), low);
                sumWeighted += part.weighted;
                sumEdges += part.edges;
            }
        }
        weighted.fetch_add(sumWeighted, std::memory_order_relaxed);
        edges.fetch_add(sumEdges, std::memory_order_relaxed);
    };
    ParallelRanges(UseParallel(OpCode::DGEdgeMagnitude, image.NrPixels()), h, rows);
    return {weighted.load(), edges.load()};
}

}  // namespace QZ_Korvcore_V3::rats_detail
