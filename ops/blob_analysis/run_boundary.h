#pragma once
// The inner boundary of one blob of a labelled run image, found from its runs alone: the cost
// goes with the blob's rows and boundary pixels, not with the pixels of its bounding box.

#include <cstdint>

#include "ops/blob_analysis/voter_line_search.h"
#include "ops/blobs/label_blobs.h"

namespace QZ_Korvcore_V3 {

// The pixels of blob `label` (its rows top ... bottom) that have a pixel outside the blob among
// their eight neighbours, in raster order, as (x - left, y - top). Runs of other labels count as
// outside.
LineVoters InnerBoundaryOfRuns(const ImageRuns& labelled, std::int32_t label, std::int32_t top, std::int32_t bottom,
                               std::int32_t left);

}  // namespace QZ_Korvcore_V3
