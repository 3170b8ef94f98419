#pragma once
// Boundary tracking: the outer boundary of one blob of a labelled image as a chain of unit steps
// from its first pixel, and what the rest of the blob operations take from such a chain.

#include <cstdint>
#include <utility>
#include <vector>

#include "core/coordinates.h"
#include "core/image_classes.h"

namespace QZ_Korvcore_V3 {

enum class ChainCodeType : std::int32_t { ChainCode4 = 0, ChainCode8 = 1 };
// A growing code turns clockwise as the image is displayed (y grows downwards).
enum class ChainCode4Dir : std::int32_t { CC4_E = 0, CC4_S, CC4_W, CC4_N };
enum class ChainCode8Dir : std::int32_t { CC8_E = 0, CC8_SE, CC8_S, CC8_SW, CC8_W, CC8_NW, CC8_N, CC8_NE };

struct ChainCode {
    ChainCodeType type = ChainCodeType::ChainCode8;
    XYCoord start;
    std::vector<std::int32_t> codes;  // direction values in walking order
};

// Traces the blob of `label` that holds `start` (its leftmost pixel in its top row) clockwise,
// with the connectivity the image was labelled with; a closed chain, a one-pixel blob giving no
// codes. The blob must keep off the image's outermost rows and columns (callers trace a copy
// framed by one row and column of 0): a walk that reaches them, or a start pixel without the
// label, is refused. "[TrackBoundary] image is not labeled" for a NotConnected image.
template <class T>
void TrackBoundary(const IntImage<T>& image, std::int32_t label, const XYCoord& start, ChainCode& chain);
// The tracers themselves; they leave chain.type as it is.
template <class T>
void TrackBoundaryCC4(const IntImage<T>& image, std::int32_t label, const XYCoord& start, ChainCode& chain);
template <class T>
void TrackBoundaryCC8(const IntImage<T>& image, std::int32_t label, const XYCoord& start, ChainCode& chain);

// The pixel at which every step begins, start first; as many points as codes. Returns the count.
std::int32_t ChainCodeToXYCoordTab(const ChainCode& chain, XYCoordTab& points);

// 8-direction chains: 0.948 per axis step plus 1.343 per diagonal step; others: the step count.
double ChainCodeLength(const ChainCode& chain);

// The two boundary pixels farthest apart (the first such pair in walking order).
std::pair<XYCoord, XYCoord> ChainCodeLongestLine(const ChainCode& chain);

}  // namespace QZ_Korvcore_V3

KORV_ENUM_NAMES(ChainCodeType, "ChainCode4 ChainCode8 ");
KORV_ENUM_NAMES(ChainCode4Dir, "CC4_E CC4_S CC4_W CC4_N ");
KORV_ENUM_NAMES(ChainCode8Dir, "CC8_E CC8_SE CC8_S CC8_SW CC8_W CC8_NW CC8_N CC8_NE ");
