#pragma once
// Images as network inputs: one input per pixel of an ordinal image (its value as a double), three
// per colour pixel (its channels in the order of the pixel's text form: R G B, H S V, Y U V; 8-bit
// channels unsigned, 16-bit ones signed). Pixels go in buffer order, row by row. The number of
// inputs must match the image; otherwise the inputs stay as they were.

#include <vector>

#include "core/image_classes.h"

namespace QZ_BPN {

template <class T>
void OrdImageToInput(const QZ_Korvcore_V3::OrdImage<T>& image, std::vector<double>& inputs, int nrInputs);
template <class Model>
void Col8ImageToInput(const QZ_Korvcore_V3::ColorImage<QZ_Korvcore_V3::Color888<Model>>& image,
                      std::vector<double>& inputs, int nrInputs);
template <class Model>
void Col16ImageToInput(const QZ_Korvcore_V3::ColorImage<QZ_Korvcore_V3::Color161616<Model>>& image,
                       std::vector<double>& inputs, int nrInputs);

// The conversion that fits the image class.
template <class T>
void ImageToInput(const QZ_Korvcore_V3::OrdImage<T>& image, std::vector<double>& inputs, int nrInputs) {
    OrdImageToInput(image, inputs, nrInputs);
}
template <class Model>
void ImageToInput(const QZ_Korvcore_V3::ColorImage<QZ_Korvcore_V3::Color888<Model>>& image, std::vector<double>& inputs,
                  int nrInputs) {
    Col8ImageToInput(image, inputs, nrInputs);
}
template <class Model>
void ImageToInput(const QZ_Korvcore_V3::ColorImage<QZ_Korvcore_V3::Color161616<Model>>& image,
                  std::vector<double>& inputs, int nrInputs) {
    Col16ImageToInput(image, inputs, nrInputs);
}

}  // namespace QZ_BPN
