#include "classifiers/bpn/image_input.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "classifiers/bpn/image_input.cpp"
#include <hwy/foreach_target.h>

#include <hwy/highway.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "classifiers/nn_error.h"
#include "core/pixel_type_lists.h"
#include "simd/cast_kernel.h"

// The conversions to doubles are compiled once per target, so the shuffles and the widening
// casts use the lanes of the processor the program runs on.
HWY_BEFORE_NAMESPACE();
namespace QZ_BPN::HWY_NAMESPACE {
namespace {
template <class C>
struct SixteenChannels {
    typedef C type __attribute__((vector_size(16 * sizeof(C))));
};

// The channels in text order (the third lies first in memory), a chunk of pixels at a time:
// four pixels put in order by one shuffle into a buffer in the first-level cache, the buffer
// then widened to doubles in vector lanes. A shuffle reads sixteen channel values, so the last
// pixels, where fewer remain, go one by one.
template <class P>
void ChannelsToDoubles(const P* pixels, double* dst, std::int64_t n) {
    using C = typename P::Channel;
    using V = typename SixteenChannels<C>::type;
    constexpr std::int64_t kStride = sizeof(P) / sizeof(C);  // 4 with the pad byte, else 3
    constexpr std::int64_t kChunk = 256;
    C ordered[3 * kChunk + 4];
    const C* src = reinterpret_cast<const C*>(pixels);
    for (std::int64_t i = 0; i < n; i += kChunk) {
        const std::int64_t m = std::min(kChunk, n - i);
        std::int64_t k = 0;
        for (; k + 4 <= m && (i + k) * kStride + 16 <= n * kStride; k += 4) {
            V v;
            std::memcpy(&v, src + (i + k) * kStride, sizeof v);
            if constexpr (kStride == 4)
                v = __builtin_shufflevector(v, v, 2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15);
            else
                v = __builtin_shufflevector(v, v, 2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 12, 13, 14, 15);
            std::memcpy(ordered + 3 * k, &v, sizeof v);
        }
        for (; k < m; ++k) {
            ordered[3 * k] = pixels[i + k].first;
            ordered[3 * k + 1] = pixels[i + k].second;
            ordered[3 * k + 2] = pixels[i + k].third;
        }
        QZ_Korvcore_V3::CastRange(ordered, dst + 3 * i, 3 * m);
    }
}

template <class T>
void OrdinalsToDoubles(const T* pixels, double* dst, std::int64_t n) {
    QZ_Korvcore_V3::CastRange(pixels, dst, n);
}
}  // namespace
}  // namespace QZ_BPN::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include "simd/dispatch.h"

namespace QZ_BPN {

using QZ_Korvcore_V3::Color161616;
using QZ_Korvcore_V3::Color888;
using QZ_Korvcore_V3::ColorImage;
using QZ_Korvcore_V3::HSVModel;
using QZ_Korvcore_V3::OrdImage;
using QZ_Korvcore_V3::RGBModel;
using QZ_Korvcore_V3::YUVModel;

namespace {
constexpr const char* kMismatch = "number of pixels is not equal to number of inputs neural network";

template <class P>
void ColourToInput(const char* operation, const ColorImage<P>& image, std::vector<double>& inputs, int nrInputs) {
    const std::int64_t n = image.NrPixels();
    if (nrInputs != 3 * n) return Fail(operation, kMismatch);
    inputs.resize(static_cast<std::size_t>(nrInputs));
    KORV_DISPATCH(ChannelsToDoubles<P>)(image.GetFirstPixelPtr(), inputs.data(), n);
}
}  // namespace

template <class T>
void OrdImageToInput(const OrdImage<T>& image, std::vector<double>& inputs, int nrInputs) {
    const std::int64_t n = image.NrPixels();
    if (nrInputs != n) return Fail("BPN::OrdImageToInput", kMismatch);
    inputs.resize(static_cast<std::size_t>(n));
    KORV_DISPATCH(OrdinalsToDoubles<T>)(image.GetFirstPixelPtr(), inputs.data(), n);
}

template <class Model>
void Col8ImageToInput(const ColorImage<Color888<Model>>& image, std::vector<double>& inputs, int nrInputs) {
    ColourToInput("BPN::Col8ImageToInput", image, inputs, nrInputs);
}

template <class Model>
void Col16ImageToInput(const ColorImage<Color161616<Model>>& image, std::vector<double>& inputs, int nrInputs) {
    ColourToInput("BPN::Col16ImageToInput", image, inputs, nrInputs);
}

#define KORV_INSTANTIATE(T) template void OrdImageToInput(const OrdImage<T>&, std::vector<double>&, int);
KORV_FOR_EACH_ORD_TYPE(KORV_INSTANTIATE)
#undef KORV_INSTANTIATE
#define KORV_INSTANTIATE(M)                                                                           \
    template void Col8ImageToInput(const ColorImage<Color888<M>>&, std::vector<double>&, int);      \
    template void Col16ImageToInput(const ColorImage<Color161616<M>>&, std::vector<double>&, int);
KORV_INSTANTIATE(RGBModel)
KORV_INSTANTIATE(HSVModel)
KORV_INSTANTIATE(YUVModel)
#undef KORV_INSTANTIATE

}  // namespace QZ_BPN

#endif
