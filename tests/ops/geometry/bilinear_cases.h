#pragma once
// Table cases of the bilinear transforms: an image of a run-time ordinal type given as rows of
// doubles, the operation run on it, the result back as rows of doubles.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/image_classes.h"
#include "core/transform_options.h"
#include "tests/ops/ordinal/ordinal_cases.h"
#include "tests/ops/parallel_mode.h"

namespace korv_test {

using Grid = std::vector<std::vector<double>>;

inline constexpr QZ_Korvcore_V3::PixelInterpolation kBilinearPi =
    QZ_Korvcore_V3::PixelInterpolation::BilinearPixelInterpolation;
inline constexpr QZ_Korvcore_V3::PixelInterpolation kNearestPi =
    QZ_Korvcore_V3::PixelInterpolation::NearestPixelInterpolation;

template <class Img>
Img ImageOfGrid(const Grid& rows) {
    Img img(static_cast<std::int32_t>(rows.size()), rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            img.PixelAt(static_cast<int>(x), static_cast<int>(y)) = Px<PixelOf<Img>>(rows[y][x]);
    return img;
}

template <class Img>
Grid GridOfImage(const Img& img) {
    Grid rows(static_cast<std::size_t>(img.GetHeight()));
    for (int y = 0; y < img.GetHeight(); ++y)
        for (int x = 0; x < img.GetWidth(); ++x) rows[y].push_back(static_cast<double>(img.PixelAt(x, y)));
    return rows;
}

// The pixels of dest after op(src, dest) on a source of `type` holding `rows`.
template <class Op>
Grid GridAfter(QZ_Korvcore_V3::ImageType type, const Grid& rows, Op op) {
    Grid out;
    WithOrdClass(type, [&](auto cls) {
        using Img = typename decltype(cls)::type;
        const Img src = ImageOfGrid<Img>(rows);
        Img dest;
        op(src, dest);
        out = GridOfImage(dest);
    });
    return out;
}

// A source of h x w with values that differ in every pixel and in every ordinal type, negative
// ones included where the type has them.
template <class Img>
Img Scrambled(int h, int w) {
    Img img(h, w);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = (x * 37 + y * 101 + x * y * 7) % 200;
            img.PixelAt(x, y) = Px<PixelOf<Img>>(std::is_signed_v<PixelOf<Img>> ? v - 90 : v);
        }
    return img;
}

// op(src, dest) gives the same dest on one thread and on all, for every ordinal type.
template <class Op>
void ExpectSameOnAllThreads(Op op) {
    for (const QZ_Korvcore_V3::ImageType type : kOrdTypes)
        WithOrdClass(type, [&](auto cls) {
            using Img = typename decltype(cls)::type;
            const Img src = Scrambled<Img>(37, 53);
            Img serial, parallel;
            {
                ParallelMode mode(false);
                op(src, serial);
            }
            {
                ParallelMode mode(true);
                op(src, parallel);
            }
            EXPECT_TRUE(serial.IsInitialised()) << static_cast<int>(type);
            EXPECT_TRUE(serial == parallel) << static_cast<int>(type);
        });
}

}  // namespace korv_test
