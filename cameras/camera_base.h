#pragma once
// CameraBase: the interface of every camera. The workspace keeps installed cameras by name and
// destroys them through the virtual destructor. A camera hands out new images of its own type
// and keeps a table of regions of interest, validated against limits its driver sets.

#include <cstdint>
#include <string>
#include <vector>

namespace QZ_Korvcore_V3 {

class Image;

struct CamROI {
    std::int32_t top = 0;
    std::int32_t left = 0;
    std::int32_t height = 0;
    std::int32_t width = 0;
};
using CamROIsTab = std::vector<CamROI>;

class CameraBase {
public:
    CameraBase() = default;
    virtual ~CameraBase() = default;
    CameraBase(const CameraBase&) = delete;
    CameraBase& operator=(const CameraBase&) = delete;

    // A new image of the camera's type, owned by the caller.
    virtual Image* SnapShot(int roiNr) = 0;
    // One new image per ROI, owned by the caller.
    virtual std::vector<Image*> SnapShotROIs() = 0;
    // The type word of the camera's images ("ByteImage", ...).
    virtual std::string GetImageType() const = 0;
    virtual void Reset() {}
    // One line per registered parameter; no driver here registers any.
    virtual std::string GetParamsInfo() { return {}; }

    std::int32_t NrOfROIs() const { return static_cast<std::int32_t>(rois.size()); }
    CamROI GetROI(std::int32_t index) const;
    // Returns the new number of ROIs.
    std::int32_t AddROI(const CamROI& roi);
    void SetROI(std::int32_t index, const CamROI& roi);
    void ClearROITab() { rois.clear(); }

protected:
    // Written by a driver's constructor.
    std::int32_t minROIHeight = 0;
    std::int32_t minROIWidth = 0;
    std::int32_t maxROIHeight = 0;
    std::int32_t maxROIWidth = 0;
    std::int32_t maxNrOfROIs = 0;

private:
    void ValidateROI(const std::string& operation, const CamROI& roi) const;

    CamROIsTab rois;
};

}  // namespace QZ_Korvcore_V3
