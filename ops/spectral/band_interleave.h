#pragma once
// One line of band-interleaved-by-line samples (the bands one after another, each a row of
// `samples` values) to bands interleaved by pixel: a transpose of the bands x samples matrix.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "simd/band_shuffle.h"

namespace QZ_Korvcore_V3 {

namespace band_interleave_detail {

// The plain transpose of samples [0, count) of band rows rowStep apart, a block of samples at a
// time: the band rows of a line often lie a multiple of 4 KB apart, and walking them all for
// every pixel makes the reads evict one another from the first-level cache.
template <class T>
void InterleavePlain(const T* in, std::size_t rowStep, T* out, std::int32_t count, std::int32_t bands) {
    constexpr std::int32_t kBlock = 256;
    for (std::int32_t xb = 0; xb < count; xb += kBlock) {
        const std::int32_t xe = std::min(count, xb + kBlock);
        for (std::int32_t b = 0; b < bands; ++b) {
            const T* row = in + static_cast<std::size_t>(b) * rowStep;
            T* column = out + b;
            for (std::int32_t x = xb; x < xe; ++x) column[static_cast<std::size_t>(x) * bands] = row[x];
        }
    }
}

// Fewer than N = 16 / sizeof(T) bands through the band shuffles, whole vectors of the `count`
// pixels; the pixels done (0 where the shuffles leave the size to the caller).
template <class T, int B = 2>
std::int32_t InterleaveShuffled(const T* in, std::size_t rowStep, T* out, std::int32_t count, std::int32_t bands) {
    constexpr int N = 16 / static_cast<int>(sizeof(T));
    if constexpr (B >= N) {
        return 0;
    } else {
        if (bands != B) return InterleaveShuffled<T, B + 1>(in, rowStep, out, count, bands);
        std::array<const T*, B> planes;
        for (int b = 0; b < B; ++b) planes[static_cast<std::size_t>(b)] = in + b * rowStep;
        return static_cast<std::int32_t>(band_shuffle::Interleave<B>(planes, out, count));
    }
}

}  // namespace band_interleave_detail

// Whoever reads the result next sees the stores that went past the caches: the band shuffles
// fence their own.
inline void FinishStreamedLines() {}

// stream: the result is too large to stay in the caches (the lines go through the caches: a
// line alone is far below the size the band shuffles stream); FinishStreamedLines follows the
// last line.
template <class T>
void InterleaveLine(const T* in, T* out, std::int32_t samples, std::int32_t bands, bool stream) {
    using namespace band_interleave_detail;
    static_cast<void>(stream);
    // Fewer bands than a 16-byte group holds: the band shuffles, the rest of the line plain.
    if (bands > 1 && bands < 16 / static_cast<std::int32_t>(sizeof(T))) {
        const auto rowStep = static_cast<std::size_t>(samples);
        const std::int32_t done = InterleaveShuffled(in, rowStep, out, samples, bands);
        return InterleavePlain(in + done, rowStep, out + static_cast<std::size_t>(done) * bands, samples - done, bands);
    }
    InterleavePlain(in, static_cast<std::size_t>(samples), out, samples, bands);
}

}  // namespace QZ_Korvcore_V3
