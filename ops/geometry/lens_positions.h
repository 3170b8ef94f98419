#pragma once
// Where the radial lens correction samples: destination (x, y) at offset d from the centre reads
// the source at (x - dx·t, y - dy·t), t = k1 r^2 + k2 r^4 + k3 r^6 with r^2 = |d|^2; with
// k2 = k3 = 0 (neither NaN) t is k1 r^2 alone. Shared by the nearest and the bilinear forms; the
// loop is lens_positions-inl.h's, per target.

#include <cstdint>

namespace QZ_Korvcore_V3::lens_detail {

struct LensTerms {
    double cx, cy, k1, k2, k3;
    bool higherTerms;  // k2 or k3 counts (a NaN counts)
};

inline LensTerms MakeLensTerms(std::int32_t height, std::int32_t width, double k1, double k2, double k3) {
    return {(width - 1) * 0.5, (height - 1) * 0.5, k1, k2, k3, !(k2 == 0 && k3 == 0)};
}

// The source positions of destination pixels x0 .. x0 + n - 1 of row y, for callers outside a
// per-target source (one dispatch a call).
void LensPositions(const LensTerms& lens, std::int64_t y, std::int32_t x0, std::int64_t n, double* __restrict xs,
                   double* __restrict ys);

}  // namespace QZ_Korvcore_V3::lens_detail
