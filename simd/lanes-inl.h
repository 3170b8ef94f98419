// Included once per target (no include guard of its own): the width of the target's vectors
// for kernels written with GCC's vector extensions or plain loops left to the vectoriser.

#include <cstddef>

#include <hwy/highway.h>

// The attribute of a kernel whose loops start on a 64-byte line of code: on some processors a
// loop body of a few instructions that spans two such lines is far slower than within one, and
// where a loop falls moves with every change of the code before it. The AVX-512 targets keep
// the placement they had.
#undef KORV_LINE_ALIGNED_LOOPS
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
#define KORV_LINE_ALIGNED_LOOPS
#else
#define KORV_LINE_ALIGNED_LOOPS gnu::optimize("align-loops=64")
#endif

#if defined(KORV_SIMD_LANES_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KORV_SIMD_LANES_INL_H_
#undef KORV_SIMD_LANES_INL_H_
#else
#define KORV_SIMD_LANES_INL_H_
#endif

HWY_BEFORE_NAMESPACE();
namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE {

// The width of the target's widest vectors; the scalar fallback is compiled for the generic
// x86-64, whose vectors hold 16 bytes.
inline constexpr std::size_t kVectorBytes = HWY_MAX_BYTES < 16 ? 16 : HWY_MAX_BYTES;

// A vector of T as wide as the registers (Bytes: another width, at most the registers'). A
// vector type wider than the registers is not always split into register-wide operations:
// GCC 12 lowers the selects of real lanes and most shuffles of a 64-byte vector element by
// element on a target with 32-byte registers, slower than the plain loops. A typedef in a
// struct: an alias template would drop the vector attribute of a dependent type.
template <class T, std::size_t Bytes = kVectorBytes>
struct NativeVector {
    static_assert(Bytes <= kVectorBytes && Bytes % sizeof(T) == 0);
    typedef T type __attribute__((vector_size(Bytes)));
    static constexpr std::size_t kLanes = Bytes / sizeof(T);
};

}  // namespace QZ_Korvcore_V3::simd::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif
