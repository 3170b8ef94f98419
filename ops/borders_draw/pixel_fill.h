#pragma once
// Runs of pixels set to one value, for pixels of any size. Long runs of a pixel whose size
// divides 8 use the processor's string store (as memset does), which writes whole lines without
// reading them first; shorter runs and other sizes use plain vector stores. Streaming stores
// are slower than the string store on images that fit in the last-level cache and no faster on
// the others. Other sizes (6 and 16 bytes) have no string store: for an image too large for the
// caches their streamed stores run as fast as memset, plain stores slower.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <type_traits>

#if defined(__AVX512F__)
#include <immintrin.h>
#define KORV_PIXEL_FILL_STREAMING 1
#if defined(__AVX512BW__) && defined(__BMI2__)
#define KORV_PIXEL_FILL_VECTORS 1
#endif
#elif defined(__AVX2__)
#include <immintrin.h>
#define KORV_PIXEL_FILL_VECTORS_256 1
#endif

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

// bytes[0, count) = the bytes of repeated pixels whose pattern `block` (kBytes, a whole number of
// 64-byte lines) starts at bytes, the whole 64-byte lines past the caches.
template <std::int64_t kBytes>
inline void StreamPattern(unsigned char* bytes, std::int64_t count, const unsigned char* block) {
    static_assert(kBytes % 64 == 0);
#ifdef KORV_PIXEL_FILL_STREAMING
    const auto head = static_cast<std::int64_t>((64 - reinterpret_cast<std::uintptr_t>(bytes) % 64) % 64);
    if (count >= head + kBytes) {
        std::memcpy(bytes, block, static_cast<std::size_t>(head));
        // The pattern as it falls on the lines from the first boundary on.
        constexpr std::int64_t kLines = kBytes / 64;
        alignas(64) unsigned char lines[kBytes];
        for (std::int64_t k = 0; k < kBytes; ++k) lines[k] = block[(head + k) % kBytes];
        __m512i line[kLines];
        for (std::int64_t j = 0; j < kLines; ++j) line[j] = _mm512_load_si512(lines + 64 * j);
        std::int64_t i = head;
        for (; i + kBytes <= count; i += kBytes)
            for (std::int64_t j = 0; j < kLines; ++j)
                _mm512_stream_si512(reinterpret_cast<__m512i*>(bytes + i + 64 * j), line[j]);
        // Other threads may read the pixels once the loop ends: the streamed stores are made
        // visible first.
        _mm_sfence();
        std::memcpy(bytes + i, lines, static_cast<std::size_t>(count - i));
        return;
    }
#endif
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

#ifdef KORV_PIXEL_FILL_VECTORS
// A vector of copies of a pixel whose size divides 8.
template <WordPixel T>
inline __m512i Repeated(const T& value) {
    typename WordOf<sizeof(T)>::Type word;
    std::memcpy(&word, &value, sizeof(T));
    if constexpr (sizeof(T) == 1) return _mm512_set1_epi8(static_cast<char>(word));
    else if constexpr (sizeof(T) == 2) return _mm512_set1_epi16(static_cast<short>(word));
    else if constexpr (sizeof(T) == 4) return _mm512_set1_epi32(static_cast<int>(word));
    else return _mm512_set1_epi64(static_cast<long long>(word));
}

// The lanes [begin, end) of a 64-byte vector, the bounds held to 0 .. 64.
inline __mmask64 Lanes(std::int64_t begin, std::int64_t end) {
    const auto bound = [](std::int64_t v) { return static_cast<unsigned>(v < 0 ? 0 : v > 64 ? 64 : v); };
    return _bzhi_u64(~std::uint64_t{0}, bound(end)) & ~_bzhi_u64(~std::uint64_t{0}, bound(begin));
}
#endif

#ifdef KORV_PIXEL_FILL_VECTORS_256
template <WordPixel T>
inline __m256i Repeated256(const T& value) {
    typename WordOf<sizeof(T)>::Type word;
    std::memcpy(&word, &value, sizeof(T));
    if constexpr (sizeof(T) == 1) return _mm256_set1_epi8(static_cast<char>(word));
    else if constexpr (sizeof(T) == 2) return _mm256_set1_epi16(static_cast<short>(word));
    else if constexpr (sizeof(T) == 4) return _mm256_set1_epi32(static_cast<int>(word));
    else return _mm256_set1_epi64x(static_cast<long long>(word));
}
#endif

// A whole fill of fewer bytes than this stays in a core's second-level cache: FillInCache.
inline constexpr std::int64_t kInCacheFillBytes = std::int64_t{1} << 20;

// p[0, n) = value for a fill that stays in the caches. A pixel whose size divides 8 is stored in
// aligned 64-byte vectors, the partial lines at either end under a mask: where the lines are
// already cached this beats the string store, which pays off only for lines that would have to
// be read first. Other pixels as FillPixels.
template <class T>
void FillInCache(T* p, std::int64_t n, const T value) {
#ifdef KORV_PIXEL_FILL_VECTORS
    if constexpr (WordPixel<T>) {
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        const std::int64_t count = n * static_cast<std::int64_t>(sizeof(T));
        if (address % sizeof(T) == 0 && count >= 64) {
            // The pixel repeated from a 64-byte boundary on: it lines up with every boundary.
            const __m512i line = Repeated(value);
            const auto head = static_cast<std::int64_t>((64 - address % 64) % 64);
            unsigned char* at = reinterpret_cast<unsigned char*>(p) + head;
            // The bytes before the first boundary: the last `head` lanes of the line before it
            // (the masked-off lanes are not touched).
            if (head > 0) _mm512_mask_storeu_epi8(at - 64, Lanes(64 - head, 64), line);
            const std::int64_t lines = (count - head) / 64;
            std::int64_t i = 0;
            for (; i + 4 <= lines; i += 4) {
                _mm512_store_si512(at + 64 * i, line);
                _mm512_store_si512(at + 64 * i + 64, line);
                _mm512_store_si512(at + 64 * i + 128, line);
                _mm512_store_si512(at + 64 * i + 192, line);
            }
            for (; i < lines; ++i) _mm512_store_si512(at + 64 * i, line);
            const std::int64_t rest = count - head - 64 * lines;
            if (rest > 0) _mm512_mask_storeu_epi8(at + 64 * lines, Lanes(0, rest), line);
            return;
        }
    }
#elif defined(KORV_PIXEL_FILL_VECTORS_256)
    if constexpr (WordPixel<T>) {
        // The same in aligned 32-byte vectors; the partial vectors at either end are whole
        // unaligned ones over the first and the last 32 bytes, which the aligned stores next to
        // them overlap with the same bytes (every place a whole number of pixels from p).
        const auto address = reinterpret_cast<std::uintptr_t>(p);
        const std::int64_t count = n * static_cast<std::int64_t>(sizeof(T));
        if (address % sizeof(T) == 0 && count >= 32) {
            const __m256i line = Repeated256(value);
            auto* bytes = reinterpret_cast<unsigned char*>(p);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes), line);
            const auto head = static_cast<std::int64_t>((32 - address % 32) % 32);
            auto* at = reinterpret_cast<__m256i*>(bytes + head);
            const std::int64_t vectors = (count - head) / 32;
            std::int64_t i = 0;
            for (; i + 4 <= vectors; i += 4) {
                _mm256_store_si256(at + i, line);
                _mm256_store_si256(at + i + 1, line);
                _mm256_store_si256(at + i + 2, line);
                _mm256_store_si256(at + i + 3, line);
            }
            for (; i < vectors; ++i) _mm256_store_si256(at + i, line);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(bytes + count - 32), line);
            return;
        }
    }
#endif
    FillPixels(p, n, value);
}

}  // namespace QZ_Korvcore_V3::fill_detail
