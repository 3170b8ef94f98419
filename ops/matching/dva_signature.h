#pragma once
// The contour signature of one binary blob (pixels 1 on 0), the form in which a blob matcher
// keeps its patterns and compares a searched blob with them: the distance from the blob's centre
// of gravity to its contour per angle bin, optionally fill masks along each bin's ray and a
// random sample of the blob's pixels with a distance image. Angles are atan2(row, column) with
// rows growing downward; bin j stands for the angle 2 pi j / N.

#include <cstdint>
#include <vector>

#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

struct SamplePoint {
    std::int32_t x = 0;  // column
    std::int32_t y = 0;  // row
    friend bool operator==(const SamplePoint&, const SamplePoint&) = default;
};

template <class Img>
struct DvaSignature {
    std::int32_t id = -1;
    std::int32_t nrOfRotations = 0;     // N
    std::int32_t randomSampleSize = 0;  // S
    float perimeterFillRatio = 0;
    std::int32_t fillSampleSize = 0;    // F
    Img image;                          // the whole image given, with its connectivity
    Img distanceImage;                  // only when S > 0: 10 x the distance to the blob, 0 on it
    float cogX = 0;
    float cogY = 0;
    float maxRadius = 0;
    std::vector<float> radii;                  // N values in 0 .. 1
    std::vector<std::uint64_t> fillMasks;      // N masks when perimeterFillRatio > 0, else none
    std::vector<SamplePoint> samplePoints;     // S points when S > 0, else none
    std::int32_t nrSamplePoints = 0;           // the valid ones among them
};

// Builds the signature of `image` with the matcher's parameters. Errors ("[BlobMatcher::Calc_COG]
// image must be a binary", "... no blob found in image", "[BlobMatcher::DvaSignature] blob must
// be bigger then 1 pixel") are raised, or inside a parallel region recorded: the result is then
// false and the signature incomplete. Without copyImage the signature keeps no image (a searched
// blob's signature needs none).
template <class Img>
bool BuildDvaSignature(DvaSignature<Img>& sig, std::int32_t id, const Img& image, std::int32_t nrOfRotations,
                       std::int32_t randomSampleSize, float perimeterFillRatio, std::int32_t fillSampleSize,
                       bool copyImage = true);

// The mean column and mean row of the pixels above 0; a pixel above 1 is "image must be a
// binary" (inside a parallel region recorded, and the scan finishes), none "no blob found in
// image", errors under "BlobMatcher::Calc_COG". False after a recorded error.
template <class Img>
bool Calc_COG(const Img& image, float& cogX, float& cogY);

}  // namespace QZ_Korvcore_V3
