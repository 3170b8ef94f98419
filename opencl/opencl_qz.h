#pragma once
// OpenCL_QZ: the server's OpenCL host layer. It keeps every object a script creates in tables
// that only grow, and names each by its position (kernels by their function name). Every
// operation checks its ids first and raises Error ("[OpenCL_QZ::<operation>] message"); a failed
// OpenCL call raises CLError. One request thread uses it; nothing is locked.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "opencl/cl_enums.h"
#include "opencl/cl_handles.h"
#include "opencl/info_text.h"
#include "opencl/nd_range.h"

namespace QZ_Korvcore_V3 {
class Image;
}

namespace QZ_OpenCL {

struct ContextEntry {
    Context context;
    std::int32_t platformId = 0;
};

struct ImageEntry {
    std::int32_t imageType = 0;
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::int32_t access = 0;  // kept, not used again
    Memory image;
};

struct HostBuffer {
    std::int32_t bufferId = 0;
    void* address = nullptr;  // mapped for writing until unmapped
};

// The names of the OpenCL error codes 0 .. -99, filled at every Init; empty before the first.
extern std::vector<std::string> ErrorCodeNames;

class OpenCL_QZ {
public:
    OpenCL_QZ() = default;
    ~OpenCL_QZ();
    OpenCL_QZ(const OpenCL_QZ&) = delete;
    OpenCL_QZ& operator=(const OpenCL_QZ&) = delete;

    // Environment, queries, contexts, queues and events.
    void Init(PlatformVendor vendor, DeviceType type);
    bool IsInitialised() const { return initialised; }
    std::int32_t NrPlatforms() const { return static_cast<std::int32_t>(platforms.size()); }
    std::int32_t NrDevices(std::int32_t platformId);
    std::string GetPlatformInfo(std::int32_t platformId, PlatformInfo word);
    std::string GetDeviceInfo(std::int32_t platformId, std::int32_t deviceId, DeviceInfo word);
    bool SupportAtomCounters(std::int32_t platformId, std::int32_t deviceId);
    bool SupportDoubles(std::int32_t platformId, std::int32_t deviceId);
    bool SupportExtension(std::int32_t platformId, std::int32_t deviceId, const std::string& extension);
    std::int32_t CreateContext(std::int32_t platformId, const std::vector<std::int32_t>& deviceIds);
    std::int32_t CreateQueue(std::int32_t contextId, std::int32_t deviceId, QOutOfOrder order, QProfiling profiling);
    std::int32_t CreateEvent();
    void Finish(std::int32_t queueId);
    void Flush(std::int32_t queueId);
    void WaitForEvent(std::int32_t eventId, BlockType block);
    void WaitForEvents(const std::vector<std::int32_t>& eventIds, BlockType block);
    static std::string ErrorCodeToStr(int code);
    void ReleaseAll();

    // Memory objects and transfers. Sizes are bytes.
    std::int32_t CreateBuffer(std::int32_t contextId, std::int64_t size, BufferRWType access);
    HostBuffer CreateHostBuffer(std::int32_t contextId, std::int32_t queueId, std::int64_t size, BufferRWType access);
    void UnmapHostBuffer(void* address, std::int32_t queueId, std::int32_t bufferId);
    std::int32_t CreateImage2D(std::int32_t contextId, ImageType type, std::int32_t height, std::int32_t width,
                               BufferRWType access);
    void ReadBuffer(std::int32_t queueId, std::int32_t bufferId, std::int64_t size, void* host,
                    const std::vector<std::int32_t>& waitIds, std::int32_t eventId, WaitType wait);
    void WriteBuffer(std::int32_t queueId, std::int32_t bufferId, std::int64_t size, const void* host,
                     const std::vector<std::int32_t>& waitIds, std::int32_t eventId, WaitType wait);
    void ReadImage2D(std::int32_t queueId, std::int32_t imageId, QZ_Korvcore_V3::Image& destination,
                     const std::vector<std::int32_t>& waitIds, std::int32_t eventId, WaitType wait);
    void WriteImage2D(std::int32_t queueId, std::int32_t imageId, const QZ_Korvcore_V3::Image& source,
                      const std::vector<std::int32_t>& waitIds, std::int32_t eventId, WaitType wait);

