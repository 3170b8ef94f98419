#pragma once
// The width of the widest vector registers the build's target has, for kernels written with
// GCC's vector extensions. A vector type wider than the registers is not always split into
// register-wide operations: GCC 12 lowers the selects of real lanes and most shuffles of a
// 64-byte vector element by element on a machine with 32-byte registers (AVX2), slower than the
// plain loops. Kernels take their lanes from here.

#include <cstddef>

namespace QZ_Korvcore_V3 {

inline constexpr std::size_t kNativeVectorBytes =
#if defined(__AVX512F__) && defined(__AVX512BW__)
    64;
#elif defined(__AVX2__)
    32;
#else
    16;
#endif

// A vector of T as wide as the registers (Bytes: another width, at most the registers'). A
// typedef in a struct: an alias template would drop the vector attribute of a dependent type.
template <class T, std::size_t Bytes = kNativeVectorBytes>
struct NativeVector {
    static_assert(Bytes <= kNativeVectorBytes && Bytes % sizeof(T) == 0);
    typedef T type __attribute__((vector_size(Bytes)));
    static constexpr std::size_t kLanes = Bytes / sizeof(T);
};

}  // namespace QZ_Korvcore_V3
