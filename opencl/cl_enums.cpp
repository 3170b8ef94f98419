/*
 * Registers the word lists of the option enumerations and argument kinds, and sorts the argument
 * kinds into forms.
 */
#include "opencl/cl_enums.h"

namespace QZ_OpenCL {

namespace {
// The words come from T's EnumNames specialisation; they must keep the order of the enumerators,
// as a value is its word's position.
template <class T>
void RegisterOwnList() {
    QZ_Util::RegisterEnumNames<T>(QZ_Util::EnumNames<T>::list);
}
}  // namespace

void RegisterOpenCLEnumNames() {
    RegisterOwnList<PlatformVendor>();
    RegisterOwnList<DeviceType>();
    RegisterOwnList<BufferRWType>();
    RegisterOwnList<ImageType>();
    RegisterOwnList<PlatformInfo>();
    RegisterOwnList<DeviceInfo>();
    RegisterOwnList<KernelWorkGroupInfo>();
    RegisterOwnList<QOutOfOrder>();
    RegisterOwnList<QProfiling>();
    RegisterOwnList<WaitType>();
    RegisterOwnList<BlockType>();
    RegisterOwnList<AmdBufferType>();
    RegisterOwnList<CL_ArgType>();
}

}  // namespace QZ_OpenCL

CLArgForm FormOf(CL_ArgType kind) {
    switch (kind) {
        // Element size cannot replace this switch: Buffer and CharArray both have size 1, yet one
        // is Raw and the other Array.
        case CL_ArgType::Buffer:
            return CLArgForm::Raw;
        case CL_ArgType::ImageBuffer:
            return CLArgForm::ImageBuffer;
        case CL_ArgType::Image2D:
        case CL_ArgType::LocalBuffer:
            return CLArgForm::NotABuffer;
        case CL_ArgType::CharArray:
        case CL_ArgType::DoubleArray:
        case CL_ArgType::FloatArray:
        case CL_ArgType::IntArray:
        case CL_ArgType::LongArray:
        case CL_ArgType::UCharArray:
        case CL_ArgType::UIntArray:
        case CL_ArgType::ULongArray:
        case CL_ArgType::UShortArray:
        case CL_ArgType::ShortArray:
            return CLArgForm::Array;
        // The single values, such as Int or Double, end here. A new array kind left out above
        // would also become Scalar.
        default:
            return CLArgForm::Scalar;
    }
}
