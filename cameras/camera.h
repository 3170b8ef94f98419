#pragma once
// Camera<T>: a camera whose images are of the image class T, with snapshots delivered straight
// into the caller's images of that class.

#include <string>
#include <vector>

#include "cameras/camera_base.h"
#include "core/image_classes.h"
#include "core/image_type_names.h"

namespace QZ_Korvcore_V3 {

template <class T>
class Camera : public virtual CameraBase {
public:
    // A snapshot assigned into `image`, which takes its size and pixels.
    virtual void SnapShot(T& image, int roiNr) = 0;
    // One snapshot per ROI into `images`, resized to the number of ROIs; returns that number.
    virtual int SnapShotROIs(std::vector<T>& images) = 0;

    using CameraBase::SnapShot;
    using CameraBase::SnapShotROIs;

    std::string GetImageType() const override {
        return std::string(ImageTypeName(kImageTypeOf<typename T::PixelType>));
    }
};

}  // namespace QZ_Korvcore_V3
