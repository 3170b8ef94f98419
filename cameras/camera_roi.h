#pragma once
// A camera's regions of interest: the rectangles of its full image that snapshots deliver, and
// their text forms in command arguments, answers and parameter files.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace QZ_Korvcore_V3 {

struct CamROI {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t height = 0;
    std::int32_t width = 0;
    friend bool operator==(const CamROI&, const CamROI&) = default;
};
using CamROIsTab = std::vector<CamROI>;

// "top left height width", single blanks, nothing around.
std::string CamROIToStr(const CamROI& roi);

// The four numbers; a failed read raises "[CamROI.operator>>] input error" (fields read before
// the failure keep their new values). No check against any camera's limits.
std::istream& operator>>(std::istream& is, CamROI& roi);
std::ostream& operator<<(std::ostream& os, const CamROI& roi);

// The count, then the ROIs in order. The count must read and not be negative, else
// "[CamROIsTab::operator>>] error reading nrROIs"; the table is emptied and takes the ROIs as
// they are read, so a failing ROI leaves those before it.
std::istream& operator>>(std::istream& is, CamROIsTab& tab);
// The count on a line of its own, then one line per ROI; each line end flushes the stream.
std::ostream& operator<<(std::ostream& os, const CamROIsTab& tab);

}  // namespace QZ_Korvcore_V3
