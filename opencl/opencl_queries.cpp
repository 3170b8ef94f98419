// Platform and device queries, printed by the kind of their value, and the extension searches.

#include "base/number_text.h"
#include "opencl/info_text.h"
#include "opencl/opencl_qz.h"

namespace QZ_OpenCL {

namespace {
// The text up to its first zero byte.
std::string UpToZero(std::string text) {
    // OpenCL counts the terminating zero in the size it reports: "abc" comes back as 4 characters
    // and is cut to 3. Text without a zero is returned unchanged.
    const std::size_t end = text.find('\0');
    if (end != std::string::npos) text.resize(end);
    return text;
}
}  // namespace

std::string OpenCL_QZ::GetPlatformInfo(std::int32_t platformId, PlatformInfo word) {
    constexpr const char* kOperation = "OpenCL_QZ::GetPlatformInfo";
    CheckInitialised(kOperation);
    CheckPlatformId(kOperation, platformId);
    return PlatformText(platforms[static_cast<std::size_t>(platformId)],
                        PlatformInfoTable[static_cast<std::size_t>(word)]);
}

std::string OpenCL_QZ::PlatformText(cl_platform_id platform, cl_platform_info parameter) const {
    std::size_t size = 0;
    // Asks for the length first, since platform texts have no fixed size; the second call must
    // pass that same size. Either call raises CLError on failure.
    Call(api->clGetPlatformInfo, platform, parameter, std::size_t{0}, nullptr, &size);
    std::string text(size, '\0');
    Call(api->clGetPlatformInfo, platform, parameter, size, static_cast<void*>(text.data()), nullptr);
    return UpToZero(std::move(text));
}

std::string OpenCL_QZ::DeviceText(cl_device_id device, cl_device_info parameter) const {
    std::size_t size = 0;
    // The same two steps as PlatformText. DeviceExtensions relies on this too, as extension lists
    // vary in length between devices.
    Call(api->clGetDeviceInfo, device, parameter, std::size_t{0}, nullptr, &size);
    std::string text(size, '\0');
    Call(api->clGetDeviceInfo, device, parameter, size, static_cast<void*>(text.data()), nullptr);
    return UpToZero(std::move(text));
}

std::string OpenCL_QZ::GetDeviceInfo(std::int32_t platformId, std::int32_t deviceId, DeviceInfo word) {
    constexpr const char* kOperation = "OpenCL_QZ::GetDeviceInfo";
    CheckInitialised(kOperation);
    CheckDeviceId(kOperation, platformId, deviceId);
    const cl_device_id device = devices[static_cast<std::size_t>(platformId)][static_cast<std::size_t>(deviceId)];
    // The type is a bit field to be shown as a word, so it is answered here, before
    // DeviceInfoTable is consulted.
    if (word == kDeviceInfoType) {
        cl_device_type type = 0;
        Call(api->clGetDeviceInfo, device, static_cast<cl_device_info>(CL_DEVICE_TYPE), sizeof type,
             static_cast<void*>(&type), nullptr);
        return QZ_Util::EnumToStr(Cl_device_typeToDeviceType(type));
    }
    // A word beyond the table makes at() throw std::out_of_range instead of reading past its end.
    const auto [parameter, kind] = DeviceInfoTable.at(static_cast<std::size_t>(word));
    // Text has no size known in advance and would not fit the fixed array below.
    if (kind == InfoKind::Text) return DeviceText(device, parameter);
    // Zeroed and large enough for three size_t, such as the work-item sizes of three dimensions.
    // Any kind added to InfoBytes has to fit in it.
    unsigned char value[3 * sizeof(std::size_t)] = {};
    Call(api->clGetDeviceInfo, device, parameter, InfoBytes(kind), static_cast<void*>(value), nullptr);
    return InfoText(kind, value);
}

// The caller passes its own name, so a failed check names the public method that was called and
// not this helper.
std::string OpenCL_QZ::DeviceExtensions(std::int32_t platformId, std::int32_t deviceId, const char* operation) {
    CheckInitialised(operation);
    CheckDeviceId(operation, platformId, deviceId);
    return DeviceText(devices[static_cast<std::size_t>(platformId)][static_cast<std::size_t>(deviceId)],
                      CL_DEVICE_EXTENSIONS);
}

// Plain case-sensitive substring searches: "cl_khr_fp" is found in "cl_khr_fp64", the empty text
// everywhere.
bool OpenCL_QZ::SupportAtomCounters(std::int32_t platformId, std::int32_t deviceId) {
    return DeviceExtensions(platformId, deviceId, "OpenCL_QZ::SupportAtomCounters").find("cl_ext_atomic_counters_32") !=
           std::string::npos;
}

bool OpenCL_QZ::SupportDoubles(std::int32_t platformId, std::int32_t deviceId) {
    const std::string extensions = DeviceExtensions(platformId, deviceId, "OpenCL_QZ::SupportDoubles");
    // Either the Khronos or the AMD extension is enough.
    return extensions.find("cl_khr_fp64") != std::string::npos || extensions.find("cl_amd_fp64") != std::string::npos;
}

bool OpenCL_QZ::SupportExtension(std::int32_t platformId, std::int32_t deviceId, const std::string& extension) {
    // A match inside a longer name counts as well, so callers should pass the full extension name.
    return DeviceExtensions(platformId, deviceId, "OpenCL_QZ::SupportExtension").find(extension) != std::string::npos;
}

}  // namespace QZ_OpenCL
