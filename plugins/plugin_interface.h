#pragma once
// The binary interface between korvhost and its plug-in libraries, shared by both sides. The
// types are abstract classes of virtual operations only; the order of the operations in each is
// the contract, so an operation is never moved, removed or put between two others. Host and
// plug-ins are built by the same compiler, with run-time type information; texts are
// zero-terminated 8-bit strings, and sizes and ROIs cross by value.
//
// A version-2 plug-in exports KV_PluginPresenceDetect and KV_PluginInitialize; a legacy plug-in
// QZ_PlugInInitialize (named in pluginsQZ.ini) or KV_PluginInitializeAuto (found in ./plugins).

#include <cstddef>
#include <cstdint>

#include "cameras/camera_roi.h"
#include "core/image.h"

// Image type codes: 1 ByteImage, 2 Int8Image, 3 Int16Image, 4 Int32Image, 5 FloatImage,
// 6 DoubleImage, 7 RGB888Image, 8 RGB161616Image, 9 HSV888Image, 10 HSV161616Image,
// 11 YUV888Image, 12 YUV161616Image, 13 ComplexFloatImage, 14 ComplexDoubleImage; 0 none.

// An image handle made by the host.
struct KV_Image {
    virtual void* getPixels() = 0;
    virtual std::int64_t getNrPixels() = 0;
    virtual std::int64_t getBufferSize() = 0;
    virtual QZ_Korvcore_V3::HeightWidth getSize() = 0;
    virtual std::int32_t getMC() = 0;
    virtual void setMC(std::int32_t n) = 0;
    virtual std::int32_t getType() = 0;
    virtual KV_Image* clone() = 0;
    // Frees the handle only, never the image.
    virtual ~KV_Image() = default;
};

// A command of a plug-in, owned by the plug-in for the life of the process.
struct KV_PluginCommand {
    // The answer, or null on failure.
    virtual const char* execute(const char* arguments) = 0;
    virtual const char* getLastError() = 0;

protected:
    ~KV_PluginCommand() = default;
};

// Camera parameters of a plug-in camera; getLastError is null after a call that succeeded.
struct KV_IntParam {
    virtual std::int32_t get() = 0;
    virtual void set(std::int32_t value) = 0;
    virtual std::int32_t getMin() = 0;
    virtual std::int32_t getMax() = 0;
    virtual const char* getLastError() = 0;

protected:
    ~KV_IntParam() = default;
};

struct KV_FloatParam {
    virtual double get() = 0;
    virtual void set(double value) = 0;
    virtual double getMin() = 0;
    virtual double getMax() = 0;
    virtual const char* getLastError() = 0;

protected:
    ~KV_FloatParam() = default;
};

struct KV_StringParam {
    virtual const char* get() = 0;
    virtual void set(const char* value) = 0;
    // The allowed values separated by blanks, the first of them the initial value.
    virtual const char* getValues() = 0;
    virtual const char* getLastError() = 0;

protected:
    ~KV_StringParam() = default;
};

struct KV_OnePushParam {
    virtual void push() = 0;
    virtual const char* getLastError() = 0;

protected:
    ~KV_OnePushParam() = default;
};

// The host camera as a plug-in camera sees it. Parameter objects must live as long as the camera.
struct KV_CamBaseInterface {
    virtual std::int32_t getNrOfROIs() = 0;
    virtual QZ_Korvcore_V3::CamROI getROI(std::int32_t index) = 0;
    virtual std::int32_t addROI(QZ_Korvcore_V3::CamROI roi) = 0;
    virtual void setROI(QZ_Korvcore_V3::CamROI roi, std::int32_t index) = 0;
    virtual void addOnePushParam(const char* name, KV_OnePushParam* param) = 0;
    virtual void addStringParam(const char* name, KV_StringParam* param) = 0;
    virtual void addFloatParam(const char* name, KV_FloatParam* param) = 0;
    virtual void addIntParam(const char* name, KV_IntParam* param) = 0;

protected:
    ~KV_CamBaseInterface() = default;
};

// A camera of a plug-in, made and destroyed by its factory.
struct KV_PluginCamInterface {
    // Minimum ROI height, minimum ROI width, maximum ROI height, maximum ROI width, maximum
    // number of ROIs.
    virtual void getLimits(std::int32_t limits[5]) = 0;
    virtual bool prepareSnapshot() = 0;
    // A handle made by the host, which takes it over; null on failure.
    virtual KV_Image* snapshot(int roiNr) = 0;
    virtual const char* getLastError() = 0;

protected:
    ~KV_PluginCamInterface() = default;
};

// The optional second base of a plug-in camera. trigger is called from a thread of its own,
// on several cameras at once.
class KV_TriggerableCamera {
public:
    virtual bool enableTrigger() = 0;
    virtual bool disableTrigger() = 0;
    virtual bool trigger() = 0;
    // The triggered frame in a handle made by the host, which takes it over; or null.
    virtual KV_Image* getFrame() = 0;

protected:
    ~KV_TriggerableCamera() = default;
};

// A camera type of a plug-in; it must live as long as the process.
struct KV_PluginCamFactory {
    // `host` is the camera being installed; null on failure.
    virtual KV_PluginCamInterface* createCamera(const char* installArguments, KV_CamBaseInterface* host) = 0;
    // Also called with null, for a camera whose creation failed.
    virtual void destroyCamera(KV_PluginCamInterface* camera) = 0;
    virtual const char* getLastError() = 0;
    virtual const char* getInfo() = 0;

protected:
    ~KV_PluginCamFactory() = default;
};

