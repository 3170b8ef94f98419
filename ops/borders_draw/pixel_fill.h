#pragma once
// Runs of pixels set to one value (internal to borders and fills): what the per-target fills
// (pixel_fill-inl.h, frame_row-inl.h, register_fill-inl.h) share, and their entry points for
// callers outside a per-target region, each running the fill of the target chosen.

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace QZ_Korvcore_V3::fill_detail {

// The unsigned word of a pixel's size, read and written in place of the pixel (any alignment).
template <std::size_t kSize>
struct WordOf;
template <>
struct WordOf<1> {
    typedef std::uint8_t Type __attribute__((may_alias));
};
template <>
struct WordOf<2> {
    typedef std::uint16_t Type __attribute__((may_alias, aligned(1)));
};
template <>
struct WordOf<4> {
    typedef std::uint32_t Type __attribute__((may_alias, aligned(1)));
};
template <>
struct WordOf<8> {
    typedef std::uint64_t Type __attribute__((may_alias, aligned(1)));
};

template <class T>
concept WordPixel = std::is_trivially_copyable_v<T> && 8 % sizeof(T) == 0;

// From this many bytes on a run uses the string store (glibc's memset starts it at 2 KiB).
inline constexpr std::int64_t kStringStoreBytes = 4096;

// A whole fill of fewer bytes than this stays in a core's second-level cache: FillInCache.
inline constexpr std::int64_t kInCacheFillBytes = std::int64_t{1} << 20;

// p[0, n) = value. `pastCaches` says the run belongs to a fill too large for the caches.
template <class T>
void FillPixels(T* p, std::int64_t n, const T& value, bool pastCaches = false);

// p[0, n) = value for a fill that stays in the caches.
template <class T>
void FillInCache(T* p, std::int64_t n, const T& value);

}  // namespace QZ_Korvcore_V3::fill_detail
