#pragma once
// The plain-cast rule of cast_kernel.h for results too large for the caches: each vector of the
// result is made in registers (simd/cast_lines-inl.h) and stored past the caches, so its line is
// never read from memory first; a buffer in the first-level cache (streaming_store.h) made the
// narrowing conversions slower than plain stores. Widening from bytes makes its vectors in
// registers the same way, one pass through the first-level cache fewer than the buffer;
// widening from 16 bits and more is faster past the caches than stored in place, on one thread
// too. Compiled once per target, the target chosen at run time.

#include <cstdint>
#include <type_traits>

namespace QZ_Korvcore_V3 {

// True where CastRangeStreaming makes the result's vectors in registers: two different ordinal
// types other than the two byte types (between those the plain loop runs as fast).
template <class S, class D>
inline constexpr bool kCastLines = !std::is_same_v<S, D> && sizeof(S) + sizeof(D) > 2;

// to[i] = CastLane<D>(from[i]) for i in [0, n), S and D ordinal types; from and to do not
// overlap. Where kCastLines<S, D> holds, the whole vectors of `to` are made in registers and
// written past the caches; other pairs are written plainly.
template <class S, class D>
void CastRangeStreaming(const S* from, D* to, std::int64_t n);

}  // namespace QZ_Korvcore_V3
