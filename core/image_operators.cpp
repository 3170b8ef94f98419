// *=, +=, -= and /= for the fourteen pixel types.
#include "core/image_operators.h"

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here again for each further SIMD target Highway
// compiles for, so this path must follow the file if it is moved or renamed. The loops header is
// compiled on every pass, while the HWY_ONCE part below is compiled on a single pass; otherwise
// its templates would be defined twice.
#define HWY_TARGET_INCLUDE "core/image_operators.cpp"
#include <hwy/foreach_target.h>

#include "core/image_operator_loops-inl.h"

#if HWY_ONCE
#include "core/image_operator_apply.h"

namespace QZ_Korvcore_V3 {

namespace {
// The image opcode comes first and the pixel opcode second; both overloads of an operator pass the
// same entry.
constexpr operator_rules::OperatorNames kMultiply{OpCode::OperatorImageMultiplyIsImage,
                                                  OpCode::OperatorImageMultiplyIsPixel, "NumImage::operator *=", ""};
constexpr operator_rules::OperatorNames kPlus{OpCode::OperatorImagePlusIsImage, OpCode::OperatorImagePlusIsPixel,
                                              "NumImage::operator +=", ""};
// The Min opcodes here stand for subtraction: this entry goes with the Minus rule.
constexpr operator_rules::OperatorNames kMinus{OpCode::OperatorImageMinIsImage, OpCode::OperatorImageMinIsPixel,
                                               "NumImage::operator -=", ""};
constexpr operator_rules::OperatorNames kDivide{OpCode::OperatorImageDivideIsImage, OpCode::OperatorImageDivideIsPixel,
                                                "NumImage::operator /=", "NumImage::operator /="};
}  // namespace

template <class T>
void operator*=(NumImage<T>& target, const NumImage<T>& source) {
    operator_rules::CombineWithImage<operator_rules::Multiply>(target, source, kMultiply);
}
// T is deduced from the target alone, because type_identity_t keeps the value out of deduction.
// The value is converted to T before the call: 2.5 on an int image multiplies by 2.
template <class T>
void operator*=(NumImage<T>& target, const std::type_identity_t<T>& value) {
    operator_rules::CombineWithValue<operator_rules::Multiply>(target, value, kMultiply);
}
template <class T>
void operator+=(NumImage<T>& target, const NumImage<T>& source) {
    operator_rules::CombineWithImage<operator_rules::Plus>(target, source, kPlus);
}
template <class T>
void operator+=(NumImage<T>& target, const std::type_identity_t<T>& value) {
    operator_rules::CombineWithValue<operator_rules::Plus>(target, value, kPlus);
}
template <class T>
void operator-=(NumImage<T>& target, const NumImage<T>& source) {
    operator_rules::CombineWithImage<operator_rules::Minus>(target, source, kMinus);
}
template <class T>
void operator-=(NumImage<T>& target, const std::type_identity_t<T>& value) {
    operator_rules::CombineWithValue<operator_rules::Minus>(target, value, kMinus);
}
template <class T>
void operator/=(NumImage<T>& target, const NumImage<T>& source) {
    operator_rules::CombineWithImage<operator_rules::Divide>(target, source, kDivide);
}
// Conversion comes first here too, so 0.5 on an int image arrives as a divisor of 0.
template <class T>
void operator/=(NumImage<T>& target, const std::type_identity_t<T>& value) {
    operator_rules::CombineWithValue<operator_rules::Divide>(target, value, kDivide);
}

// The header only declares the templates, so other source files link against these instantiations.
// An operator added above needs its lines here, or its callers fail to link.
#define KORV_INSTANTIATE_ARITHMETIC_OPERATORS(T)                              \
    template void operator*= <T>(NumImage<T>&, const NumImage<T>&);          \
    template void operator*= <T>(NumImage<T>&, const T&);                    \
    template void operator+= <T>(NumImage<T>&, const NumImage<T>&);          \
    template void operator+= <T>(NumImage<T>&, const T&);                    \
    template void operator-= <T>(NumImage<T>&, const NumImage<T>&);          \
    template void operator-= <T>(NumImage<T>&, const T&);                    \
    template void operator/= <T>(NumImage<T>&, const NumImage<T>&);          \
    template void operator/= <T>(NumImage<T>&, const T&);
KORV_FOR_EACH_PIXEL_TYPE(KORV_INSTANTIATE_ARITHMETIC_OPERATORS)
#undef KORV_INSTANTIATE_ARITHMETIC_OPERATORS

}  // namespace QZ_Korvcore_V3
#endif
