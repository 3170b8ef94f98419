#include "cameras/camera_base.h"

#include <cstdint>
#include <string>

#include "base/error.h"

namespace QZ_Korvcore_V3 {

namespace {
std::string RangeText(std::int32_t low, std::int32_t high) {
    return "[" + std::to_string(low) + "," + std::to_string(high) + "]";
}

void CheckRange(const std::string& operation, const char* param, std::int32_t value, std::int32_t low,
                std::int32_t high) {
    if (value < low || value > high)
        throw Error(operation, std::string("invalid param ") + param + ", range = " + RangeText(low, high));
}
}  // namespace

CamROI CameraBase::GetROI(std::int32_t index) const {
    if (index < 0 || index >= NrOfROIs())
        throw Error("CameraBase::GetROI", "invalid roi number: " + std::to_string(index));
    return rois[static_cast<std::size_t>(index)];
}

std::int32_t CameraBase::AddROI(const CamROI& roi) {
    const std::string operation = "CameraBase::AddROI";
    if (NrOfROIs() >= maxNrOfROIs) throw Error(operation, "max nr of ROIs exceeded");
    ValidateROI(operation, roi);
    rois.push_back(roi);
    return NrOfROIs();
}

void CameraBase::SetROI(std::int32_t index, const CamROI& roi) {
    const std::string operation = "CameraBase::SetROI";
    if (index < 0 || index >= NrOfROIs()) throw Error(operation, "invalid roi number: " + std::to_string(index));
    ValidateROI(operation, roi);
    rois[static_cast<std::size_t>(index)] = roi;
}

// The sums in 64 bits: a huge top and height must not wrap into the allowed range.
void CameraBase::ValidateROI(const std::string& operation, const CamROI& roi) const {
    CheckRange(operation, "roi.top", roi.top, 0, maxROIHeight - 1);
    CheckRange(operation, "roi.left", roi.left, 0, maxROIWidth - 1);
    CheckRange(operation, "roi.height", roi.height, minROIHeight, maxROIHeight);
    CheckRange(operation, "roi.width", roi.width, minROIWidth, maxROIWidth);
    if (std::int64_t{roi.top} + roi.height > maxROIHeight)
        throw Error(operation, "sum of height and top too big: " + std::to_string(std::int64_t{roi.top} + roi.height));
    if (std::int64_t{roi.left} + roi.width > maxROIWidth)
        throw Error(operation, "sum of width and left too big: " + std::to_string(std::int64_t{roi.left} + roi.width));
}

}  // namespace QZ_Korvcore_V3
