#pragma once
// The option words of the OpenCL commands and the kinds of kernel arguments. Each enumeration's
// values are the positions of its words; the words are read and printed through the enum-name
// registry.

#include <array>
#include <cstdint>

#include "base/enum_registry.h"

namespace QZ_OpenCL {

enum class PlatformVendor { AMD, NVIDIA, INTEL, AllPlatforms };
enum class DeviceType { DefaultDevice, CPU, GPU, Accelerator, AllDevices };
enum class BufferRWType { ReadOnly, WriteOnly, ReadWrite };
enum class ImageType { ByteImage, FloatImage, Int16Image, Int32Image, RGB888Image, RGB161616Image };
enum class PlatformInfo { PROFILE, VERSION, NAME, VENDOR, EXTENSIONS };
// The device-info words are the OpenCL 1.1 names without their CL_DEVICE_ prefix; word i is the
// parameter 0x1000 + i.
enum class DeviceInfo : int {};
enum class KernelWorkGroupInfo {
    KERNEL_WORK_GROUP_SIZE,
    KERNEL_COMPILE_WORK_GROUP_SIZE,
    KERNEL_LOCAL_MEM_SIZE,
    KERNEL_PREFERRED_WORK_GROUP_SIZE_MULTIPLE,
    KERNEL_PRIVATE_MEM_SIZE
};
// Value 0 sets the queue property.
enum class QOutOfOrder { OutOfOrderEnabled, OutOfOrderDisabled };
enum class QProfiling { ProfilingEnabled, ProfilingDisabled };
enum class WaitType { NoWait, Wait };
enum class BlockType { Blocking, SpinLock };
// Registered only: no command reads or prints it.
enum class AmdBufferType { AMD_LOCAL, AMD_UNCACHED, AMD_CACHABLE };

inline constexpr int kNrDeviceInfos = 62;
inline constexpr DeviceInfo kDeviceInfoType{0};
inline constexpr DeviceInfo kDeviceInfoMaxComputeUnits{2};
inline constexpr DeviceInfo kDeviceInfoName{43};

// Registers the thirteen word lists (each is also registered when first asked for).
void RegisterOpenCLEnumNames();

}  // namespace QZ_OpenCL

// The kernel argument kinds.
enum class CL_ArgType {
    Buffer, Char, CharArray, Double, DoubleArray, Float, FloatArray, ImageBuffer, Image2D, Int, IntArray,
    LocalBuffer, Long, LongArray, UChar, UCharArray, UInt, UIntArray, ULong, ULongArray, UShort, UShortArray,
    Short, ShortArray
};

// The element size in bytes of each kind; 0 for the two kinds that are never buffers.
inline constexpr std::array<std::int32_t, 24> CL_ArgTypeSize = {1, 1, 1, 8, 8, 4, 4, 1, 0, 4, 4, 0,
                                                                8, 8, 1, 1, 4, 4, 8, 8, 2, 2, 2, 2};

enum class CLArgForm { Raw, Scalar, Array, ImageBuffer, NotABuffer };
// Buffer is raw bytes, Image2D and LocalBuffer are never buffers.
CLArgForm FormOf(CL_ArgType kind);

#define KORV_OPENCL_ENUM_NAMES(Type, words)                       \
    template <>                                                   \
    struct QZ_Util::EnumNames<QZ_OpenCL::Type> {                  \
        static constexpr const char* key = "enum QZ_OpenCL::" #Type; \
        static constexpr const char* list = words;                \
    }

