#pragma once
// Internal to the table-driven integer operations: maps every pixel v (min <= v <= max) to
// entry(v). The entry is evaluated once per value of the range and applied with LUT; only where
// that table would hold more entries than the image has pixels (a sparse, wide Int32 range) is
// it evaluated per pixel instead, with the same results and no table that could outgrow the
// image.

#include <cstdint>
#include <vector>

#include "core/image_classes.h"
#include "ops/integer/lut.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"

namespace QZ_Korvcore_V3::integer_detail {

// Ranges up to this many values always get a table (every 8- and 16-bit range does).
inline constexpr std::int64_t kAlwaysTabled = 65536;

template <class T, class Entry>
void MapValueRange(IntImage<T>& image, T min, T max, Entry entry) {
    const std::int64_t entries = static_cast<std::int64_t>(max) - static_cast<std::int64_t>(min) + 1;
    const std::int64_t n = image.NrPixels();
    if (entries <= kAlwaysTabled || entries <= n) {
        std::vector<T> table(static_cast<std::size_t>(entries));
        for (std::int64_t i = 0; i < entries; ++i) table[i] = entry(static_cast<std::int64_t>(min) + i);
        LUTVector(image, min, table);
        return;
    }
    T* pixels = image.GetFirstPixelPtr();
    ParallelFor(UseParallel(OpCode::LUT, n), n, [&](std::int64_t i) { pixels[i] = entry(pixels[i]); });
}

}  // namespace QZ_Korvcore_V3::integer_detail
