#include "classifiers/bpn/image_input.h"

#include <cstdint>

#include "classifiers/nn_error.h"
#include "core/pixel_type_lists.h"

namespace QZ_BPN {

using namespace QZ_Korvcore_V3;

namespace {
constexpr const char* kMismatch = "number of pixels is not equal to number of inputs neural network";

template <class P>
void ColourToInput(const char* operation, const ColorImage<P>& image, std::vector<double>& inputs, int nrInputs) {
    const std::int64_t n = image.NrPixels();
    if (nrInputs != 3 * n) return Fail(operation, kMismatch);
    inputs.resize(static_cast<std::size_t>(nrInputs));
    const P* p = image.GetFirstPixelPtr();
    double* in = inputs.data();
    for (std::int64_t i = 0; i < n; ++i, in += 3) {
        in[0] = p[i].first;
        in[1] = p[i].second;
        in[2] = p[i].third;
    }
}
}  // namespace

template <class T>
void OrdImageToInput(const OrdImage<T>& image, std::vector<double>& inputs, int nrInputs) {
    const std::int64_t n = image.NrPixels();
    if (nrInputs != n) return Fail("BPN::OrdImageToInput", kMismatch);
    inputs.resize(static_cast<std::size_t>(n));
    const T* p = image.GetFirstPixelPtr();
    for (std::int64_t i = 0; i < n; ++i) inputs[static_cast<std::size_t>(i)] = static_cast<double>(p[i]);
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
