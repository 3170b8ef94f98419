#pragma once
// Where the radial lens correction samples: destination (x, y) at offset d from the centre reads
// the source at (x - dx·t, y - dy·t), t = k1 r^2 + k2 r^4 + k3 r^6 with r^2 = |d|^2; with
// k2 = k3 = 0 (neither NaN) t is k1 r^2 alone. Shared by the nearest and the bilinear forms.

#include <cstdint>

namespace QZ_Korvcore_V3::lens_detail {

struct LensTerms {
    double cx, cy, k1, k2, k3;
    bool higherTerms;  // k2 or k3 counts (a NaN counts)
};

inline LensTerms MakeLensTerms(std::int32_t height, std::int32_t width, double k1, double k2, double k3) {
    return {(width - 1) * 0.5, (height - 1) * 0.5, k1, k2, k3, !(k2 == 0 && k3 == 0)};
}

// The source positions of destination pixels x0 .. x0 + n - 1 of row y. Everything arrives by
// value, so the loop runs in vector lanes.
template <bool higherTerms>
void LensRowPositions(const LensTerms lens, std::int64_t y, std::int32_t x0, std::int64_t n, double* __restrict xs,
                      double* __restrict ys) {
    const double fy = static_cast<double>(y), dy = fy - lens.cy, dy2 = dy * dy;
    const double cx = lens.cx, k1 = lens.k1, k2 = lens.k2, k3 = lens.k3;
#pragma omp simd
    for (std::int64_t k = 0; k < n; ++k) {
        const double x = static_cast<double>(x0 + static_cast<std::int32_t>(k));
        const double dx = x - cx;
        const double r2 = dx * dx + dy2;
        const double t = higherTerms ? (k1 * r2 + k2 * (r2 * r2)) + k3 * (r2 * r2 * r2) : k1 * r2;
        xs[k] = x - dx * t;
        ys[k] = fy - dy * t;
    }
}

inline void LensPositions(const LensTerms& lens, std::int64_t y, std::int32_t x0, std::int64_t n, double* __restrict xs,
                          double* __restrict ys) {
    if (lens.higherTerms) LensRowPositions<true>(lens, y, x0, n, xs, ys);
    else LensRowPositions<false>(lens, y, x0, n, xs, ys);
}

}  // namespace QZ_Korvcore_V3::lens_detail
