#pragma once
// The reads of a run of bilinear samples, apart from their position and blend passes (which run
// in vector lanes): each sample's pixel and its right, lower and diagonal neighbours.

#include <cstdint>

namespace QZ_Korvcore_V3::bilinear_detail {

// A sample of kind 2 (a blend) reads its four pixels from offsets[j]; any other kind reads its
// own pixel four times, a safe read whose taps the blend pass drops. rowStride: pixels per row.
template <class T, class Offset>
inline void GatherTaps(const T* __restrict src, const Offset* __restrict offsets, const std::int32_t* __restrict kinds,
                       std::int64_t n, std::int64_t rowStride, T* __restrict p00, T* __restrict right,
                       T* __restrict down, T* __restrict diagonal) {
    for (std::int64_t j = 0; j < n; ++j) {
        const T* p = src + offsets[j];
        const std::int64_t dx = kinds[j] == 2 ? 1 : 0, dy = kinds[j] == 2 ? rowStride : 0;
        p00[j] = p[0];
        right[j] = p[dx];
        down[j] = p[dy];
        diagonal[j] = p[dy + dx];
    }
}

}  // namespace QZ_Korvcore_V3::bilinear_detail
