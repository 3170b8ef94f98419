#pragma once
// PluginImage: the host's image handle, which plug-ins see as KV_Image. It never owns the image.
// A handle knows whether its image is one the workspace holds, which is then never freed or
// handed over through it.

#include "plugins/plugin_interface.h"
#include "plugins/type_codes.h"

namespace QZ_PLUGIN_ENV {

class PluginImage : public KV_Image {
public:
    explicit PluginImage(Image* image, bool workspaceImage = false) : image(image), workspaceImage(workspaceImage) {}
    Image* GetImage() const { return image; }
    bool IsWorkspaceImage() const { return workspaceImage; }
    void MarkWorkspaceImage() { workspaceImage = true; }

    void* getPixels() override { return image->GetBuf(); }
    std::int64_t getNrPixels() override { return image->NrPixels(); }
    std::int64_t getBufferSize() override { return image->GetBufSize(); }
    HeightWidth getSize() override { return image->GetHeightWidth(); }
    std::int32_t getMC() override { return image->GetNrChans(); }
    void setMC(std::int32_t n) override { image->SetNrChans(n); }
    std::int32_t getType() override { return TypeCodeOf(*image); }
    // A new handle around a copy of the image, pixels included.
    KV_Image* clone() override;

private:
    Image* image;
    bool workspaceImage;
};

// The host's handle; null for null and for a handle the host did not make.
PluginImage* HostHandleOf(KV_Image* handle);

// Takes over a handle a plug-in returned, which it must have made with the host, around an
// image of its own: the image comes back, the handle is freed in every case. Raises
// "[<operation>] image handle not made by the host" or "[<operation>] image belongs to the
// workspace" for other handles.
std::unique_ptr<Image> TakeHostImage(KV_Image* handle, const std::string& operation);

}  // namespace QZ_PLUGIN_ENV
