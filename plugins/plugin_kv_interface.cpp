/*
 * Carries out what a plug-in asks of its host: running commands, making, changing and exchanging
 * images, and adding commands and camera types. Each operation takes the host lock first, then
 * checks what it was given and passes the work to the workspace or the image library. A new image
 * stays in a unique_ptr until its handle exists, so an error on the way frees it. The workspace
 * flag of a handle settles who may free the image: getImage and a successful insertImage set it,
 * and deleteImage obeys it.
 */
#include "plugins/plugin_kv_interface.h"

#include <iostream>
#include <memory>

#include "base/error.h"
#include "base/numeric_cast.h"
#include "base/word_text.h"
#include "core/xy_coord.h"
#include "ops/convert/convert.h"
#include "ops/geometry/mirror_axis.h"
#include "ops/geometry/roi_insert.h"
#include "ops/geometry/zoom.h"
#include "plugins/host_lock.h"
#include "plugins/plugin_camera.h"
#include "plugins/plugin_command.h"
#include "plugins/plugin_image.h"
#include "plugins/print_box.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_PLUGIN_ENV {

namespace {
// The last texts of executeCmd, per thread.
struct ExecTexts {
    std::string answer;
    std::string error;
};
// executeCmd returns pointers into these strings, so they must outlive the call; a set per thread
// keeps other threads from overwriting them.
thread_local ExecTexts execTexts;

// Null raises the same error as a foreign handle, since HostHandleOf gives null for both.
PluginImage& HostHandle(KV_Image* handle, const char* operation) {
    PluginImage* own = HostHandleOf(handle);
    if (own == nullptr) throw Error("PluginKVInterface::" + std::string(operation), "image handle not made by the host");
    return *own;
}

// The workspace flag is not looked at, so an operation using this on a handle from getImage works
// on the workspace's own image.
Image& HostImage(KV_Image* handle, const char* operation) { return *HostHandle(handle, operation).GetImage(); }

std::unique_ptr<Image> NewImage(int type, int height, int width) {
    if (!IsTypeCode(type)) {
        throw Error("PluginKVInterface::createImage", "invalid image type code: " + std::to_string(type));
    }
    return CreateImageFromTypeCode(type, height, width);
}

// The handle is made before the image is released: if making it throws, the image still has an
// owner.
KV_Image* NewHandle(std::unique_ptr<Image> image) {
    auto handle = std::make_unique<PluginImage>(image.get());
    image.release();
    return handle.release();
}

// `f` gets the source and the destination as the source's class; a class without a code gets
// the console line and leaves the destination as it is.
template <class F>
void Dispatched(Image& source, Image& destination, const char* operation, F&& f) {
    DispatchImageOr(
        CodedImages{}, source,
        [&](auto& typed) {
            using Img = std::remove_reference_t<decltype(typed)>;
            // The cast is unchecked, so the destination must have the source's class; callers
            // ensure this by creating it with TypeCodeOf(source).
            f(typed, static_cast<Img&>(destination));
        },
        [&](Image&) { std::cerr << "unrecognized image type for operation " << operation << std::endl; });
}
}  // namespace

const char* PluginKVInterface::executeCmd(const char* command, const char* arguments, const char** answer) {
    const HostGuard guard(HostLock());
    // Null arguments count as empty, which leaves the command followed by one blank.
    const std::string request = PluginText(command) + " " + PluginText(arguments);
    try {
        // Overwrites the text the previous successful call on this thread handed out. A failed
        // request leaves it alone, and *answer is then not written.
        execTexts.answer = QZ_Util::StripExecTime(workspace->ExecRequest(request));
    } catch (const std::exception& e) {
        execTexts.error = e.what();
        return execTexts.error.c_str();
    }
    if (answer != nullptr) *answer = execTexts.answer.c_str();
    return nullptr;
}

KV_Image* PluginKVInterface::createImage(int type, HeightWidth size) {
    const HostGuard guard(HostLock());
    return NewHandle(NewImage(type, size.height, size.width));
}

