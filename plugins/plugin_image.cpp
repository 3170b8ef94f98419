/*
 * Copies images into new handles and takes images back out of handles that plug-ins return.
 */
#include "plugins/plugin_image.h"

#include "base/error.h"

namespace QZ_PLUGIN_ENV {

KV_Image* PluginImage::clone() {
    std::unique_ptr<Image> copy(image->Clone(true));
    // The copy is released only once its handle exists, so a failed allocation still frees it.
    auto handle = std::make_unique<PluginImage>(copy.get());
    copy.release();
    return handle.release();
}

PluginImage* HostHandleOf(KV_Image* handle) { return dynamic_cast<PluginImage*>(handle); }

std::unique_ptr<Image> TakeHostImage(KV_Image* handle, const std::string& operation) {
    // Frees the handle on both error paths too; a null handle ends in the first error.
    const std::unique_ptr<KV_Image> held(handle);
    const PluginImage* own = HostHandleOf(handle);
    if (own == nullptr) throw Error(operation, "image handle not made by the host");
    if (own->IsWorkspaceImage()) throw Error(operation, "image belongs to the workspace");
    return std::unique_ptr<Image>(own->GetImage());
}

}  // namespace QZ_PLUGIN_ENV
