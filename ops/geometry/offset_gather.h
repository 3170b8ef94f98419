#pragma once
// The reads of a nearest-pixel remap for callers outside a per-target source: out[j] =
// from[offsets[j]], or `fill` where the offset is negative, by the kernel of offset_gather-inl.h
// for the target chosen (one dispatch a call: a call takes a run of pixels).

#include <cstdint>

namespace QZ_Korvcore_V3 {

// wideReads: every pixel an offset names is followed in the source by at least 4 bytes less one
// pixel. For every pixel type.
template <class T>
void GatherPixels(const T* __restrict from, const std::int32_t* __restrict offsets, std::int64_t n, T fill,
                  bool wideReads, T* __restrict out);

}  // namespace QZ_Korvcore_V3
