#pragma once
// The four corners of the rectangle formed by the largest blob of a binary integer image
// (non-zero pixels are objects). Both forms work on a copy, write the corners in the order
// topLeft, topRight, botLeft, botRight (the outline runs topLeft, topRight, botRight, botLeft,
// clockwise as displayed) and return true; without a rectangle they return false and leave the
// corners untouched.

#include "core/image_classes.h"
#include "core/transform_options.h"
#include "core/xy_coord.h"
#include "ops/blob_analysis/blob_features.h"

namespace QZ_Korvcore_V3 {

// Hole-filled and labelled with `connected`; the largest blob's inner boundary in its bounding
// box votes in four line searches whose angle windows (half width deltaPhi, 0 <= deltaPhi <
// pi/4) lie along and across the longest edge of the blob's extreme-point octagon; the corners
// are the intersections of those lines, rounded to pixels. Landscape starts the outline with a
// side along that edge, every other orientation with one across it.
// Errors under "FindCornersRectangle": "image is not initialised", "deltaPhi should be in range
// [0..PI/4)", "height and width of rectangle should be >= 3 pixels"; inside a parallel region
// they are deferred and the result is false. The errors of the steps called pass through.
template <class T>
bool FindCornersRectangle(const IntImage<T>& image, Connected connected, double deltaPhi, Orientation orientation,
                          XYCoord& topLeft, XYCoord& topRight, XYCoord& botLeft, XYCoord& botRight);

// The largest blob's outer boundary (holes kept) approximated by at most four vertices; true when
// there are exactly four. topLeft is the vertex nearest the bounding box's top-left corner.
// "[FindCornersRectangleSq] image is not initialised" (deferred as above).
template <class T>
bool FindCornersRectangleSq(const IntImage<T>& image, Connected connected, XYCoord& topLeft, XYCoord& topRight,
                            XYCoord& botLeft, XYCoord& botRight);

// The steps of FindCornersRectangle before its line searches (the image is initialised): the
// largest blob of the hole-filled image labelled with `connected`, its record as the blob
// analysis gives it (Length and Breadth included), and its inner boundary in an image of its
// bounding box. False without a blob; the box check and the errors are FindCornersRectangle's.
template <class T>
bool LargestBlobBoundary(const IntImage<T>& image, Connected connected, BlobAnalyseResult& blob,
                         IntImage<T>& boundary);

}  // namespace QZ_Korvcore_V3