// The host as a version-2 plug-in sees it. Images made here belong to nobody until they are
// passed on: deleteImage frees handle and image, insertImage gives the image to the workspace
// (the plug-in then deletes only the handle). getImage hands out the workspace's own image.
struct KV_KorvaneInterface {
    // Null after success, with *answer the answer without its time; otherwise the error text.
    // Both texts stay valid until this thread's next executeCmd.
    virtual const char* executeCmd(const char* command, const char* arguments, const char** answer) = 0;
    virtual KV_Image* createImage(int type, QZ_Korvcore_V3::HeightWidth size) = 0;
    virtual KV_Image* createImage(int type, int height, int width) = 0;
    virtual void deleteImage(KV_Image* image) = 0;
    virtual KV_Image* getImage(const char* name) = 0;
    virtual void insertImage(const char* name, KV_Image* image) = 0;
    virtual void convertImage(KV_Image* source, KV_Image* destination) = 0;
    virtual KV_Image* convertImageType(KV_Image* source, int type) = 0;
    virtual void setImageSize(KV_Image* image, QZ_Korvcore_V3::HeightWidth size) = 0;
    virtual KV_Image* zoomToSize(KV_Image* source, QZ_Korvcore_V3::HeightWidth size) = 0;
    virtual KV_Image* zoomByFactors(KV_Image* source, double factorX, double factorY) = 0;
    virtual KV_Image* roi(KV_Image* source, int top, int left, QZ_Korvcore_V3::HeightWidth size) = 0;
    // first: about the x axis, second: about the y axis, both: about the centre.
    virtual void mirror(KV_Image* image, bool first, bool second) = 0;
    virtual void* getCamera(const char* cameraName) = 0;
    virtual void insertCommand(KV_PluginCommand* command, const char* name, const char* usage, bool replace) = 0;
    virtual void registerCamera(KV_PluginCamFactory* factory, const char* typeName) = 0;
    virtual ~KV_KorvaneInterface() = default;
};

// What KV_PluginPresenceDetect returns: 80 bytes, laid out as below.
struct KV_PluginInfo {
    std::int16_t pluginVersionMajor;
    std::int16_t pluginVersionMinor;
    std::int16_t interfaceVersionMajor;
    std::int16_t interfaceVersionMinor;
    std::uint64_t requiredFeatures;  // 0: nothing beyond the interface version
    std::uint8_t reserved1[8];
    const char* description;  // may be null
    std::uint8_t reserved2[48];
};
static_assert(sizeof(KV_PluginInfo) == 80);
static_assert(offsetof(KV_PluginInfo, pluginVersionMinor) == 2);
static_assert(offsetof(KV_PluginInfo, interfaceVersionMajor) == 4);
static_assert(offsetof(KV_PluginInfo, interfaceVersionMinor) == 6);
static_assert(offsetof(KV_PluginInfo, requiredFeatures) == 8);
static_assert(offsetof(KV_PluginInfo, description) == 24);
static_assert(offsetof(KV_PluginInfo, reserved2) == 32);

// The legacy interface: plain functions and the workspace as an opaque pointer, which every
// call hands back. Failures reach the plug-in as C++ exceptions.
using PlugInCreateImageFn = void* (*)(const char* name, std::int32_t typeCode, std::int32_t height,
                                      std::int32_t width, void* workspace);
using PlugInGetImageFn = void* (*)(const char* name, std::int32_t* typeCode, std::int32_t* height,
                                   std::int32_t* width, void* workspace);
// A text buffer of size + 1 bytes, which the host frees when it comes back as a result.
using PlugInCreateStringFn = char* (*)(std::int32_t size);
using QZ_ExecuteCmdFn = void (*)(const char* commandLine, char* result, std::int32_t maxSizeResult, void* workspace);
// A legacy command: 0 on success; *result may be set to a text from PlugInCreateString.
using PlugInCmdFunction = std::int32_t (*)(std::int32_t argc, char** argv, char** result, void* workspace);
using PlugInInsertCmdFn = void (*)(PlugInCmdFunction entry, const char* name, const char* usage, void* workspace,
                                   bool replace);

// The exports, looked up by these plain names; their results are not used.
using KV_PluginPresenceDetectFn = KV_PluginInfo (*)();
using KV_PluginInitializeFn = bool (*)(KV_KorvaneInterface* host);
using KV_PluginInitializeAutoFn = bool (*)(PlugInCreateImageFn, PlugInGetImageFn, PlugInCreateStringFn,
                                           QZ_ExecuteCmdFn, PlugInInsertCmdFn, void* workspace);
using QZ_PlugInInitializeFn = bool (*)(PlugInCreateImageFn, PlugInGetImageFn, PlugInCreateStringFn, QZ_ExecuteCmdFn,
                                       void* workspace);

extern "C" {
KV_PluginInfo KV_PluginPresenceDetect();
bool KV_PluginInitialize(KV_KorvaneInterface* host);
bool KV_PluginInitializeAuto(PlugInCreateImageFn createImage, PlugInGetImageFn getImage,
                             PlugInCreateStringFn createString, QZ_ExecuteCmdFn executeCmd,
                             PlugInInsertCmdFn insertCmd, void* workspace);
bool QZ_PlugInInitialize(PlugInCreateImageFn createImage, PlugInGetImageFn getImage, PlugInCreateStringFn createString,
                         QZ_ExecuteCmdFn executeCmd, void* workspace);
}
