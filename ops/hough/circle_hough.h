#pragma once
// Circle Hough transforms. Each fills a table of accumulators, one per radius step, of the
// source's size and pixel type; cell (x, y) of entry i counts the votes for a circle of radius
// step i centred on (x, y). A vote adds 1 in the pixel type without saturation, so 8- and 16-bit
// counts wrap.

#include <vector>

#include "base/enum_registry.h"
#include "core/image.h"

namespace QZ_Korvcore_V3 {

// Where a fast transform looks for the centre, seen from an edge pixel: against its gradient
// (dark circle on bright ground), along it, or both.
enum class CircleBrightness : int { DarkCircle, BrightCircle, DarkOrBrightCircle };

template <class T>
using CircleAccumulatorTab = std::vector<NumImage<T>>;

// The number of radius steps: 1 when maxR equals minR, otherwise ceil((maxR - minR) / deltaR),
// so maxR itself is no step when the range is a whole multiple of deltaR.
int NrRadii(double minR, double maxR, double deltaR);

// Every pixel of value exactly 1 draws the digital (midpoint) circle of each step's radius
// trunc(i * deltaR + minR + 0.5) into the table; cells outside the image are dropped, radius 0
// votes 4 times on the voter itself. "image is not initialised", "InvalidOperand minR" / "maxR" /
// "deltaR" (NaN included), and a table too large to hold; destTab is untouched on failure.
template <class T>
void HoughCircleT(const NumImage<T>& src, double minR, double maxR, double deltaR, CircleAccumulatorTab<T>& destTab);

// Every pixel whose Scharr magnitude is at least edgeMin casts one vote per radius step (two for
// DarkOrBrightCircle) on its gradient line; the radii are the running sum minR, minR + deltaR, ...
// Also "InvalidOperand edgeMin" (not above 0); a ByteImage is refused after all checks with
// "operator is not supported for ByteImages".
template <class T>
void FastHoughCircleT(const NumImage<T>& src, CircleBrightness brightness, T edgeMin, double minR, double maxR,
                      double deltaR, CircleAccumulatorTab<T>& destTab);

}  // namespace QZ_Korvcore_V3

KORV_ENUM_NAMES(CircleBrightness, "DarkCircle BrightCircle DarkOrBrightCircle");
