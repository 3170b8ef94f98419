#pragma once
// PluginKVInterface: the host object every version-2 plug-in of a workspace receives, which it
// sees as KV_KorvaneInterface. Handles it returns hold new images the plug-in passes on (or
// deletes); handles it is given must be ones the host made, else the operation raises
// "[PluginKVInterface::<operation>] image handle not made by the host".

#include <string>

#include "plugins/plugin_env.h"
#include "plugins/plugin_interface.h"

namespace QZ_PLUGIN_ENV {

class PluginKVInterface : public KV_KorvaneInterface {
public:
    explicit PluginKVInterface(KorvsysCmdInt* workspace) : workspace(workspace) {}

    // Runs "<command> <arguments>" as a client's request. The answer and error texts are kept
    // per thread, each valid until that thread's next executeCmd.
    const char* executeCmd(const char* command, const char* arguments, const char** answer) override;
    // A code outside 1 to 14 raises "[PluginKVInterface::createImage] invalid image type code: ".
    KV_Image* createImage(int type, HeightWidth size) override;
    KV_Image* createImage(int type, int height, int width) override;
    void deleteImage(KV_Image* image) override;
    KV_Image* getImage(const char* name) override;
    // An image without pixels is refused: no client could list or write it.
    void insertImage(const char* name, KV_Image* image) override;
    void convertImage(KV_Image* source, KV_Image* destination) override;
    KV_Image* convertImageType(KV_Image* source, int type) override;
    void setImageSize(KV_Image* image, HeightWidth size) override;
    KV_Image* zoomToSize(KV_Image* source, HeightWidth size) override;
    // The size is the source's times the factors, each truncated; the pixels are sampled as
    // the library's zoom by those factors samples them.
    KV_Image* zoomByFactors(KV_Image* source, double factorX, double factorY) override;
    KV_Image* roi(KV_Image* source, int top, int left, HeightWidth size) override;
    void mirror(KV_Image* image, bool first, bool second) override;
    // Not offered: a line on standard error, and null.
    void* getCamera(const char* cameraName) override;
    void insertCommand(KV_PluginCommand* command, const char* name, const char* usage, bool replace) override;
    void registerCamera(KV_PluginCamFactory* factory, const char* typeName) override;

private:
    KorvsysCmdInt* workspace;
};

// A text from a plug-in; null reads as empty.
inline std::string PluginText(const char* text) { return text == nullptr ? std::string() : std::string(text); }

}  // namespace QZ_PLUGIN_ENV