KORV_OPENCL_ENUM_NAMES(PlatformVendor, "AMD NVIDIA INTEL AllPlatforms");
KORV_OPENCL_ENUM_NAMES(DeviceType, "DefaultDevice CPU GPU Accelerator AllDevices");
KORV_OPENCL_ENUM_NAMES(BufferRWType, "ReadOnly WriteOnly ReadWrite");
KORV_OPENCL_ENUM_NAMES(ImageType, "ByteImage FloatImage Int16Image Int32Image RGB888Image RGB161616Image");
KORV_OPENCL_ENUM_NAMES(PlatformInfo, "PROFILE VERSION NAME VENDOR EXTENSIONS");
KORV_OPENCL_ENUM_NAMES(DeviceInfo,
                       "TYPE VENDOR_ID MAX_COMPUTE_UNITS MAX_WORK_ITEM_DIMENSIONS MAX_WORK_GROUP_SIZE "
                       "MAX_WORK_ITEM_SIZES PREFERRED_VECTOR_WIDTH_CHAR PREFERRED_VECTOR_WIDTH_SHORT "
                       "PREFERRED_VECTOR_WIDTH_INT PREFERRED_VECTOR_WIDTH_LONG PREFERRED_VECTOR_WIDTH_FLOAT "
                       "PREFERRED_VECTOR_WIDTH_DOUBLE MAX_CLOCK_FREQUENCY ADDRESS_BITS MAX_READ_IMAGE_ARGS "
                       "MAX_WRITE_IMAGE_ARGS MAX_MEM_ALLOC_SIZE IMAGE2D_MAX_WIDTH IMAGE2D_MAX_HEIGHT "
                       "IMAGE3D_MAX_WIDTH IMAGE3D_MAX_HEIGHT IMAGE3D_MAX_DEPTH IMAGE_SUPPORT MAX_PARAMETER_SIZE "
                       "MAX_SAMPLERS MEM_BASE_ADDR_ALIGN MIN_DATA_TYPE_ALIGN_SIZE SINGLE_FP_CONFIG "
                       "GLOBAL_MEM_CACHE_TYPE GLOBAL_MEM_CACHELINE_SIZE GLOBAL_MEM_CACHE_SIZE GLOBAL_MEM_SIZE "
                       "MAX_CONSTANT_BUFFER_SIZE MAX_CONSTANT_ARGS LOCAL_MEM_TYPE LOCAL_MEM_SIZE "
                       "ERROR_CORRECTION_SUPPORT PROFILING_TIMER_RESOLUTION ENDIAN_LITTLE AVAILABLE "
                       "COMPILER_AVAILABLE EXECUTION_CAPABILITIES QUEUE_PROPERTIES NAME VENDOR DRIVER_VERSION "
                       "PROFILE VERSION EXTENSIONS PLATFORM DOUBLE_FP_CONFIG HALF_FP_CONFIG "
                       "PREFERRED_VECTOR_WIDTH_HALF HOST_UNIFIED_MEMORY NATIVE_VECTOR_WIDTH_CHAR "
                       "NATIVE_VECTOR_WIDTH_SHORT NATIVE_VECTOR_WIDTH_INT NATIVE_VECTOR_WIDTH_LONG "
                       "NATIVE_VECTOR_WIDTH_FLOAT NATIVE_VECTOR_WIDTH_DOUBLE NATIVE_VECTOR_WIDTH_HALF "
                       "OPENCL_C_VERSION");
KORV_OPENCL_ENUM_NAMES(KernelWorkGroupInfo,
                       "KERNEL_WORK_GROUP_SIZE KERNEL_COMPILE_WORK_GROUP_SIZE KERNEL_LOCAL_MEM_SIZE "
                       "KERNEL_PREFERRED_WORK_GROUP_SIZE_MULTIPLE KERNEL_PRIVATE_MEM_SIZE");
KORV_OPENCL_ENUM_NAMES(QOutOfOrder, "OutOfOrderEnabled OutOfOrderDisabled");
KORV_OPENCL_ENUM_NAMES(QProfiling, "ProfilingEnabled ProfilingDisabled");
KORV_OPENCL_ENUM_NAMES(WaitType, "NoWait Wait");
KORV_OPENCL_ENUM_NAMES(BlockType, "Blocking SpinLock");
KORV_OPENCL_ENUM_NAMES(AmdBufferType, "AMD_LOCAL AMD_UNCACHED AMD_CACHABLE");
#undef KORV_OPENCL_ENUM_NAMES

template <>
struct QZ_Util::EnumNames<CL_ArgType> {
    static constexpr const char* key = "enum CL_ArgType";
    static constexpr const char* list =
        "Buffer Char CharArray Double DoubleArray Float FloatArray ImageBuffer Image2D Int IntArray LocalBuffer "
        "Long LongArray UChar UCharArray UInt UIntArray ULong ULongArray UShort UShortArray Short ShortArray";
};

namespace QZ_OpenCL {
using ::operator>>;
using ::operator<<;
}  // namespace QZ_OpenCL
