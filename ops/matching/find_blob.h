#pragma once
// Searching a whole image for a pattern blob: the blobs whose shape matches it, and the places
// where it lies, turned and scaled, on the object pixels while part of it may be hidden.

#include <cstdint>
#include <vector>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

// dest becomes a binary image of src's size holding the blobs of src (labelled with `connected`,
// which dest keeps) whose best match against the pattern over [beginAngle, endAngle]
// has an error of at most maxError; returns their number. The errors are those of the blob
// matcher's parameters, AddPattern, LabelBlobs and AllMatches.
template <class Img>
std::int32_t FindMatchingBlobs(const Img& src, const Img& pattern, Img& dest, Connected connected, float maxError,
                               float beginAngle, float endAngle, std::int32_t nrOfRotations, float perimeterFillRatio,
                               std::int32_t fillSampleSize, std::int32_t randomSampleSize);

// dest becomes an image of src's size: per pixel -2 when the pattern, centred there, fits at no
// rotation (60 steps of 6 degrees) and scale (1 +- margin in steps of 1/20), else code * 60 + k
// of the first fit (rotation k, code ten times the scale, rounded), in dest's pixel type. A fit
// leaves at most occlusion x the sampled pattern pixels off the object pixels of src widened by
// maxDistance. Errors under "FindOccludedBlob".
template <class Img>
void FindOccludedBlob(const Img& src, const Img& pattern, Img& dest, float occlusion, std::int32_t maxDistance,
                      float margin);

// Per scale index l of the margin's 2e + 1 scales (e = 20 x margin rounded, margin in 0 .. 0.5):
// ten times the scale
// 1 + (l - e) / 20, rounded half up, the code a fit at that scale reports (times 60, plus k).
std::vector<std::int16_t> OccludedScaleCodes(float margin);

}  // namespace QZ_Korvcore_V3
