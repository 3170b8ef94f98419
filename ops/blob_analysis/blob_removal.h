#pragma once
// Deleting whole blobs or labels from an integer image, in place: those that touch chosen image
// sides, those whose value of one feature lies in a closed range, or those for which a
// blob-feature expression (blob_expression.h) is true.

#include <cstdint>
#include <string>

#include "core/coordinates.h"
#include "core/image_classes.h"
#include "core/transform_options.h"
#include "ops/blob_analysis/blob_analysis.h"

namespace QZ_Korvcore_V3 {

// Every pixel of a blob (under `connected`) with a pixel on a side `border` names is lowered by 1,
// which removes the touching blobs of a 0/1 image. Neither labels nor `Connected` change.
// Error "[RemoveBorderBlobs] image is not initialised".
template <class T>
void RemoveBorderBlobs(IntImage<T>& image, Connected connected, Border border);

// Every positive value that occurs on a side `border` names becomes 0 everywhere; other labels
// keep their values, `Connected` is not read. Error "[RemoveBorderLabels] image is not initialised".
template <class T>
void RemoveBorderLabels(IntImage<T>& image, Border border);

// Labels `image`, measures `feature` with grey values from grayImage and removes every blob whose
// value v has low <= v <= high (NaN never does); the kept blobs become 1 and the image is marked
// NotConnected. Returns the number removed. `connected` NotConnected is refused, before the image
// is labelled, with "[GrayScaleBlobAnalysis] labelledImage is not labeled". An error of the
// measurement leaves the image labelled.
// Errors: "[RemoveGrayScaleBlobs] image is not initialised", those of the labelling and analysis.
template <class T>
std::int32_t RemoveGrayScaleBlobs(IntImage<T>& image, const IntImage<T>& grayImage, Connected connected,
                                  BlobAnalyse feature, double low, double high, UseXOrY useXOrY,
                                  const BlobAnalyseModifier& baMod);

// RemoveGrayScaleBlobs with the (labelled) image as its own grey image.
template <class T>
std::int32_t RemoveBlobs(IntImage<T>& image, Connected connected, BlobAnalyse feature, double low, double high,
                         UseXOrY useXOrY, const BlobAnalyseModifier& baMod);

// The labels 1 .. MaxPixel(image) whose value v has low <= v <= high become 0; the others and
// `Connected` stay. Returns the number removed; a label value with no pixel counts for nothing.
// Negative pixels carry no label and are left as they are. On error the image is unchanged.
// Errors: "[RemoveGrayScaleLabels] image is not initialised", those of the analysis.
template <class T>
std::int32_t RemoveGrayScaleLabels(IntImage<T>& image, const IntImage<T>& grayImage, BlobAnalyse feature,
                                   double low, double high, UseXOrY useXOrY, const BlobAnalyseModifier& baMod);

// RemoveGrayScaleLabels with the image as its own grey image.
template <class T>
std::int32_t RemoveLabels(IntImage<T>& image, BlobAnalyse feature, double low, double high, UseXOrY useXOrY,
                          const BlobAnalyseModifier& baMod);

// Parses `exp` (its errors leave the image as it was), labels the image, measures the features
// the expression names and removes every blob for which it is true; the kept blobs become 1 and
// the image is marked NotConnected. Returns the number removed. An evaluation error (raised only
// when there is a blob) leaves the image labelled; `connected` NotConnected is refused before the
// labelling with "[GrayScaleBlobAnalysis] labelledImage is not labeled".
// Errors: "[RemoveGrayScaleBlobsExp] image is not initialised", those of the expression, the
// labelling and the analysis.
template <class T>
std::int32_t RemoveGrayScaleBlobsExp(IntImage<T>& image, const IntImage<T>& grayImage, Connected connected,
                                     const std::string& exp, const BlobAnalyseModifier& baMod);

// RemoveGrayScaleBlobsExp with the (labelled) image as its own grey image.
template <class T>
std::int32_t RemoveBlobsExp(IntImage<T>& image, Connected connected, const std::string& exp,
                            const BlobAnalyseModifier& baMod);

// The labels 1 .. MaxPixel(image) for which the expression is true become 0, the others 1, and
// the image is marked NotConnected. Returns the number removed. On error the image is unchanged.
// Errors: "[RemoveGrayScaleLabelsExp] image is not initialised", those of the expression and the
// analysis.
template <class T>
std::int32_t RemoveGrayScaleLabelsExp(IntImage<T>& image, const IntImage<T>& grayImage, const std::string& exp,
                                      const BlobAnalyseModifier& baMod);

// RemoveGrayScaleLabelsExp with the image as its own grey image.
template <class T>
std::int32_t RemoveLabelsExp(IntImage<T>& image, const std::string& exp, const BlobAnalyseModifier& baMod);

}  // namespace QZ_Korvcore_V3