    // Programs, kernels, arguments and runs.
    std::int32_t CreateProgram(std::int32_t contextId, const std::string& source);
    void Build(std::int32_t programId, const std::string& options);
    std::string BuildInfo(std::int32_t programId);
    void AddKernel(std::int32_t programId, const std::string& name);
    std::string GetKernelWorkGroupInfo(std::int32_t platformId, std::int32_t deviceId, const std::string& name,
                                       KernelWorkGroupInfo word);
    void SetArg(const std::string& name, std::int32_t index, std::int8_t value);
    void SetArg(const std::string& name, std::int32_t index, std::int16_t value);
    void SetArg(const std::string& name, std::int32_t index, std::int32_t value);
    void SetArg(const std::string& name, std::int32_t index, float value);
    void SetArg(const std::string& name, std::int32_t index, double value);
    void SetArg(const std::string& name, std::int32_t index, std::int64_t value);
    void SetArgBuf(const std::string& name, std::int32_t index, std::int32_t bufferId);
    void SetArgImage2D(const std::string& name, std::int32_t index, std::int32_t imageId);
    void SetArgLocalBuf(const std::string& name, std::int32_t index, std::int32_t size);
    void Run(std::int32_t queueId, const std::string& name, const NDRange& offset, const NDRange& global,
             const NDRange& local, const std::vector<std::int32_t>& waitIds, std::int32_t eventId, WaitType wait);

    // Program binary files.
    void SaveBinary(std::int32_t programId, const std::string& fileName);
    std::int32_t CreateProgramWithBinary(std::int32_t contextId, const std::string& fileName);

private:
    void InitTables();
    void ChoosePlatforms(cl_uint count);
    void CheckInitialised(const char* operation) const;
    void CheckPlatformId(const char* operation, std::int32_t platformId) const;
    void CheckDeviceId(const char* operation, std::int32_t platformId, std::int32_t deviceId) const;
    void CheckContextId(const char* operation, std::int32_t contextId) const;
    void CheckQueueId(const char* operation, std::int32_t queueId) const;
    void CheckProgramId(const char* operation, std::int32_t programId) const;
    void CheckKernelName(const char* operation, const std::string& name) const;
    void CheckBufferId(const char* operation, std::int32_t bufferId) const;
    void CheckImageId(const char* operation, std::int32_t imageId) const;
    cl_context ContextOf(std::int32_t contextId) const {
        return contexts[static_cast<std::size_t>(contextId)].context.get();
    }
    // The event slot for an id, null for -1.
    Event* ConvEvent(std::int32_t eventId);
    std::vector<cl_event> ConvWaitList(const std::vector<std::int32_t>& eventIds);
    // The kernel of a name, entering the name without a kernel when it is new; a name without
    // a kernel fails as OpenCL would (CL_INVALID_KERNEL in `callName`), without reaching OpenCL.
    cl_kernel KernelOf(const std::string& name, const char* callName);
    void SetKernelArg(const std::string& name, std::int32_t index, std::size_t size, const void* value);
    // The entry of an image a read or write of `image` uses, once the queue and the image id are
    // valid and `image` is of the entry's type.
    const ImageEntry& TransferImage(const char* operation, std::int32_t queueId, std::int32_t imageId,
                                    const QZ_Korvcore_V3::Image& image) const;
    // A read or write of a whole buffer prefix through the interface's entry `enqueue` (reached
    // only once the checks have passed), its event delivered to `eventId`.
    template <class Enqueue, class Host>
    void TransferBuffer(const char* operation, Enqueue OpenCLApi::*enqueue, std::int32_t queueId,
                        std::int32_t bufferId, std::int64_t size, Host* host, const std::vector<std::int32_t>& waitIds,
                        std::int32_t eventId, WaitType wait);
    std::string PlatformText(cl_platform_id platform, cl_platform_info parameter) const;
    std::string DeviceText(cl_device_id device, cl_device_info parameter) const;
    std::vector<cl_device_id> ContextDevices(cl_context context) const;
    std::vector<cl_device_id> ProgramContextDevices(cl_program program) const;
    std::string DeviceExtensions(std::int32_t platformId, std::int32_t deviceId, const char* operation);

    const OpenCLApi* api = nullptr;
    bool initialised = false;
    PlatformVendor platformVendor = PlatformVendor::AMD;
    DeviceType deviceType = DeviceType::DefaultDevice;
    std::vector<cl_platform_id> platforms;
    std::vector<std::vector<cl_device_id>> devices;
    std::vector<ContextEntry> contexts;
    std::vector<CommandQueue> queues;
    std::vector<Program> programs;
    std::map<std::string, Kernel> kernels;
    std::vector<Memory> buffers;
    std::vector<ImageEntry> images;
    std::vector<Event> events;

    std::vector<std::string> VendorNameTable;
    std::vector<cl_device_type> DeviceTypeTable;
    std::vector<cl_mem_flags> MemFlagTable;
    std::vector<cl_image_format> ImageFormatTable;
    std::vector<cl_platform_info> PlatformInfoTable;
    std::vector<std::pair<cl_kernel_work_group_info, InfoKind>> KernelWorkGroupInfoTable;
    std::vector<std::pair<cl_device_info, InfoKind>> DeviceInfoTable;
};

// The device-type word of a CL_DEVICE_TYPE value, which must be exactly one type.
DeviceType Cl_device_typeToDeviceType(cl_device_type type);

}  // namespace QZ_OpenCL
