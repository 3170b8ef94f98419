// *=, +=, -= and /= for the fourteen pixel types.
#include "core/image_operators.h"

#include "core/image_operator_rules.h"

namespace QZ_Korvcore_V3 {

using namespace operator_rules;

namespace {
constexpr OperatorNames kMultiply{OpCode::OperatorImageMultiplyIsImage, OpCode::OperatorImageMultiplyIsPixel,
                                  "NumImage::operator *=", ""};
constexpr OperatorNames kPlus{OpCode::OperatorImagePlusIsImage, OpCode::OperatorImagePlusIsPixel, "NumImage::operator +=", ""};
constexpr OperatorNames kMinus{OpCode::OperatorImageMinIsImage, OpCode::OperatorImageMinIsPixel, "NumImage::operator -=", ""};
constexpr OperatorNames kDivide{OpCode::OperatorImageDivideIsImage, OpCode::OperatorImageDivideIsPixel, "NumImage::operator /=",
                                "NumImage::operator /="};
}  // namespace

template <class T>
void operator*=(NumImage<T>& target, const NumImage<T>& source) {
    CombineWithImage<Multiply>(target, source, kMultiply);
}
template <class T>
void operator*=(NumImage<T>& target, const std::type_identity_t<T>& value) {
    CombineWithValue<Multiply>(target, value, kMultiply);
}
template <class T>
void operator+=(NumImage<T>& target, const NumImage<T>& source) {
    CombineWithImage<Plus>(target, source, kPlus);
}
template <class T>
void operator+=(NumImage<T>& target, const std::type_identity_t<T>& value) {
    CombineWithValue<Plus>(target, value, kPlus);
}
template <class T>
void operator-=(NumImage<T>& target, const NumImage<T>& source) {
    CombineWithImage<Minus>(target, source, kMinus);
}
template <class T>
void operator-=(NumImage<T>& target, const std::type_identity_t<T>& value) {
    CombineWithValue<Minus>(target, value, kMinus);
}
template <class T>
void operator/=(NumImage<T>& target, const NumImage<T>& source) {
    CombineWithImage<Divide>(target, source, kDivide);
}
template <class T>
void operator/=(NumImage<T>& target, const std::type_identity_t<T>& value) {
    CombineWithValue<Divide>(target, value, kDivide);
}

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
