/*
 * Maintains the camera's ROI table and refuses entries outside the limits the driver has set.
 * AddROI and SetROI follow one path: a count or index test, then CheckROI, then the write to
 * roisTab, and SetROIsTab sends its entries through AddROI. RaiseOrDefer throws outside a parallel
 * region but comes back inside one, hence the neutral return values after it. CheckParamRange
 * stands outside the class because the parameter setters use it too.
 */
#include "cameras/camera_base.h"

#include <cstdint>
#include <string>

#include "base/error.h"
#include "base/number_text.h"

namespace QZ_Korvcore_V3 {

using QZ_Util::FloatToStr;
using QZ_Util::IntToStr;

// The parameters go first, with their command objects, then the ROI table.
CameraBase::~CameraBase() { params.clear(); }

void CheckParamRange(const std::string& operation, const std::string& name, double min, double max, double value) {
    if (value < min || value > max) {
        RaiseOrDefer(operation, "invalid param " + name + " = " + FloatToStr(value) + ", range = " + FloatToStr(min) +
                                    ":" + FloatToStr(max));
    }
}

// The bounds and sums in 64 bits: a huge top and height must not wrap into the allowed range.
void CameraBase::CheckROI(const std::string& operation, const CamROI& roi) const {
    // With a height limit of 480, top may be 0 to 479. While the limit is still 0 the range is 0
    // to -1 and no top fits, so the limits must be set before the first ROI is added.
    CheckParamRange(operation, "roi.top", 0, std::int64_t{maxROIHeight} - 1, roi.top);
    CheckParamRange(operation, "roi.left", 0, std::int64_t{maxROIWidth} - 1, roi.left);
    CheckParamRange(operation, "roi.height", minROIHeight, maxROIHeight, roi.height);
    CheckParamRange(operation, "roi.width", minROIWidth, maxROIWidth, roi.width);
    // Each value can be in range while the ROI still leaves the image: with a limit of 480, top
    // 400 and height 100 both pass above, but their sum of 500 fails here.
    if (std::int64_t{roi.top} + roi.height > maxROIHeight) {
        RaiseOrDefer(operation, "sum of height and top too big: " + IntToStr(roi.height) + " + " + IntToStr(roi.top) +
                                    " > " + IntToStr(maxROIHeight));
    }
    if (std::int64_t{roi.left} + roi.width > maxROIWidth) {
        RaiseOrDefer(operation, "sum of width and left too big: " + IntToStr(roi.width) + " + " + IntToStr(roi.left) +
                                    " > " + IntToStr(maxROIWidth));
    }
}

// The number of ROIs as the camera reports it; the table itself bounds every access, should an
// override report more.
bool CameraBase::HoldsROI(std::int32_t index) const {
    return index >= 0 && index < NrOfROIs() && static_cast<std::size_t>(index) < roisTab.size();
}

std::int32_t CameraBase::AddROI(const CamROI& roi) {
    static const std::string kOperation = "CameraBase::AddROI";
    if (NrOfROIs() >= MaxNrOfROIs()) {
        RaiseOrDefer(kOperation, "max nr of ROIs exceeded");
        return 0;
    }
    CheckROI(kOperation, roi);
    roisTab.push_back(roi);
    return NrOfROIs();
}

void CameraBase::SetROI(std::int32_t index, const CamROI& roi) {
    static const std::string kOperation = "CameraBase::SetROI";
    if (!HoldsROI(index)) {
        RaiseOrDefer(kOperation, "invalid roi number: " + IntToStr(index));
        return;
    }
    CheckROI(kOperation, roi);
    roisTab[static_cast<std::size_t>(index)] = roi;
}

CamROI CameraBase::GetROI(std::int32_t index) const {
    if (!HoldsROI(index)) {
        RaiseOrDefer(Error("[CameraBase::GetROI] invalid roi number: " + IntToStr(index)));
        return {};
    }
    return roisTab[static_cast<std::size_t>(index)];
}

void CameraBase::SetROIsTab(const CamROIsTab& tab) {
    if (static_cast<std::int64_t>(tab.size()) > MaxNrOfROIs()) {
        RaiseOrDefer("CameraBase::SetROIsTab", "to many ROIs in table");
        return;
    }
    // Clearing must come first, since AddROI counts the entries already present against the
    // capacity.
    ClearROITab();
    for (const CamROI& roi : tab) AddROI(roi);
}

}  // namespace QZ_Korvcore_V3
