/*
 * Keeps two tables: factories by camera type name and installed cameras by camera name. A type
 * must be registered before a camera of it can be installed; installing runs the factory and
 * stores its result for the lookups to hand out. The table's entries are shared pointers, while a
 * plain pointer given to a caller keeps nothing alive. Unknown names raise an Error.
 */
#include <iostream>

#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

void KorvsysCmdInt::RegisterCamera(const std::string& typeName, const CamInstallCmd& factory) {
    camTypeTable.insert_or_assign(typeName, factory);
    std::cout << std::endl << "register camera: " << typeName << std::endl;
}

// The old camera of that name goes before the new one is made, so after a failing factory the
// name is simply absent.
CameraBase* KorvsysCmdInt::InstallCamera(const std::string& cameraName, const std::string& typeName,
                                         std::istream& args, std::ostream& reply) {
    const auto type = camTypeTable.find(typeName);
    // Checked before the erase below, so an unknown type leaves a camera already stored under this
    // name in place.
    if (type == camTypeTable.end()) throw Error("[KorvsysCmdInt::InstallCamera] unknown camera type: " + typeName);
    cameraTable.erase(cameraName);
    std::unique_ptr<CameraBase> camera = type->second.Run(args, reply);
    if (!camera) throw Error("[KorvsysCmdInt::InstallCamera] no camera made by camera type: " + typeName);
    // Taken before the move, which leaves camera null.
    CameraBase* installed = camera.get();
    cameraTable.insert_or_assign(cameraName, std::move(camera));
    return installed;
}

void KorvsysCmdInt::RemoveCamera(const std::string& cameraName) {
    // erase returns the number of entries removed, here 0 or 1, so one call both removes and
    // detects an unknown name.
    if (cameraTable.erase(cameraName) == 0) {
        throw Error("[KorvsysCmdInt::RemoveCamera] unknown camera name: " + cameraName);
    }
}

CameraBase* KorvsysCmdInt::GetCamera(const std::string& cameraName) {
    const auto it = cameraTable.find(cameraName);
    if (it == cameraTable.end()) throw Error("[KorvsysCmdInt::GetCamera] unknown camera name: " + cameraName);
    return it->second.get();
}

std::shared_ptr<CameraBase> KorvsysCmdInt::GetSharedCamera(const std::string& cameraName) {
    const auto it = cameraTable.find(cameraName);
    if (it == cameraTable.end()) throw Error("[KorvsysCmdInt::GetCamera] unknown camera name: " + cameraName);
    return it->second;
}

std::string KorvsysCmdInt::GetRegisteredCameras() const {
    std::string names;
    for (const auto& entry : camTypeTable) names += entry.first + " ";
    return names;
}

}  // namespace QZ_Korvcore_V3
