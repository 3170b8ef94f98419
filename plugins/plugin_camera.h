#pragma once
// PluginCamera: a camera of a type a version-2 plug-in registered. The ROIs, limits and
// parameter records are the camera base's; the plug-in's camera takes the pictures and holds
// the devices behind the parameters, and reaches this camera through KV_CamBaseInterface.

#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "cameras/camera_base.h"
#include "plugins/plugin_env.h"
#include "plugins/plugin_interface.h"

namespace QZ_PLUGIN_ENV {

class PluginCamera : public CameraBase, public KV_CamBaseInterface {
public:
    // Hands the rest of the install line to the factory, which registers the parameters; then
    // takes the plug-in camera's limits and adds the full-frame ROI. A failed creation is only
    // reported in `reply`: the camera then stays without a plug-in camera.
    PluginCamera(KV_PluginCamFactory* factory, std::istream& installArgs, std::ostream& reply);
    // The factory's destroyCamera, also with null.
    ~PluginCamera() override;

    // One prepareSnapshot per call; the ROI number goes to the plug-in unchecked.
    Image* SnapShot(int roiNr) override;
    std::vector<Image*> SnapShotROIs() override;
    // Whatever the plug-in delivers.
    std::string GetImageType() const override { return "RGB888Image"; }

    // The plug-in camera as a triggerable one; null when it is none (or was not created).
    KV_TriggerableCamera* GetTriggerableCamera() const;

    std::int32_t getNrOfROIs() override { return NrOfROIs(); }
    CamROI getROI(std::int32_t index) override { return GetROI(index); }
    std::int32_t addROI(CamROI roi) override { return AddROI(roi); }
    void setROI(CamROI roi, std::int32_t index) override { SetROI(index, roi); }
    void addOnePushParam(const char* name, KV_OnePushParam* param) override;
    void addStringParam(const char* name, KV_StringParam* param) override;
    void addFloatParam(const char* name, KV_FloatParam* param) override;
    void addIntParam(const char* name, KV_IntParam* param) override;

private:
    KV_PluginCamInterface& Created() const;
    void PrepareSnapshot();
    Image* SnapshotInternal(int roiNr);

    KV_PluginCamFactory* factory;
    KV_PluginCamInterface* camera = nullptr;  // made and destroyed by the factory
};

}  // namespace QZ_PLUGIN_ENV