KV_Image* PluginKVInterface::createImage(int type, int height, int width) {
    const HostGuard guard(HostLock());
    return NewHandle(NewImage(type, height, width));
}

void PluginKVInterface::deleteImage(KV_Image* image) {
    const HostGuard guard(HostLock());
    if (image == nullptr) return;
    // Raises for a foreign handle before anything is freed.
    PluginImage& own = HostHandle(image, "deleteImage");
    // An image the workspace holds stays: only the handle goes.
    if (!own.IsWorkspaceImage()) delete own.GetImage();
    delete image;
}

KV_Image* PluginKVInterface::getImage(const char* name) {
    const HostGuard guard(HostLock());
    Image* image = workspace->GetImage(PluginText(name));
    // The flag lets the plug-in delete this handle later without freeing the workspace's image,
    // and makes insertImage refuse it.
    return image == nullptr ? nullptr : new PluginImage(image, true);
}

void PluginKVInterface::insertImage(const char* name, KV_Image* image) {
    const HostGuard guard(HostLock());
    static constexpr const char* kName = "PluginKVInterface::insertImage";
    PluginImage& own = HostHandle(image, "insertImage");
    // Inserting the same image twice would give it two owners.
    if (own.IsWorkspaceImage()) throw Error(kName, "image belongs to the workspace");
    if (!own.GetImage()->IsInitialised()) throw Error(kName, "image has no pixels");
    // Ownership is only borrowed for the insertion: on an error held must let go, or leaving the
    // function would free an image the plug-in's handle still points to.
    std::unique_ptr<Image> held(own.GetImage());
    try {
        workspace->InsertImage(PluginText(name), std::move(held), DisplayLUT::Default, "", true);
    } catch (...) {
        (void)held.release();  // still the plug-in's
        throw;
    }
    // Set only after success, since a handle marked earlier would keep deleteImage from freeing an
    // image whose insertion failed.
    own.MarkWorkspaceImage();
}

void PluginKVInterface::convertImage(KV_Image* source, KV_Image* destination) {
    const HostGuard guard(HostLock());
    Convert(HostImage(source, "convertImage"), HostImage(destination, "convertImage"));
}

KV_Image* PluginKVInterface::convertImageType(KV_Image* source, int type) {
    const HostGuard guard(HostLock());
    const Image& from = HostImage(source, "convertImageType");
    // The target takes its height and width from the source, so only the type changes.
    std::unique_ptr<Image> converted = NewImage(type, from.GetHeight(), from.GetWidth());
    Convert(from, *converted);
    return NewHandle(std::move(converted));
}

void PluginKVInterface::setImageSize(KV_Image* image, HeightWidth size) {
    const HostGuard guard(HostLock());
    HostImage(image, "setImageSize").Resize(size);
}

KV_Image* PluginKVInterface::zoomToSize(KV_Image* source, HeightWidth size) {
    const HostGuard guard(HostLock());
    Image& from = HostImage(source, "zoomToSize");
    std::unique_ptr<Image> zoomed = NewImage(TypeCodeOf(from), size.height, size.width);
    Dispatched(from, *zoomed, "Zoom", [&](auto& src, auto& dest) { Zoom(src, dest, size); });
    return NewHandle(std::move(zoomed));
}

