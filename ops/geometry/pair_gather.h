#pragma once
// The reads of a run of bilinear samples for callers outside a per-target source, by the kernel
// of pair_gather-inl.h for the target chosen (one dispatch a call: a call takes a run of samples).

#include <cstdint>

namespace QZ_Korvcore_V3 {

// A sample of kind 2 (a blend) takes its four pixels from offsets[j]; one of kind 1 its own
// pixel as p00 (what it takes as the other three is dropped, as is all a kind 0 takes). For
// every pixel type.
template <class T>
void GatherTapPairs(const T* __restrict src, const std::int32_t* __restrict offsets,
                    const std::int32_t* __restrict kinds, std::int64_t n, std::int32_t rowStride, T* __restrict p00,
                    T* __restrict right, T* __restrict down, T* __restrict diagonal);

}  // namespace QZ_Korvcore_V3
