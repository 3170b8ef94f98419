#include "ops/colour/false_color.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "core/image_operators.h"
#include "core/pixel_type_lists.h"
#include "ops/ordinal/point_operations.h"
#include "simd/streaming_store.h"

#ifdef __AVX512F__
#include <immintrin.h>
#endif

namespace QZ_Korvcore_V3 {

namespace {

// 8-bit values through a table of 256 four-byte entries, table[b] for the byte b. With 512-bit
// vectors the table lives in sixteen registers: a two-register permute finds an index's entry
// among 32, the index's three high bits choose among the eight permutes, faster than a gather.
template <class P>
void ColourBytes(const unsigned char* in, P* out, std::int64_t count, const P* table) {
    static_assert(sizeof(P) == 4);
#ifdef __AVX512F__
    const std::int64_t rest = count & 15;
    const auto* words = reinterpret_cast<const int*>(table);
    const auto part = [words](int k) { return _mm512_loadu_si512(words + 16 * k); };
    const __m512i p0 = part(0), p1 = part(1), p2 = part(2), p3 = part(3), p4 = part(4), p5 = part(5);
    const __m512i p6 = part(6), p7 = part(7), p8 = part(8), p9 = part(9), p10 = part(10), p11 = part(11);
    const __m512i p12 = part(12), p13 = part(13), p14 = part(14), p15 = part(15);
    const __m512i bit5 = _mm512_set1_epi32(32), bit6 = _mm512_set1_epi32(64), bit7 = _mm512_set1_epi32(128);
    for (std::int64_t i = 0; i < count - rest; i += 16) {
        const __m512i index =
            _mm512_maskz_cvtepu8_epi32(0xFFFF, _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
        const __mmask16 high5 = _mm512_test_epi32_mask(index, bit5);
        const __mmask16 high6 = _mm512_test_epi32_mask(index, bit6);
        const __mmask16 high7 = _mm512_test_epi32_mask(index, bit7);
        const __m512i a0 = _mm512_mask_blend_epi32(high5, _mm512_permutex2var_epi32(p0, index, p1),
                                                   _mm512_permutex2var_epi32(p2, index, p3));
        const __m512i a1 = _mm512_mask_blend_epi32(high5, _mm512_permutex2var_epi32(p4, index, p5),
                                                   _mm512_permutex2var_epi32(p6, index, p7));
        const __m512i a2 = _mm512_mask_blend_epi32(high5, _mm512_permutex2var_epi32(p8, index, p9),
                                                   _mm512_permutex2var_epi32(p10, index, p11));
        const __m512i a3 = _mm512_mask_blend_epi32(high5, _mm512_permutex2var_epi32(p12, index, p13),
                                                   _mm512_permutex2var_epi32(p14, index, p15));
        const __m512i b0 = _mm512_mask_blend_epi32(high6, a0, a1);
        const __m512i b1 = _mm512_mask_blend_epi32(high6, a2, a3);
        _mm512_storeu_si512(out + i, _mm512_mask_blend_epi32(high7, b0, b1));
    }
    in += count - rest;
    out += count - rest;
    count = rest;
#endif
    for (std::int64_t i = 0; i < count; ++i) out[i] = table[in[i]];
}

// Pixel k of dest is the entry at the 16-bit form of value k, kept inside the table. The loop
// stays on the calling thread; a result too large for the caches is written past them, which
// saves the memory reads of its lines (four bytes or more written for each byte read).
template <class T, class P>
void ColourThroughTable(const OrdImage<T>& values, const ColorImage<P>& lut, ColorImage<P>& dest,
                        std::int32_t lutSize) {
    dest.Resize(values.GetHeightWidth());
    if (!dest.IsInitialised()) return;  // allocation failure, already reported
    const T* from = values.GetFirstPixelPtr();
    const P* entries = lut.GetFirstPixelPtr();
    const std::int32_t last = lutSize - 1;
    const auto entryOf = [entries, last](T v) {
        const std::int32_t index = NumericCast<std::int16_t>(v);
        return entries[std::clamp(index, 0, last)];
    };
    P* to = dest.GetFirstPixelPtr();
    const std::int64_t n = values.NrPixels();
    const bool streaming = n * static_cast<std::int64_t>(sizeof(P)) >= kStreamingBytes;
    if constexpr (sizeof(T) == 1 && sizeof(P) == 4) {
        // Every 8-bit value's entry looked up once.
        std::array<P, 256> table;
        for (int b = 0; b < 256; ++b) table[static_cast<std::size_t>(b)] = entryOf(static_cast<T>(b));
        const auto* bytes = reinterpret_cast<const unsigned char*>(from);
        const auto colour = [bytes, &table](P* out, std::int64_t begin, std::int64_t count) {
            ColourBytes(bytes + begin, out, count, table.data());
        };
        if (streaming) WriteStreaming(to, n, colour);
        else colour(to, 0, n);
    } else {
        const auto colour = [from, &entryOf](P* out, std::int64_t begin, std::int64_t count) {
            const T* in = from + begin;
            for (std::int64_t i = 0; i < count; ++i) out[i] = entryOf(in[i]);
        };
        if (streaming) WriteStreaming(to, n, colour);
        else colour(to, 0, n);
    }
}

}  // namespace

template <class T, class P>
void ConvertToFalseColorImage(const OrdImage<T>& src, const ColorImage<P>& lut, ColorImage<P>& dest,
                              FalseColorStretch stretch) {
    static constexpr const char* kName = "ConvertToFalseColorImage";
    if (!src.IsInitialised()) return RaiseOrDefer(kName, "src is not initialised");
    const std::int64_t lutSize = lut.NrPixels();
    if (lutSize <= 2) return RaiseOrDefer(kName, "lut should have more then 2 pixels");
    if (lutSize > std::numeric_limits<std::int16_t>::max())
        return RaiseOrDefer(kName, "size of lut > numeric_limits<Int16Pixel>::max()");
    const auto size = static_cast<std::int32_t>(lutSize);
    if (stretch == FalseColorStretch::FC_NoStretch) return ColourThroughTable(src, lut, dest, size);

    // The stretch bound is taken in src's pixel type: an 8-bit image cannot reach the end of a
    // longer table, and the clamp keeps every position inside it.
    const std::unique_ptr<Image> holder(src.Clone(true));
    auto& copy = static_cast<OrdImage<T>&>(*holder);
    ContrastStretch(copy, T(0), NumericCast<T>(size - 1));
    ColourThroughTable(copy, lut, dest, size);
}

template <class T, class P>
void RangeToFalseColor(const OrdImage<T>& src, const ColorImage<P>& lut, ColorImage<P>& dest, T low, T high) {
    // The factor divides by high - low.
    if (high == low) return RaiseOrDefer("RangeToFalseColor", "high must differ from low");
    const std::unique_ptr<Image> holder(src.Clone(true));
    auto& copy = static_cast<OrdImage<T>&>(*holder);
    const std::int64_t lutSize = lut.NrPixels();
    if (copy.IsInitialised()) {
        if (low != T(0)) copy -= low;
        T factor;
        if constexpr (std::is_integral_v<T>)
            factor = static_cast<T>(lutSize / (static_cast<std::int64_t>(high) - static_cast<std::int64_t>(low)));
        else
            factor = static_cast<T>(lutSize) / (high - low);
        copy *= factor;
    }
    ConvertToFalseColorImage(copy, lut, dest, FalseColorStretch::FC_NoStretch);
}

#define KORV_INSTANTIATE_PAIR(P, T)                                                                            \
    template void ConvertToFalseColorImage(const OrdImage<T>&, const ColorImage<P>&, ColorImage<P>&,           \
                                           FalseColorStretch);                                                 \
    template void RangeToFalseColor(const OrdImage<T>&, const ColorImage<P>&, ColorImage<P>&, T, T);
#define KORV_INSTANTIATE_ROW(P) KORV_FOR_EACH_ORD_TYPE_WITH(KORV_INSTANTIATE_PAIR, P)
KORV_FOR_EACH_COLOR_TYPE(KORV_INSTANTIATE_ROW)
#undef KORV_INSTANTIATE_ROW
#undef KORV_INSTANTIATE_PAIR

}  // namespace QZ_Korvcore_V3
