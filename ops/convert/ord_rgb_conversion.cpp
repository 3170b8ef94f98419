#include "ops/convert/ord_rgb_conversion.h"

#include <cstdint>
#include <type_traits>

#include "core/pixel_type_lists.h"
#include "parallel/mcp_calib.h"
#include "parallel/parallel_loop.h"
#include "simd/cast_kernel.h"
#include "simd/streaming_store.h"

#if defined(__AVX512F__) && defined(__AVX512BW__)
#include <immintrin.h>
#define KORV_GREY_BYTES 1
#endif

namespace QZ_Korvcore_V3 {

namespace {

// The grey bytes of the leading whole groups of 64 pixel words (see ConvertRGB888ToOrdImage);
// returns the number of pixels written. The byte products are summed in pairs (11 B + 59 G,
// 30 R + 0 pad) and then the pairs, all exact in 16 bits (at most 25550 with the 50), and
// (sum x 5243) >> 19 is the high half of the 16-bit product shifted right by 3. The compiler
// made the scalar rule three times as many vector instructions.
std::int64_t GreyBytes(const std::uint32_t* __restrict from, unsigned char* __restrict out, std::int64_t count) {
#ifdef KORV_GREY_BYTES
    const __m512i weights = _mm512_set1_epi32(0x001E3B0B);
    const __m512i ones = _mm512_set1_epi16(1);
    const __m512i rounding = _mm512_set1_epi16(50);
    const __m512i factor = _mm512_set1_epi16(5243);
    // The packs work within 128-bit lanes: lane L holds pixels 4L .. 4L + 3 of each of the four
    // loads; this order puts the 64 bytes back in pixel order. The zero-masked permute with every
    // lane set is the plain instruction; the unmasked one passes GCC 12 an undefined vector.
    const __m512i order = _mm512_setr_epi32(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
    std::int64_t i = 0;
    for (; i + 64 <= count; i += 64) {
        const auto sums = [&](int k) {
            return _mm512_madd_epi16(_mm512_maddubs_epi16(_mm512_loadu_si512(from + i + 16 * k), weights), ones);
        };
        const __m512i low = _mm512_add_epi16(_mm512_packus_epi32(sums(0), sums(1)), rounding);
        const __m512i high = _mm512_add_epi16(_mm512_packus_epi32(sums(2), sums(3)), rounding);
        const __m512i greyLow = _mm512_srli_epi16(_mm512_mulhi_epu16(low, factor), 3);
        const __m512i greyHigh = _mm512_srli_epi16(_mm512_mulhi_epu16(high, factor), 3);
        _mm512_storeu_si512(out + i,
                            _mm512_maskz_permutexvar_epi32(0xFFFF, order, _mm512_packus_epi16(greyLow, greyHigh)));
    }
    return i;
#else
    (void)from, (void)out, (void)count;
    return 0;
#endif
}

// The common frame of the six conversions: check, resize, one pass from pixel i to pixel i.
template <class SrcImg, class DestImg, class PixelRule>
void ConvertPixels(const SrcImg& src, DestImg& dest, const char* name, OpCode code, PixelRule rule) {
    // Inside a parallel region the error is recorded and the frame goes on: dest takes the
    // source's stored size, and there is no pixel to convert.
    if (!src.IsInitialised()) RaiseOrDefer(name, "src is not initialised");
    if (!src.IsInitialised()) return dest.Resize(src.GetHeightWidth());
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written below
    if (!dest.IsInitialised()) return;
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    const auto* from = src.GetFirstPixelPtr();
    auto* to = dest.GetFirstPixelPtr();
    ParallelRanges(UseParallel(code, n), n, [=](std::int64_t begin, std::int64_t end) {
#pragma omp simd
        for (std::int64_t i = begin; i < end; ++i) to[i] = rule(from[i]);
    });
}

template <class T>
std::uint8_t ClampToByte(T v) {
    if constexpr (std::is_same_v<T, unsigned char>) {
        return v;
    } else {
        const std::int32_t i = CastLane<std::int32_t>(v);
        return static_cast<std::uint8_t>(i < 0 ? 0 : i > 255 ? 255 : i);
    }
}

int GreyOf(const RGB161616Pixel& p) { return (30 * p.first + 59 * p.second + 11 * p.third + 50) / 100; }

}  // namespace

template <class T>
void ConvertOrdToRGB888Image(const OrdImage<T>& src, RGB888Image& dest) {
    ConvertPixels(src, dest, "ConvertOrdToRGB888Image", OpCode::ConvertOrdToRGB888Image, [](T v) {
        const std::uint8_t c = ClampToByte(v);
        return RGB888Pixel(c, c, c);
    });
}

template <class T>
void ConvertOrdToRGB161616Image(const OrdImage<T>& src, RGB161616Image& dest) {
    ConvertPixels(src, dest, "ConvertOrdToRGB161616Image", OpCode::ConvertOrdToRGB161616Image, [](T v) {
        const auto c = CastLane<std::int16_t>(v);
        return RGB161616Pixel(c, c, c);
    });
}

template <class T>
void ConvertRGB888ToOrdImage(const RGB888Image& src, OrdImage<T>& dest) {
    static constexpr const char* kName = "ConvertRGB888ToOrdImage";
    if (!src.IsInitialised()) RaiseOrDefer(kName, "src is not initialised");
    if (!src.IsInitialised()) return dest.Resize(src.GetHeightWidth());
    dest.ResizeUninitialised(src.GetHeightWidth());  // every pixel is written below
    if (!dest.IsInitialised()) return;
    const auto n = static_cast<std::int32_t>(src.NrPixels());
    // The pixel as one little-endian word (B, G, R, pad), so the loop runs in 32-bit lanes;
    // GreyOf's sum stays below 25551, where (sum x 5243) >> 19 is sum / 100.
    const auto* source = reinterpret_cast<const std::uint32_t*>(src.GetFirstPixelPtr());
    T* target = dest.GetFirstPixelPtr();
    // out[k] = the grey of pixel b + k; plain pointer parameters, so a byte store cannot change
    // them and the loop does not read them again for every pixel.
    const auto grey = [](const std::uint32_t* __restrict from, T* __restrict out, std::int64_t count) {
        std::int64_t done = 0;
        if constexpr (std::is_same_v<T, unsigned char>) done = GreyBytes(from, out, count);
#pragma omp simd
        for (std::int64_t k = done; k < count; ++k) {
            const std::uint32_t w = from[k];
            const std::uint32_t sum = 30 * ((w >> 16) & 0xFF) + 59 * ((w >> 8) & 0xFF) + 11 * (w & 0xFF) + 50;
            out[k] = static_cast<T>(static_cast<std::int32_t>((sum * 5243u) >> 19));
        }
    };
    const bool streaming = static_cast<std::int64_t>(n) * static_cast<std::int64_t>(sizeof(T)) >= kStreamingBytes;
    ParallelRanges(UseParallel(OpCode::ConvertRGB888ToOrdImage, n), n, [=](std::int64_t begin, std::int64_t end) {
        if (streaming) {
            const std::uint32_t* first = source + begin;
            WriteStreaming(target + begin, end - begin,
                           [=](T* out, std::int64_t b, std::int64_t count) { grey(first + b, out, count); });
        } else {
            grey(source + begin, target + begin, end - begin);
        }
    });
}

template <class T>
void ConvertRGB161616ToOrdImage(const RGB161616Image& src, OrdImage<T>& dest) {
    ConvertPixels(src, dest, "ConvertRGB161616ToOrdImage", OpCode::ConvertRGB161616ToOrdImage,
                  [](const RGB161616Pixel& p) { return static_cast<T>(GreyOf(p)); });
}

void ConvertRGB888To161616Image(const RGB888Image& src, RGB161616Image& dest) {
    ConvertPixels(src, dest, "ConvertRGB888To161616Image", OpCode::ConvertRGB888To161616Image,
                  [](const RGB888Pixel& p) { return RGB161616Pixel(p.first, p.second, p.third); });
}

void ConvertRGB161616To888Image(const RGB161616Image& src, RGB888Image& dest) {
    ConvertPixels(src, dest, "ConvertRGB161616To888Image", OpCode::ConvertRGB161616To888Image,
                  [](const RGB161616Pixel& p) {
                      return RGB888Pixel(static_cast<std::uint8_t>(p.first), static_cast<std::uint8_t>(p.second),
                                         static_cast<std::uint8_t>(p.third));
                  });
}

#define KORV_INSTANTIATE(T)                                                          \
    template void ConvertOrdToRGB888Image(const OrdImage<T>&, RGB888Image&);         \
    template void ConvertOrdToRGB161616Image(const OrdImage<T>&, RGB161616Image&);   \
    template void ConvertRGB888ToOrdImage(const RGB888Image&, OrdImage<T>&);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE

template void ConvertRGB161616ToOrdImage(const RGB161616Image&, OrdImage<short>&);
template void ConvertRGB161616ToOrdImage(const RGB161616Image&, OrdImage<int>&);
template void ConvertRGB161616ToOrdImage(const RGB161616Image&, OrdImage<float>&);
template void ConvertRGB161616ToOrdImage(const RGB161616Image&, OrdImage<double>&);

}  // namespace QZ_Korvcore_V3
