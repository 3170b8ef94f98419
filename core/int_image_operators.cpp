// %=, &=, |= and ^= for the four integer pixel types.
#include "core/image_operators.h"

#undef HWY_TARGET_INCLUDE
// Highway includes this path again for each SIMD target, so it must name this very file. The part
// under HWY_ONCE is compiled in only one of those passes, which keeps the templates from being
// defined twice.
#define HWY_TARGET_INCLUDE "core/int_image_operators.cpp"
#include <hwy/foreach_target.h>

#include "core/image_operator_loops-inl.h"

#if HWY_ONCE
#include "core/image_operator_apply.h"

namespace QZ_Korvcore_V3 {

namespace {
// The remainder's divide-by-zero error names NumImage, its size error IntImage.
constexpr operator_rules::OperatorNames kModulo{OpCode::OperatorImageModIsImage, OpCode::OperatorImageModIsPixel,
                                                "IntImage::operator %=", "NumImage::operator %="};
// One record serves both forms of &=, so it holds an op code for an image operand and one for a
// pixel operand.
constexpr operator_rules::OperatorNames kAnd{OpCode::OperatorImageAndIsImage, OpCode::OperatorImageAndIsPixel,
                                             "IntImage::operator &=", ""};
constexpr operator_rules::OperatorNames kOr{OpCode::OperatorImageOrIsImage, OpCode::OperatorImageOrIsPixel,
                                            "IntImage::operator |=", ""};
constexpr operator_rules::OperatorNames kExOr{OpCode::OperatorImageExOrIsImage, OpCode::OperatorImageExOrIsPixel,
                                              "IntImage::operator ^=", ""};
}  // namespace

// Changes the target in place and returns nothing, so these operators cannot be chained as in (a
// %= b) %= c.
template <class T>
void operator%=(IntImage<T>& target, const IntImage<T>& source) {
    operator_rules::CombineWithImage<operator_rules::Modulo>(target, source, kModulo);
}
// type_identity_t keeps the value out of template deduction: T comes from the image alone and the
// value is converted to it. Without it, an unsigned char image with the int literal 5 would give
// two candidates for T and not compile. The conversion precedes the operation, so 300 reaches an
// unsigned char image as 44.
template <class T>
void operator%=(IntImage<T>& target, const std::type_identity_t<T>& value) {
    operator_rules::CombineWithValue<operator_rules::Modulo>(target, value, kModulo);
}
template <class T>
void operator&=(IntImage<T>& target, const IntImage<T>& source) {
    operator_rules::CombineWithImage<operator_rules::BitAnd>(target, source, kAnd);
}
template <class T>
void operator&=(IntImage<T>& target, const std::type_identity_t<T>& value) {
    operator_rules::CombineWithValue<operator_rules::BitAnd>(target, value, kAnd);
}
template <class T>
void operator|=(IntImage<T>& target, const IntImage<T>& source) {
    operator_rules::CombineWithImage<operator_rules::BitOr>(target, source, kOr);
}
template <class T>
void operator|=(IntImage<T>& target, const std::type_identity_t<T>& value) {
    operator_rules::CombineWithValue<operator_rules::BitOr>(target, value, kOr);
}
template <class T>
void operator^=(IntImage<T>& target, const IntImage<T>& source) {
    operator_rules::CombineWithImage<operator_rules::BitExOr>(target, source, kExOr);
}
template <class T>
void operator^=(IntImage<T>& target, const std::type_identity_t<T>& value) {
    operator_rules::CombineWithValue<operator_rules::BitExOr>(target, value, kExOr);
}

// The template bodies stand in this source file, so other sources can link only to the types
// instantiated here; a further pixel type needs its own line below. The value forms are spelled
// const T&, which is what type_identity_t<T> resolves to.
#define KORV_INSTANTIATE_INTEGER_OPERATORS(T)                                 \
    template void operator%= <T>(IntImage<T>&, const IntImage<T>&);          \
    template void operator%= <T>(IntImage<T>&, const T&);                    \
    template void operator&= <T>(IntImage<T>&, const IntImage<T>&);          \
    template void operator&= <T>(IntImage<T>&, const T&);                    \
    template void operator|= <T>(IntImage<T>&, const IntImage<T>&);          \
    template void operator|= <T>(IntImage<T>&, const T&);                    \
    template void operator^= <T>(IntImage<T>&, const IntImage<T>&);          \
    template void operator^= <T>(IntImage<T>&, const T&);
KORV_INSTANTIATE_INTEGER_OPERATORS(unsigned char)
KORV_INSTANTIATE_INTEGER_OPERATORS(char)
KORV_INSTANTIATE_INTEGER_OPERATORS(short)
KORV_INSTANTIATE_INTEGER_OPERATORS(int)
#undef KORV_INSTANTIATE_INTEGER_OPERATORS

}  // namespace QZ_Korvcore_V3
#endif
