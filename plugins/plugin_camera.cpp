/*
 * Lets a camera made by a plug-in's factory serve as a host camera. Construction passes this
 * object to createCamera, so that the plug-in can call back to register its parameters, and then
 * copies the plug-in's limits. A snapshot first prepares the plug-in camera, then asks for an
 * image handle per ROI and unwraps it into an image the caller gets as a plain pointer. After a
 * failed creation the camera pointer stays null, and the snapshot path raises through Created
 * instead of using it.
 */
#include "plugins/plugin_camera.h"

#include <iostream>
#include <memory>
#include <stdexcept>

#include "base/error.h"
#include "plugins/plugin_command.h"
#include "plugins/plugin_image.h"
#include "plugins/plugin_kv_interface.h"
#include "plugins/plugin_param_cmds.h"

namespace QZ_PLUGIN_ENV {

namespace {
// Raises before a null parameter object is asked for its values or range; the callers below use it
// for the check alone.
template <class Param>
Param* Required(Param* param, const char* operation) {
    if (param == nullptr) throw Error(operation, "no parameter object given");
    return param;
}
}  // namespace

PluginCamera::PluginCamera(KV_PluginCamFactory* factory, std::istream& installArgs, std::ostream& reply)
    : factory(factory) {
    std::cout << "PluginCamera::constructor" << std::endl;
    const std::string arguments = RestOfStream(installArgs);
    // Callbacks the plug-in makes during this call find camera still null.
    camera = factory->createCamera(arguments.c_str(), this);
    if (camera == nullptr) {
        reply << "[PluginCamera::<constructor>] exception while creating camera: "
              << PluginText(factory->getLastError());
        return;
    }
    reply << PluginText(factory->getInfo());
    // A construction that fails from here on gives the plug-in its camera back.
    try {
        std::int32_t limits[5] = {};
        camera->getLimits(limits);
        minROIHeight = limits[0];
        minROIWidth = limits[1];
        maxROIHeight = limits[2];
        maxROIWidth = limits[3];
        maxNrROIs = limits[4];
        // Limits of 1, 1, 480, 640, 4 give the ROI {0, 0, 480, 640}: height comes before width
        // here as in the limits.
        AddROI({0, 0, maxROIHeight, maxROIWidth});
    } catch (...) {
        // The destructor does not run for an object whose constructor throws, so the plug-in
        // camera has to go back here.
        factory->destroyCamera(camera);
        throw;
    }
}

PluginCamera::~PluginCamera() { factory->destroyCamera(camera); }

KV_TriggerableCamera* PluginCamera::GetTriggerableCamera() const {
    // The two interfaces are unrelated, so this is a cross cast that succeeds only if the
    // plug-in's class derives from both.
    return camera == nullptr ? nullptr : dynamic_cast<KV_TriggerableCamera*>(camera);
}

KV_PluginCamInterface& PluginCamera::Created() const {
    if (camera == nullptr) throw Error("PluginCamera::SnapShot", "camera was not created by its plug-in");
    return *camera;
}

// A failure without a text is no failure.
void PluginCamera::PrepareSnapshot() {
    KV_PluginCamInterface& cam = Created();
    if (cam.prepareSnapshot()) return;
    if (const char* error = cam.getLastError()) {
        throw std::runtime_error("[PluginCamera::PrepareSnapshot] " + std::string(error));
    }
}

Image* PluginCamera::SnapshotInternal(int roiNr) {
    static constexpr const char* kName = "PluginCamera::SnapshotInternal";
    KV_PluginCamInterface& cam = Created();
    KV_Image* handle = cam.snapshot(roiNr);
    if (handle == nullptr) {
        if (const char* error = cam.getLastError()) throw std::runtime_error("[" + std::string(kName) + "] " + error);
        throw Error(kName, "plug-in returned no image");
    }
    // The handle is gone after this call; the unique_ptr frees the image if the pixel check below
    // raises.
    std::unique_ptr<Image> image = TakeHostImage(handle, kName);
    if (!image->IsInitialised()) throw Error(kName, "plug-in returned an image without pixels");
    return image.release();
}

Image* PluginCamera::SnapShot(int roiNr) {
    PrepareSnapshot();
    return SnapshotInternal(roiNr);
}

std::vector<Image*> PluginCamera::SnapShotROIs() {
    const std::int32_t n = NrOfROIs();
    std::vector<std::unique_ptr<Image>> taken;
    // With the room reserved, emplace_back need not allocate, which could lose the plain pointer
    // it is given.
    taken.reserve(static_cast<std::size_t>(n));
    PrepareSnapshot();
    // If the third ROI fails, the images of the first two are freed with the vector.
    for (std::int32_t i = 0; i < n; ++i) taken.emplace_back(SnapshotInternal(i));
    std::vector<Image*> images;
    // Reserved before the first release, so that no push_back can throw while images have no
    // owner.
    images.reserve(taken.size());
    for (auto& image : taken) images.push_back(image.release());
    return images;
}

void PluginCamera::addOnePushParam(const char* name, KV_OnePushParam* param) {
    Required(param, "PluginCamera::addOnePushParam");
    AddParam(PluginText(name), PluginOnePushCmd(param));
}

void PluginCamera::addStringParam(const char* name, KV_StringParam* param) {
    Required(param, "PluginCamera::addStringParam");
    const std::string values = PluginText(param->getValues());
    AddParam(PluginText(name), PluginSetStringCmd(param), PluginGetStringCmd(param), values);
}

void PluginCamera::addFloatParam(const char* name, KV_FloatParam* param) {
    Required(param, "PluginCamera::addFloatParam");
    // The range is read once, at registration, while the get and set commands keep the object
    // itself.
    const double max = param->getMax();
    const double min = param->getMin();
    AddParam(PluginText(name), PluginSetFloatCmd(param), PluginGetFloatCmd(param), min, max);
}

void PluginCamera::addIntParam(const char* name, KV_IntParam* param) {
    Required(param, "PluginCamera::addIntParam");
    const std::int32_t max = param->getMax();
    const std::int32_t min = param->getMin();
    AddParam(PluginText(name), PluginSetIntCmd(param), PluginGetIntCmd(param), min, max);
}

}  // namespace QZ_PLUGIN_ENV
