// Runs of pixels set to one value, for pixels of any size. Long runs of a pixel whose size
// divides 8 use the processor's string store (as memset does), which writes whole lines without
// reading them first; shorter runs and other sizes use plain vector stores. Streaming stores
// are slower than the string store on images that fit in the last-level cache and no faster on
// the others. Other sizes (6 and 16 bytes) have no string store: for an image too large for the
// caches their streamed stores run as fast as memset, plain stores slower (with 64-byte vectors;
// with narrower ones copies of a block are no slower).
// Included once per target (no include guard of its own).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <type_traits>

#include <hwy/cache_control.h>
#include <hwy/highway.h>

#include "ops/borders_draw/pixel_fill.h"
#include "simd/lanes-inl.h"

#if defined(KORV_OPS_BORDERS_DRAW_PIXEL_FILL_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_OPS_BORDERS_DRAW_PIXEL_FILL_INL_H_
#undef KORV_OPS_BORDERS_DRAW_PIXEL_FILL_INL_H_
#else
#define KORV_OPS_BORDERS_DRAW_PIXEL_FILL_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::fill_detail::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using ByteTag = hn::ScalableTag<std::uint8_t>;

// The target's vectors hold 64 bytes: whole lines are streamed past the caches, and stores under
// a mask touch only their lanes.
inline constexpr bool kLineVectors = HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL;

// The target fills in vectors of its own width (32 bytes or more); on the others the string
// store and plain copies are as fast.
inline constexpr bool kWideVectors = simd::HWY_NAMESPACE::kVectorBytes >= 32;

// A vector of copies of a pixel whose size divides 8.
template <WordPixel T>
HWY_INLINE hn::Vec<ByteTag> Repeated(const T& value) {
    using W = std::conditional_t<sizeof(T) == 1, std::uint8_t,
              std::conditional_t<sizeof(T) == 2, std::uint16_t,
              std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
    W word;
    std::memcpy(&word, &value, sizeof(T));
    return hn::BitCast(ByteTag(), hn::Set(hn::ScalableTag<W>(), word));
}

// The lanes [begin, end) of a byte vector, the bounds held to its lanes.
HWY_INLINE hn::Mask<ByteTag> LanesBetween(std::int64_t begin, std::int64_t end) {
    const ByteTag d;
    const auto lanes = static_cast<std::int64_t>(hn::Lanes(d));
    const auto bound = [lanes](std::int64_t v) { return static_cast<std::size_t>(std::clamp<std::int64_t>(v, 0, lanes)); };
    return hn::AndNot(hn::FirstN(d, bound(begin)), hn::FirstN(d, bound(end)));
}

// bytes[0, count) = the bytes of repeated pixels whose pattern `block` (kBytes, a whole number of
// 64-byte lines) starts at bytes, the whole 64-byte lines past the caches.
template <std::int64_t kBytes>
inline void StreamPattern(unsigned char* bytes, std::int64_t count, const unsigned char* block) {
    static_assert(kBytes % 64 == 0);
    if constexpr (kLineVectors) {
        const auto head = static_cast<std::int64_t>((64 - reinterpret_cast<std::uintptr_t>(bytes) % 64) % 64);
        if (count >= head + kBytes) {
            std::memcpy(bytes, block, static_cast<std::size_t>(head));
            // The pattern as it falls on the lines from the first boundary on.
            const ByteTag d;
            constexpr auto kLanes = static_cast<std::int64_t>(hn::MaxLanes(ByteTag()));
            constexpr std::int64_t kVectors = kBytes / kLanes;
            alignas(64) std::uint8_t lines[kBytes];
            for (std::int64_t k = 0; k < kBytes; ++k) lines[k] = block[(head + k) % kBytes];
            hn::Vec<ByteTag> line[kVectors];
            for (std::int64_t j = 0; j < kVectors; ++j) line[j] = hn::Load(d, lines + kLanes * j);
            auto* out = reinterpret_cast<std::uint8_t*>(bytes);
            std::int64_t i = head;
            for (; i + kBytes <= count; i += kBytes)
                for (std::int64_t j = 0; j < kVectors; ++j) hn::Stream(line[j], d, out + i + kLanes * j);
            // Other threads may read the pixels once the loop ends: the streamed stores are made
            // visible first.
            hwy::FlushStream();
            std::memcpy(bytes + i, lines, static_cast<std::size_t>(count - i));
            return;
        }
    }
    for (std::int64_t i = 0; i < count; i += kBytes)
        std::memcpy(bytes + i, block, static_cast<std::size_t>(std::min(kBytes, count - i)));
}

// p[0, n) = value. `pastCaches` says the run belongs to a fill too large for the caches.
template <class T>
void FillPixels(T* p, std::int64_t n, const T value, bool pastCaches = false) {
    if constexpr (WordPixel<T>) {
        using W = typename WordOf<sizeof(T)>::Type;
        W word;
        std::memcpy(&word, &value, sizeof(T));
        W* q = reinterpret_cast<W*>(p);
        // at[0, count) = word in vector lanes.
        const auto lanes = [word](W* at, std::int64_t count) {
#pragma omp simd
            for (std::int64_t i = 0; i < count; ++i) at[i] = word;
        };
#if defined(__x86_64__)
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        if (n * static_cast<std::int64_t>(sizeof(T)) >= kStringStoreBytes && address % sizeof(T) == 0) {
            // Pixels up to an 8-byte boundary, whole 8-byte words of repeated pixels, the rest.
            const auto head = static_cast<std::int64_t>((8 - address % 8) % 8 / sizeof(T));
            lanes(q, head);
            std::uint64_t eight;
            for (std::size_t k = 0; k < 8; k += sizeof(T))
                std::memcpy(reinterpret_cast<unsigned char*>(&eight) + k, &word, sizeof(T));
            constexpr std::int64_t kPerWord = static_cast<std::int64_t>(8 / sizeof(T));
            std::size_t words = static_cast<std::size_t>((n - head) / kPerWord);
            void* at = q + head;
            asm volatile("rep stosq" : "+D"(at), "+c"(words) : "a"(eight) : "memory");
            const std::int64_t done = head + (n - head) / kPerWord * kPerWord;
            lanes(q + done, n - done);
            return;
        }
#endif
        lanes(q, n);
    } else if constexpr (std::is_trivially_copyable_v<T>) {
        // A block of whole pixels a multiple of 64 bytes long, copied over the run.
        constexpr std::size_t kBytes = std::lcm(sizeof(T), std::size_t{64});
        constexpr std::int64_t kPixels = static_cast<std::int64_t>(kBytes / sizeof(T));
        alignas(64) unsigned char block[kBytes];
        const std::int64_t first = std::min(n, kPixels);
        for (std::int64_t k = 0; k < first; ++k) std::memcpy(block + k * sizeof(T), &value, sizeof(T));
        auto* bytes = reinterpret_cast<unsigned char*>(p);
        if (pastCaches)
            return StreamPattern<static_cast<std::int64_t>(kBytes)>(bytes, n * static_cast<std::int64_t>(sizeof(T)), block);
        if (n <= kPixels) return (void)std::memcpy(bytes, block, static_cast<std::size_t>(n) * sizeof(T));
        const std::int64_t blocks = n / kPixels;
        for (std::int64_t b = 0; b < blocks; ++b) std::memcpy(bytes + b * kBytes, block, kBytes);
        // The last pixels: the start of one more block.
        std::memcpy(bytes + blocks * kBytes, block, static_cast<std::size_t>(n - blocks * kPixels) * sizeof(T));
    } else {
        std::fill(p, p + n, value);
    }
}

// p[0, n) = value for a fill that stays in the caches. A pixel whose size divides 8 is stored in
// aligned vectors: where the lines are already cached this beats the string store, which pays
// off only for lines that would have to be read first. The partial vectors at either end are
// whole unaligned ones over the first and the last vector's bytes, which the aligned stores next
// to them overlap with the same bytes (every place a whole number of pixels from p). Other
// pixels as FillPixels.
template <class T>
void FillInCache(T* p, std::int64_t n, const T value) {
    if constexpr (WordPixel<T> && kWideVectors) {
        const ByteTag d;
        constexpr auto kLanes = static_cast<std::int64_t>(hn::MaxLanes(ByteTag()));
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        const std::int64_t count = n * static_cast<std::int64_t>(sizeof(T));
        if (address % sizeof(T) == 0 && count >= kLanes) {
            // The pixel repeated from a vector boundary on: it lines up with every boundary.
            const auto line = Repeated(value);
            auto* bytes = reinterpret_cast<std::uint8_t*>(p);
            hn::StoreU(line, d, bytes);
            const auto head = static_cast<std::int64_t>((kLanes - address % kLanes) % kLanes);
            std::uint8_t* at = bytes + head;
            const std::int64_t vectors = (count - head) / kLanes;
            std::int64_t i = 0;
            for (; i + 4 <= vectors; i += 4) {
                hn::Store(line, d, at + kLanes * i);
                hn::Store(line, d, at + kLanes * (i + 1));
                hn::Store(line, d, at + kLanes * (i + 2));
                hn::Store(line, d, at + kLanes * (i + 3));
            }
            for (; i < vectors; ++i) hn::Store(line, d, at + kLanes * i);
            hn::StoreU(line, d, bytes + count - kLanes);
            return;
        }
    }
    FillPixels(p, n, value);
}

}  // namespace QZ_Korvcore_V3::fill_detail::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