// The library's zoom by factors rounds its size, which is never below the truncated one, and
// samples by the factors alone: its top-left part of the truncated size is the result.
KV_Image* PluginKVInterface::zoomByFactors(KV_Image* source, double factorX, double factorY) {
    const HostGuard guard(HostLock());
    Image& from = HostImage(source, "zoomByFactors");
    // factorY scales the height and factorX the width. A height of 11 at 0.25 gives 2.75,
    // truncated to 2.
    const HeightWidth size(TruncToInt32(from.GetHeight() * factorY), TruncToInt32(from.GetWidth() * factorX));
    std::unique_ptr<Image> zoomed = NewImage(TypeCodeOf(from), size.height, size.width);
    Dispatched(from, *zoomed, "Zoom", [&](auto& src, auto& dest) {
        // A separate image takes the library's rounded size: in the example above it gets 3 rows,
        // and the ROI below keeps the top 2.
        std::remove_reference_t<decltype(dest)> sampled;
        Zoom(src, sampled, factorX, factorY);
        // The truncated size needs its own check, as rounding can hide an empty one: a height of 3
        // at 0.25 gives 0.75, which rounds to 1 but truncates to 0.
        if (size.height < 1 || size.width < 1) throw Error("Zoom", "image too small");
        if (sampled.GetHeight() == size.height && sampled.GetWidth() == size.width) {
            dest = sampled;
        } else {
            ROI(sampled, dest, XYCoord{0, 0}, size);
        }
    });
    return NewHandle(std::move(zoomed));
}

KV_Image* PluginKVInterface::roi(KV_Image* source, int top, int left, HeightWidth size) {
    const HostGuard guard(HostLock());
    Image& from = HostImage(source, "roi");
    std::unique_ptr<Image> cut = NewImage(TypeCodeOf(from), size.height, size.width);
    // The coordinate takes x first, so top 10 and left 20 become XYCoord{20, 10}.
    Dispatched(from, *cut, "QZ_Korvcore_V3::ROI",
               [&](auto& src, auto& dest) { ROI(src, dest, XYCoord{left, top}, size); });
    return NewHandle(std::move(cut));
}

void PluginKVInterface::mirror(KV_Image* image, bool first, bool second) {
    const HostGuard guard(HostLock());
    Image& target = HostImage(image, "mirror");
    // With neither flag the image stays as it is, though its handle has been checked by then.
    if (!first && !second) return;
    const MirrorOperation operation = first && second ? MirrorOperation::MirrorInCentre
                                      : first         ? MirrorOperation::MirrorInXAxis
                                                      : MirrorOperation::MirrorInYAxis;
    DispatchImageOr(
        CodedImages{}, target, [&](auto& typed) { Mirror(typed, operation); },
        [](Image&) { std::cerr << "unrecognized image type for operation Mirror" << std::endl; });
}

void* PluginKVInterface::getCamera(const char*) {
    const HostGuard guard(HostLock());
    std::cerr << "PluginKVInterface::getCamera called, but not yet implemented" << std::endl;
    return nullptr;
}

void PluginKVInterface::insertCommand(KV_PluginCommand* command, const char* name, const char* usage, bool replace) {
    const HostGuard guard(HostLock());
    // Checked here because the pointer is otherwise first used when the command runs.
    if (command == nullptr) throw Error("PluginKVInterface::insertCommand", "no command object given");
    const std::string commandName = PluginText(name);
    // The command is stored with the plug-in's pointer, not a copy of its object, so that object
    // must outlive the registration.
    workspace->InsertCmd(commandName, PluginCmdIntCommand_v2(commandName, command), PluginText(usage), replace);
    PrintBoxLine("insert command:  " + commandName);
}

// The cursor goes up over the workspace's own line, which the framed one then covers.
void PluginKVInterface::registerCamera(KV_PluginCamFactory* factory, const char* typeName) {
    const HostGuard guard(HostLock());
    if (factory == nullptr) throw Error("PluginKVInterface::registerCamera", "no camera factory given");
    const std::string type = PluginText(typeName);
    std::cout << "\x1b[A" << std::flush;
    // No camera is made yet. The stored callable keeps the factory pointer and builds a
    // PluginCamera whenever it is run; if the plug-in fails to create its camera, the host camera
    // is still returned, with the error text in the reply.
    workspace->RegisterCamera(type, CamInstallCmd([factory](std::istream& args, std::ostream& reply) {
                                  return std::unique_ptr<CameraBase>(std::make_unique<PluginCamera>(factory, args, reply));
                              }));
    std::cout << "\x1b[A" << std::flush;
    PrintBoxLine("register camera: " + type);
}

}  // namespace QZ_PLUGIN_ENV
