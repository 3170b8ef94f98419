#pragma once
// Connected-component labelling of the four integer image types, in place: background 0, blobs
// 1 ... n in the raster order of their first pixels. Every non-zero pixel is an object pixel.

#include <cstdint>
#include <functional>
#include <vector>

#include "core/image_classes.h"
#include "ops/blobs/object_runs.h"

namespace QZ_Korvcore_V3 {

// Labels the blobs (8-neighbourhood for EightConnected, 4-neighbourhood otherwise), stores
// `connected` in the image and returns the number of blobs. Tall images are cut into one strip
// per thread; the labels never depend on the path or the thread count. Candidate labels are
// pixel values, so an image whose scan needs more than the type's largest value (or, on the
// strip path, more than that value divided by the number of strips in one strip) is refused
// with "too many candidate components, advice: use Int16 or Int32Image".
template <class T>
std::int32_t LabelBlobs(IntImage<T>& image, Connected connected);

// The same on the calling thread alone, always one strip.
template <class T>
std::int32_t LabelBlobsSerial(IntImage<T>& image, Connected connected);

// The count LabelBlobs gives, with the same refusals, without writing the final labels: the
// pixels keep their values (after a refusal, those LabelBlobs leaves).
template <class T>
std::int32_t CountBlobs(IntImage<T>& image, Connected connected);

// Writes row y of an image into `row` (every pixel of it); called once per row, from several
// threads for different rows.
template <class T>
using RowFill = std::function<void(std::int32_t y, T* row)>;

// LabelBlobs of the image whose rows `fill` writes, into `image` (of that image's size): each
// row is written just before the labelling reads it, so the pixels pass through memory once.
template <class T>
std::int32_t LabelBlobsOfRows(IntImage<T>& image, Connected connected, const RowFill<T>& fill);

// CountBlobs of a height x width image whose rows `fill` writes, with the same refusals, without
// storing that image: a few rows at a time are held.
template <class T>
std::int32_t CountBlobsOfRows(std::int32_t height, std::int32_t width, Connected connected, const RowFill<T>& fill);

// The runs of an image's object pixels, row after row: row y's runs, left to right, are
// runs[rowStart[y]] ... runs[rowStart[y + 1] - 1].
struct ImageRuns {
    std::vector<ObjectRun> runs;
    std::vector<std::size_t> rowStart;
};

// The object runs of an image, their labels 0.
template <class T>
ImageRuns ObjectRunsOf(const IntImage<T>& image);

// LabelBlobs of the height x width image of T pixels whose object pixels are the runs of
// `image`, with the same count and refusals; the final labels go to the runs' label fields.
template <class T>
std::int32_t LabelRuns(std::int32_t height, std::int32_t width, Connected connected, ImageRuns& image);

// CountBlobs of the same image, with the same refusals; the runs are not changed.
template <class T>
std::int32_t CountRuns(std::int32_t height, std::int32_t width, Connected connected, const ImageRuns& image);

}  // namespace QZ_Korvcore_V3
