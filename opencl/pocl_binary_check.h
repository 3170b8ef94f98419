#pragma once
// PoCL, the CPU driver, unpacks a program binary of its own format into its kernel cache trusting
// every count, size, name and path in it: a damaged one makes it read past the binary, write
// files outside its cache or stop the process on one of its assertions. Such a binary is
// recognised here first, so that it is refused with an error instead.

#include <cstddef>

namespace QZ_OpenCL {

// The name PoCL's platform answers for CL_PLATFORM_NAME.
inline constexpr const char* kPoclPlatformName = "Portable Computing Language";

// Whether PoCL can take `bytes` as a device's binary. Never when they are shorter than the header
// it reads unchecked. With PoCL's mark: when every record lies within the bytes, the build hash
// names a cache folder as PoCL names them, every kernel is named as OpenCL C names it, every file
// path stays inside the program's cache folder and the program's code is LLVM code; for a
// `cpuDevice` also when the code is there, in the one root entry these devices write (another
// count stops PoCL). Without the mark (LLVM code or SPIR, which PoCL reads with checks of its
// own): always.
bool PoclCanTake(const unsigned char* bytes, std::size_t size, bool cpuDevice);

}  // namespace QZ_OpenCL
