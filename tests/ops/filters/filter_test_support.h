#pragma once
// Small images and masks for the filter tests, and a direct reference of the mask filters:
// every window position computed on its own from the mask's selected cells.

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "core/fix_edge.h"
#include "core/image_classes.h"
#include "core/mask.h"
#include "tests/support/typed_images.h"

namespace korv_test {

template <class Img>
Img ImageOf(int height, int width, const std::vector<double>& values) {
    Img img(height, width);
    for (int i = 0; i < height * width; ++i)
        img.GetFirstPixelPtr()[i] = static_cast<typename Img::PixelType>(values[static_cast<std::size_t>(i)]);
    return img;
}

template <class Img>
Img RandomImage(int height, int width, unsigned seed, int low = -100, int high = 100) {
    std::mt19937 gen(seed);
    std::uniform_int_distribution<int> dist(low, high);
    Img img(height, width);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        int v = dist(gen);
        if constexpr (std::is_unsigned_v<typename Img::PixelType>) v = std::abs(v);
        img.GetFirstPixelPtr()[i] = static_cast<typename Img::PixelType>(v);
    }
    return img;
}

inline QZ_Korvcore_V3::Mask<int> MaskOf(int height, int width, int orgX, int orgY, std::vector<int> cells) {
    return QZ_Korvcore_V3::Mask<int>(height, width, orgX, orgY, std::move(cells));
}

// A mask with some cells unselected and an off-centre origin.
inline QZ_Korvcore_V3::Mask<int> RandomMask(int height, int width, unsigned seed) {
    std::mt19937 gen(seed);
    std::vector<int> cells(static_cast<std::size_t>(height * width));
    for (int& c : cells) c = static_cast<int>(gen() % 5) - 1;  // -1 .. 3, a fifth of them 0
    cells[0] = 1;
    return MaskOf(height, width, static_cast<int>(gen() % width), static_cast<int>(gen() % height), cells);
}

// The frame position by position: dest as the filter must leave it, for EdgeCopy, EdgeZero and
// EdgeRemove; at(values of the selected cells in row-major order, origin pixel) gives a result.
template <class T, class M, class At>
QZ_Korvcore_V3::NumImage<T> Reference(const QZ_Korvcore_V3::NumImage<T>& src, QZ_Korvcore_V3::FixEdge edge,
                                      const M& mask, At at) {
    using namespace QZ_Korvcore_V3;
    const int h = src.GetHeight(), w = src.GetWidth();
    const int rows = h - mask.height + 1, cols = w - mask.width + 1;
    NumImage<T> dest = edge == EdgeRemove ? NumImage<T>(rows, cols) : NumImage<T>(src);
    if (edge == EdgeZero) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) dest.PixelAt(x, y) = T{};
    }
    // One pair of buffers for every position: the checked build's allocator costs more than the
    // gathering itself. `at` may reorder `picked`; it is gathered afresh for the next position.
    std::vector<T> picked;
    std::vector<typename M::ValueType> weights;
    picked.reserve(mask.values.size());
    weights.reserve(mask.values.size());
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            picked.clear();
            weights.clear();
            for (int y = 0; y < mask.height; ++y)
                for (int x = 0; x < mask.width; ++x) {
                    const auto v = mask.values[static_cast<std::size_t>(y * mask.width + x)];
                    if (v == typename M::ValueType{}) continue;
                    picked.push_back(src.PixelAt(c + x, r + y));
                    weights.push_back(v);
                }
            const T result = at(picked, weights, src.PixelAt(c + mask.orgX, r + mask.orgY));
            if (edge == EdgeRemove) dest.PixelAt(c, r) = result;
            else dest.PixelAt(c + mask.orgX, r + mask.orgY) = result;
        }
    }
    return dest;
}

// EdgeExtend is EdgeRemove on src framed by repeated edge pixels.
template <class T>
QZ_Korvcore_V3::NumImage<T> Framed(const QZ_Korvcore_V3::NumImage<T>& src, const QZ_Korvcore_V3::MaskBase& m) {
    QZ_Korvcore_V3::NumImage<T> out(src.GetHeight() + m.height - 1, src.GetWidth() + m.width - 1);
    for (int y = 0; y < out.GetHeight(); ++y)
        for (int x = 0; x < out.GetWidth(); ++x)
            out.PixelAt(x, y) = src.PixelAt(std::clamp(x - m.orgX, 0, src.GetWidth() - 1),
                                            std::clamp(y - m.orgY, 0, src.GetHeight() - 1));
    return out;
}

}  // namespace korv_test
