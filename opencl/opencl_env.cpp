// The environment: initialisation, the id checks, releasing everything, contexts and queues.

#include "opencl/opencl_qz.h"

namespace QZ_OpenCL {

namespace {
// The sign is tested before the cast, because -1 as a size_t would be the largest value there is.
// An empty table accepts no id.
template <class Table>
bool InRange(const Table& table, std::int32_t id) {
    return id >= 0 && static_cast<std::size_t>(id) < table.size();
}
}  // namespace

// Calls ReleaseAll so that the handles go in its order rather than in the order in which the
// members happen to be declared.
OpenCL_QZ::~OpenCL_QZ() {
    initialised = false;
    ReleaseAll();
}

// Loads the OpenCL functions, rebuilds the tables, drops whatever an earlier Init left, then picks
// platforms. The tables must come before ChoosePlatforms, which looks up the vendor name and
// device type in them.
void OpenCL_QZ::Init(PlatformVendor vendor, DeviceType type) {
    constexpr const char* kOperation = "OpenCL_QZ::Init";
    // No OpenCL function is reached before the loader is known to be there.
    api = QZ_OS_Specific::LoadOpenCL();
    if (api == nullptr) throw Error(kOperation, "OpenCL.dll is NOT found, (re)install OpenCL driver");
    InitTables();
    // Needs the api bound above, since releasing handles calls into OpenCL. Ids from before this
    // point are void, and numbering restarts at 0.
    ReleaseAll();
    cl_uint count = 0;
    // Called directly rather than through Call, so that a missing driver gets its own message
    // instead of a bare error code.
    const cl_int code = api->clGetPlatformIDs.call(0, nullptr, &count);
    // The installable-client loader answers -1001 when no driver is installed.
    if (code == CL_PLATFORM_NOT_FOUND_KHR || (code == CL_SUCCESS && count == 0))
        throw Error(kOperation, "no OpenCL platforms found");
    if (code != CL_SUCCESS) throw CLError(code, api->clGetPlatformIDs.name);
    // ChoosePlatforms reads both members, so they are stored first.
    platformVendor = vendor;
    deviceType = type;
    ChoosePlatforms(count);
    // Set last, so a first Init that fails midway leaves the other operations refusing to run.
    initialised = true;
}

// Fills platforms and devices side by side: devices[i] lists the devices of platforms[i]. With
// AllPlatforms each platform found is added; otherwise just the first whose vendor text equals the
// table's name exactly, and it gets id 0.
void OpenCL_QZ::ChoosePlatforms(cl_uint count) {
    std::vector<cl_platform_id> found(count);
    Call(api->clGetPlatformIDs, count, found.data(), nullptr);
    // Both device queries finish before either list grows, so a throw cannot leave the lists with
    // different lengths. A platform without a device of the wanted type answers
    // CL_DEVICE_NOT_FOUND, and that ends Init even when all platforms were asked for.
    auto addPlatform = [this](cl_platform_id platform) {
        const cl_device_type type = DeviceTypeTable[static_cast<std::size_t>(deviceType)];
        cl_uint nrDevices = 0;
        Call(api->clGetDeviceIDs, platform, type, 0u, nullptr, &nrDevices);
        std::vector<cl_device_id> list(nrDevices);
        Call(api->clGetDeviceIDs, platform, type, nrDevices, list.data(), nullptr);
        platforms.push_back(platform);
        devices.push_back(std::move(list));
    };
    if (platformVendor == PlatformVendor::AllPlatforms) {
        for (cl_platform_id platform : found) addPlatform(platform);
        return;
    }
    const std::string& wanted = VendorNameTable[static_cast<std::size_t>(platformVendor)];
    for (cl_platform_id platform : found) {
        if (PlatformText(platform, CL_PLATFORM_VENDOR) == wanted) {
            addPlatform(platform);
            return;
        }
    }
    throw Error("OpenCL_QZ::Init", "platform vendor NOT found: " + wanted);
}

// Clearing a list of handles releases one reference for each handle that is not empty. Contexts go
// last, after the objects created in them; platforms and devices are plain ids with nothing to
// release.
void OpenCL_QZ::ReleaseAll() {
    buffers.clear();
    images.clear();
    programs.clear();
    queues.clear();
    events.clear();
    kernels.clear();
    devices.clear();
    platforms.clear();
    contexts.clear();
}

void OpenCL_QZ::CheckInitialised(const char* operation) const {
    if (!initialised) throw Error(operation, "OpenCL is NOT initialised, call CL_Init");
}

void OpenCL_QZ::CheckPlatformId(const char* operation, std::int32_t platformId) const {
    if (!InRange(platforms, platformId)) throw Error(operation, "invalid platformId");
}

// The platform is checked first because its id selects the device list to be searched.
void OpenCL_QZ::CheckDeviceId(const char* operation, std::int32_t platformId, std::int32_t deviceId) const {
    CheckPlatformId(operation, platformId);
    if (!InRange(devices[static_cast<std::size_t>(platformId)], deviceId)) throw Error(operation, "invalid deviceId");
}

void OpenCL_QZ::CheckContextId(const char* operation, std::int32_t contextId) const {
    if (!InRange(contexts, contextId)) throw Error(operation, "invalid contextId");
}

void OpenCL_QZ::CheckQueueId(const char* operation, std::int32_t queueId) const {
    if (!InRange(queues, queueId)) throw Error(operation, "invalid queueId");
}

void OpenCL_QZ::CheckProgramId(const char* operation, std::int32_t programId) const {
    if (!InRange(programs, programId)) throw Error(operation, "invalid programId");
}

// Kernels are kept by name, so this is a lookup by key and not a range check.
void OpenCL_QZ::CheckKernelName(const char* operation, const std::string& name) const {
    if (!kernels.contains(name)) throw Error(operation, "invalid kernelName");
}

void OpenCL_QZ::CheckBufferId(const char* operation, std::int32_t bufferId) const {
    if (!InRange(buffers, bufferId)) throw Error(operation, "invalid bufferd");
}

void OpenCL_QZ::CheckImageId(const char* operation, std::int32_t imageId) const {
    if (!InRange(images, imageId)) throw Error(operation, "invalid imageId");
}

// Has no check for initialisation of its own: before the first Init the platform list is empty, so
// any id is reported as an invalid platformId.
std::int32_t OpenCL_QZ::NrDevices(std::int32_t platformId) {
    CheckPlatformId("OpenCL_QZ::NrDevices", platformId);
    return static_cast<std::int32_t>(devices[static_cast<std::size_t>(platformId)].size());
}

// The device ids are positions in the platform's device list. All of them are checked before
// OpenCL is called, and an empty list is refused.
std::int32_t OpenCL_QZ::CreateContext(std::int32_t platformId, const std::vector<std::int32_t>& deviceIds) {
    constexpr const char* kOperation = "OpenCL_QZ::CreateContext";
    CheckInitialised(kOperation);
    CheckPlatformId(kOperation, platformId);
    if (deviceIds.empty()) throw Error(kOperation, "deviceTab is empty");
    for (std::int32_t id : deviceIds) CheckDeviceId(kOperation, platformId, id);
    const auto& platformDevices = devices[static_cast<std::size_t>(platformId)];
    std::vector<cl_device_id> chosen;
    for (std::int32_t id : deviceIds) chosen.push_back(platformDevices[static_cast<std::size_t>(id)]);
    const cl_platform_id platform = platforms[static_cast<std::size_t>(platformId)];
    // The list consists of name and value pairs and must end with 0, or OpenCL would read on past
    // it.
    const cl_context_properties properties[] = {CL_CONTEXT_PLATFORM, reinterpret_cast<cl_context_properties>(platform),
                                                0};
    // The create call already hands over one reference, so the handle adopts it without retaining.
    // The two null arguments mean no error callback and no data for it.
    Context context = Context::Adopt(Create(api->clCreateContext, properties, static_cast<cl_uint>(chosen.size()),
                                            chosen.data(), nullptr, nullptr));
    // The platform id is kept beside the handle because CreateQueue needs it to resolve device
    // ids, and CreateProgramWithBinary to find the platform's name.
    contexts.push_back({std::move(context), platformId});
    return static_cast<std::int32_t>(contexts.size() - 1);
}

// The device id counts within the platform, not within the context. For a context made from device
// 2 alone, the queue is created with id 2, not 0.
std::int32_t OpenCL_QZ::CreateQueue(std::int32_t contextId, std::int32_t deviceId, QOutOfOrder order,
                                    QProfiling profiling) {
    constexpr const char* kOperation = "OpenCL_QZ::CreateQueue";
    CheckInitialised(kOperation);
    CheckContextId(kOperation, contextId);
    const ContextEntry& entry = contexts[static_cast<std::size_t>(contextId)];
    CheckDeviceId(kOperation, entry.platformId, deviceId);
    // The device is not checked to belong to the context: OpenCL answers CL_INVALID_DEVICE.
    const cl_device_id device =
        devices[static_cast<std::size_t>(entry.platformId)][static_cast<std::size_t>(deviceId)];
    // Each option adds its own bit, so the two combine freely; zero means an in-order queue
    // without profiling.
    cl_command_queue_properties properties = 0;
    if (order == QOutOfOrder::OutOfOrderEnabled) properties |= CL_QUEUE_OUT_OF_ORDER_EXEC_MODE_ENABLE;
    if (profiling == QProfiling::ProfilingEnabled) properties |= CL_QUEUE_PROFILING_ENABLE;
    queues.push_back(
        CommandQueue::Adopt(Create(api->clCreateCommandQueue, entry.context.get(), device, properties)));
    return static_cast<std::int32_t>(queues.size() - 1);
}

// Blocks until all commands queued so far have completed.
void OpenCL_QZ::Finish(std::int32_t queueId) {
    CheckInitialised("OpenCL_QZ::Finish");
    CheckQueueId("OpenCL_QZ::Finish", queueId);
    Call(api->clFinish, queues[static_cast<std::size_t>(queueId)].get());
}

// Only hands the queued commands to the device and does not wait for them to complete.
void OpenCL_QZ::Flush(std::int32_t queueId) {
    CheckInitialised("OpenCL_QZ::Flush");
    CheckQueueId("OpenCL_QZ::Flush", queueId);
    Call(api->clFlush, queues[static_cast<std::size_t>(queueId)].get());
}

}  // namespace QZ_OpenCL
