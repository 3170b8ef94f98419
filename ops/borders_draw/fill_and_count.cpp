#include "ops/borders_draw/fill_and_count.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <emmintrin.h>
#include <limits>
#include <type_traits>

#include "core/base/error.h"
#include "core/base/parallel_loop.h"
#include "parallel/mcp_calib.h"

namespace QZ_Korvcore_V3 {

namespace {
// Fills from this many bytes on bypass the cache, as memset does: the image does not fit in it
// anyway, and stores that pass by it do not read every line first.
constexpr std::int64_t kStreamFillFrom = std::int64_t{8} << 20;

template <class T>
inline constexpr bool kPatternFill = std::is_trivially_copyable_v<T> && 16 % sizeof(T) == 0;

// Pixels [first, last) set to value with 16-byte stores that bypass the cache.
template <class T>
void StreamFill(T* first, T* last, const T value) {
    T* p = first;
    while (p < last && reinterpret_cast<std::uintptr_t>(p) % 16 != 0) *p++ = value;
#if defined(__SSE2__)
    unsigned char pattern[16];
    for (std::size_t k = 0; k < 16; k += sizeof(T)) std::memcpy(pattern + k, &value, sizeof(T));
    const __m128i lanes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
    auto* block = reinterpret_cast<__m128i*>(p);
    const std::int64_t blocks = (last - p) * static_cast<std::int64_t>(sizeof(T)) / 16;
    for (std::int64_t i = 0; i < blocks; ++i) _mm_stream_si128(block + i, lanes);
    _mm_sfence();
    p += blocks * 16 / static_cast<std::int64_t>(sizeof(T));
#endif
    while (p < last) *p++ = value;
}

// Pixels [begin, end) set to value. A value of one repeated byte is a memset; other values of
// a size that divides 16 a vector loop, or streaming stores in a large image (std::fill is left
// scalar at our optimisation level).
template <class T>
void FillRange(T* pixels, const T value, std::int64_t begin, std::int64_t end, bool stream) {
    if constexpr (kPatternFill<T>) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        if (std::all_of(bytes, bytes + sizeof(T), [&](unsigned char b) { return b == bytes[0]; })) {
            // Every byte of the value is the same: the pixels are that byte repeated.
            std::memset(static_cast<void*>(pixels + begin), bytes[0], static_cast<std::size_t>(end - begin) * sizeof(T));
        } else if (stream) {
            StreamFill(pixels + begin, pixels + end, value);
        } else {
            T* px = pixels;
#pragma omp simd
            for (std::int64_t i = begin; i < end; ++i) px[i] = value;
        }
    } else {
        std::fill(pixels + begin, pixels + end, value);
    }
}
}  // namespace

template <class T>
void SetAllPixels(NumImage<T>& image, const T& pixel) {
    if (!image.IsInitialised()) return RaiseOrDefer("SetAllPixels", "image is not initialised");
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    T* pixels = image.GetFirstPixelPtr();
    const T value = pixel;
    const bool stream = image.GetBufSize() >= kStreamFillFrom;
    ParallelRanges(UseParallel(OpCode::SetAllPixels, n), n, [=](std::int64_t begin, std::int64_t end) {
        FillRange(pixels, value, begin, end, stream);
    });
}

void SetToZeros(Image& image) {
    if (!image.IsInitialised()) return RaiseOrDefer("SetToZeros", "image is not initialised");
    std::memset(image.GetBuf(), 0, static_cast<std::size_t>(image.GetBufSize()));
}

namespace {
// The pixels of [begin, end) equal to value (by the pixel type's ==). The count is added, not
// branched on, so plain number types count in vector lanes.
template <class T>
std::int64_t CountEqual(const T* pixels, const T value, std::int64_t begin, std::int64_t end) {
    if constexpr (std::is_arithmetic_v<T>) {
        // One counter as wide as the pixel (bytes count into bytes; 32 bits at most) per lane of
        // two 64-byte vectors: a compare and a subtract per vector, two independent chains.
        // Runs short enough that no counter can wrap, then the lanes are added into the total.
        using Counter = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                                           std::conditional_t<sizeof(T) == 2, std::uint16_t, std::uint32_t>>;
        constexpr std::int64_t kLanes = 128 / static_cast<std::int64_t>(sizeof(T));
        constexpr std::int64_t kRun = kLanes * (sizeof(T) == 1 ? 255 : 65535);
        const T* px = pixels;
        const T v = value;
        std::int64_t total = 0;
        std::int64_t i = begin;
        while (end - i >= kLanes) {
            Counter lanes[kLanes] = {};
            const std::int64_t runEnd = i + std::min(kRun, (end - i) / kLanes * kLanes);
            for (; i < runEnd; i += kLanes)
                for (std::int64_t k = 0; k < kLanes; ++k)
                    lanes[k] = static_cast<Counter>(lanes[k] + (px[i + k] == v ? Counter{1} : Counter{0}));
            for (std::int64_t k = 0; k < kLanes; ++k) total += lanes[k];
        }
        for (; i < end; ++i) total += px[i] == v ? 1 : 0;
        return total;
    } else {
        std::int64_t count = 0;
        for (std::int64_t i = begin; i < end; ++i) count += pixels[i] == value ? 1 : 0;
        return count;
    }
}
}  // namespace

template <class T>
int CountPixel(const NumImage<T>& image, const T& pixel) {
    if (!image.IsInitialised()) {
        RaiseOrDefer("CountPixel", "image is not initialised");
        return 0;
    }
    const T* pixels = image.GetFirstPixelPtr();
    const auto n = static_cast<std::int32_t>(image.NrPixels());
    const T value = pixel;
    std::atomic<std::int64_t> count{0};  // a sum of integers: the same in any order
    ParallelRanges(UseParallel(OpCode::CountPixel, n), n, [pixels, value, &count](std::int64_t begin, std::int64_t end) {
        count.fetch_add(CountEqual(pixels, value, begin, end), std::memory_order_relaxed);
    });
    return static_cast<int>(count.load(std::memory_order_relaxed));
}

#define KORV_INSTANTIATE(T)                                  \
    template void SetAllPixels(NumImage<T>&, const T&);      \
    template int CountPixel(const NumImage<T>&, const T&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

}  // namespace QZ_Korvcore_V3
