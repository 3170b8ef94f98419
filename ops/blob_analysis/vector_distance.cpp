#include "ops/blob_analysis/vector_distance.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/base/error.h"
#include "core/pixel_type_lists.h"

namespace QZ_Korvcore_V3 {

namespace {

struct EnvelopeEntry {
    std::int32_t column;
    std::int32_t rowOffset;
    float start;  // the column from which this entry is the nearest
};

// Column pass: entry (r, c) is the signed row offset to the nearest zero pixel of column c. A
// column without a zero pixel counts down from a marker that no real offset of another column
// loses to, for the images the blob analysis hands in.
template <class T>
bool ColumnOffsets(const IntImage<T>& src, std::vector<std::int32_t>& g) {
    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    const std::int32_t marker = 2 * std::max(h, w);
    const T* p = src.GetFirstPixelPtr();
    bool anyZero = false;
    for (std::int32_t c = 0; c < w; ++c) {
        g[c] = p[c] == 0 ? 0 : marker;
        anyZero = anyZero || p[c] == 0;
        for (std::int32_t r = 1; r < h; ++r) {
            const std::int64_t i = static_cast<std::int64_t>(r) * w + c;
            if (p[i] == 0) {
                g[i] = 0;
                anyZero = true;
            } else {
                g[i] = g[i - w] - 1;
            }
        }
        for (std::int32_t r = h - 2; r >= 0; --r) {
            const std::int64_t i = static_cast<std::int64_t>(r) * w + c;
            const std::int32_t t = g[i + w] + 1;
            if (std::abs(t) < std::abs(g[i])) g[i] = t;
        }
    }
    return anyZero;
}

}  // namespace

template <class T, class C>
void VectorDistanceT(const IntImage<T>& src, ComplexImage<std::complex<C>>& dest) {
    static constexpr const char* kName = "VectorDistanceT";
    dest.Resize(src.GetHeightWidth());
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    const std::int32_t h = src.GetHeight(), w = src.GetWidth();
    std::vector<std::int32_t> g(static_cast<std::size_t>(src.NrPixels()));
    std::complex<C>* out = dest.GetFirstPixelPtr();
    if (!ColumnOffsets(src, g)) {
        std::fill_n(out, dest.NrPixels(), std::complex<C>(0, 0));
        return;
    }
    std::vector<EnvelopeEntry> stack;
    stack.reserve(static_cast<std::size_t>(w));
    for (std::int32_t r = 0; r < h; ++r) {
        const std::int32_t* row = &g[static_cast<std::size_t>(r) * w];
        stack.clear();
        stack.push_back({0, row[0], 0.0f});
        for (std::int32_t c = 1; c < w; ++c) {
            const std::int32_t gc = row[c];
            while (!stack.empty()) {
                const EnvelopeEntry& top = stack.back();
                const float s = top.start;
                const float dt = static_cast<float>(top.column) - s;
                const float dn = static_cast<float>(c) - s;
                const double valueTop = static_cast<double>(top.rowOffset * top.rowOffset) + static_cast<double>(dt * dt);
                const double valueNew = static_cast<double>(gc * gc) + static_cast<double>(dn * dn);
                if (!(valueTop > valueNew)) break;
                stack.pop_back();
            }
            if (stack.empty()) {
                stack.push_back({c, gc, 0.0f});
                continue;
            }
            const EnvelopeEntry& top = stack.back();
            const std::int32_t numerator =
                top.rowOffset * top.rowOffset + top.column * top.column - c * c - gc * gc;
            const auto meet = static_cast<float>(static_cast<double>(numerator) / (2.0 * (top.column - c)));
            if (meet < static_cast<float>(w)) stack.push_back({c, gc, meet});
        }
        std::complex<C>* outRow = out + static_cast<std::int64_t>(r) * w;
        for (std::int32_t x = w - 1; x >= 0; --x) {
            while (stack.back().start > static_cast<float>(x)) stack.pop_back();
            const EnvelopeEntry& top = stack.back();
            outRow[x] = std::complex<C>(static_cast<C>(top.column - x), static_cast<C>(top.rowOffset));
        }
    }
}

#define KORV_INSTANTIATE(T)                                                                    \
    template void VectorDistanceT(const IntImage<T>&, ComplexImage<std::complex<float>>&); \
    template void VectorDistanceT(const IntImage<T>&, ComplexImage<std::complex<double>>&);
KORV_FOR_EACH_INT_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
