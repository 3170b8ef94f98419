#include "ops/blob_analysis/vector_distance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3 {

namespace {

struct EnvelopeEntry {
    std::int32_t column;
    std::int32_t rowOffset;
    float start;  // the column from which this entry is the nearest
};

std::int64_t Square(std::int64_t v) { return v * v; }

// A column without a zero pixel counts down from this marker. From any row it stays farther
// than every real zero pixel of the image can be, so such a column never wins a row.
std::int32_t ColumnMarker(std::int32_t h, std::int32_t w) {
    const std::int64_t marker = 2 * std::int64_t{h} + w;
    return static_cast<std::int32_t>(std::min<std::int64_t>(marker, std::numeric_limits<std::int32_t>::max()));
}

// Column pass over the columns [c0, c1), a row at a time: entry (r, c) becomes the signed row
// offset to the nearest zero pixel of column c, the one above on a tie. True when one of these
// columns holds a zero pixel.
template <class T>
bool ColumnOffsets(const T* p, std::int32_t h, std::int32_t w, std::int64_t c0, std::int64_t c1, std::int32_t* g) {
    const std::int32_t marker = ColumnMarker(h, w);
    bool anyZero = false;
    for (std::int64_t c = c0; c < c1; ++c) {
        g[c] = p[c] == 0 ? 0 : marker;
        anyZero = anyZero || p[c] == 0;
    }
    for (std::int32_t r = 1; r < h; ++r) {
        const std::int64_t base = static_cast<std::int64_t>(r) * w;
        for (std::int64_t i = base + c0; i < base + c1; ++i) {
            const bool zero = p[i] == 0;
            anyZero = anyZero || zero;
            g[i] = zero ? 0 : g[i - w] - 1;
        }
    }
    for (std::int32_t r = h - 2; r >= 0; --r) {
        const std::int64_t base = static_cast<std::int64_t>(r) * w;
        for (std::int64_t i = base + c0; i < base + c1; ++i) {
            const std::int32_t t = g[i + w] + 1;
            if (std::abs(t) < std::abs(g[i])) g[i] = t;
        }
    }
    return anyZero;
}

// Row pass of one row: the lower envelope of the columns' parabolas, then emit(x, column, row
// offset) of the nearest zero pixel for x from the right end to the left. Where two columns
// meet exactly at a pixel, the column further right wins.
template <class Emit>
void RowNearest(const std::int32_t* row, std::int32_t w, std::vector<EnvelopeEntry>& stack, Emit&& emit) {
    stack.clear();
    stack.push_back({0, row[0], 0.0f});
    for (std::int32_t c = 1; c < w; ++c) {
        const std::int32_t gc = row[c];
        while (!stack.empty()) {
            const EnvelopeEntry& top = stack.back();
            const float s = top.start;
            const float dt = static_cast<float>(top.column) - s;
            const float dn = static_cast<float>(c) - s;
            const double valueTop = static_cast<double>(Square(top.rowOffset)) + static_cast<double>(dt * dt);
            const double valueNew = static_cast<double>(Square(gc)) + static_cast<double>(dn * dn);
            if (!(valueTop > valueNew)) break;
            stack.pop_back();
        }
        if (stack.empty()) {
            stack.push_back({c, gc, 0.0f});
            continue;
        }
        const EnvelopeEntry& top = stack.back();
        const std::int64_t numerator = Square(top.rowOffset) + Square(top.column) - Square(c) - Square(gc);
        const auto meet = static_cast<float>(static_cast<double>(numerator) / (2.0 * (top.column - c)));
        if (meet < static_cast<float>(w)) stack.push_back({c, gc, meet});
    }
    for (std::int32_t x = w - 1; x >= 0; --x) {
        while (stack.back().start > static_cast<float>(x)) stack.pop_back();
        emit(x, stack.back().column, stack.back().rowOffset);
    }
}

// The shared course of both transforms: column pass, then emit(r, x, column, row offset) row by
// row. False, with nothing emitted, when the source holds no zero pixel.
template <class T, class Emit>
bool NearestZeroPixels(const IntImage<T>& src, OpCode op, Emit&& emit) {
    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    std::vector<std::int32_t> g(static_cast<std::size_t>(src.NrPixels()));
    const T* p = src.GetFirstPixelPtr();
    const bool parallel = UseParallel(op, src.NrPixels());
    std::atomic<bool> anyZero{false};
    ParallelRanges(parallel, w, [&](std::int64_t c0, std::int64_t c1) {
        if (ColumnOffsets(p, h, w, c0, c1, g.data())) anyZero.store(true, std::memory_order_relaxed);
    });
    if (!anyZero.load()) return false;
    ParallelRanges(parallel, h, [&](std::int64_t r0, std::int64_t r1) {
        std::vector<EnvelopeEntry> stack;
        stack.reserve(static_cast<std::size_t>(w));
        for (std::int64_t r = r0; r < r1; ++r)
            RowNearest(&g[static_cast<std::size_t>(r * w)], w, stack,
                       [&](std::int32_t x, std::int32_t column, std::int32_t rowOffset) {
                emit(r, x, column, rowOffset);
            });
    });
    return true;
}

}  // namespace

template <class T, class C>
void VectorDistanceT(const IntImage<T>& src, ComplexImage<std::complex<C>>& dest) {
    static constexpr const char* kName = "VectorDistanceT";
    dest.Resize(src.GetHeightWidth());
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    std::complex<C>* out = dest.GetFirstPixelPtr();
    const std::int64_t w = src.GetWidth();
    const bool some = NearestZeroPixels(src, OpCode::VectorDistanceT,
                                        [&](std::int64_t r, std::int32_t x, std::int32_t column, std::int32_t rowOffset) {
        out[r * w + x] = std::complex<C>(static_cast<C>(column - x), static_cast<C>(rowOffset));
    });
    if (!some) std::fill_n(out, dest.NrPixels(), std::complex<C>(0, 0));
}

template <class T>
void ExactDistanceT(IntImage<T>& image, int precision) {
    static constexpr const char* kName = "ExactDistanceT";
    if (precision <= 0) return RaiseOrDefer(kName, "precision must be > 0");
    if (!image.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    T* p = image.GetFirstPixelPtr();
    const std::int64_t w = image.GetWidth();
    const double factor = precision;
    // Each row is written only after its own envelope is built, and the column offsets are a
    // copy, so the transform can run in place.
    const bool some = NearestZeroPixels(image, OpCode::ExactDistanceT,
                                        [&](std::int64_t r, std::int32_t x, std::int32_t column, std::int32_t rowOffset) {
        T& pixel = p[r * w + x];
        if (pixel == 0) return;
        const double squared =
            static_cast<double>(Square(rowOffset)) + static_cast<double>(Square(std::int64_t{column} - x));
        pixel = CastToInt<T>(std::sqrt(squared) * factor);
    });
    if (!some) std::fill_n(p, image.NrPixels(), T(0));
}

#define KORV_INSTANTIATE(T)                                                                    \
    template void VectorDistanceT(const IntImage<T>&, ComplexImage<std::complex<float>>&); \
    template void VectorDistanceT(const IntImage<T>&, ComplexImage<std::complex<double>>&);  \
    template void ExactDistanceT(IntImage<T>&, int);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
