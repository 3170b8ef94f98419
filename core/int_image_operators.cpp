// %=, &=, |= and ^= for the four integer pixel types.
#include "core/image_operators.h"

#include "core/image_operator_rules.h"

namespace QZ_Korvcore_V3 {

using namespace operator_rules;

namespace {
// The remainder's divide-by-zero error names NumImage, its size error IntImage.
constexpr OperatorNames kModulo{OpCode::OperatorImageModIsImage, OpCode::OperatorImageModIsPixel, "IntImage::operator %=",
                                "NumImage::operator %="};
constexpr OperatorNames kAnd{OpCode::OperatorImageAndIsImage, OpCode::OperatorImageAndIsPixel, "IntImage::operator &=", ""};
constexpr OperatorNames kOr{OpCode::OperatorImageOrIsImage, OpCode::OperatorImageOrIsPixel, "IntImage::operator |=", ""};
constexpr OperatorNames kExOr{OpCode::OperatorImageExOrIsImage, OpCode::OperatorImageExOrIsPixel, "IntImage::operator ^=", ""};
}  // namespace

template <class T>
void operator%=(IntImage<T>& target, const IntImage<T>& source) {
    CombineWithImage<Modulo>(target, source, kModulo);
}
template <class T>
void operator%=(IntImage<T>& target, const std::type_identity_t<T>& value) {
    CombineWithValue<Modulo>(target, value, kModulo);
}
template <class T>
void operator&=(IntImage<T>& target, const IntImage<T>& source) {
    CombineWithImage<BitAnd>(target, source, kAnd);
}
template <class T>
void operator&=(IntImage<T>& target, const std::type_identity_t<T>& value) {
    CombineWithValue<BitAnd>(target, value, kAnd);
}
template <class T>
void operator|=(IntImage<T>& target, const IntImage<T>& source) {
    CombineWithImage<BitOr>(target, source, kOr);
}
template <class T>
void operator|=(IntImage<T>& target, const std::type_identity_t<T>& value) {
    CombineWithValue<BitOr>(target, value, kOr);
}
template <class T>
void operator^=(IntImage<T>& target, const IntImage<T>& source) {
    CombineWithImage<BitExOr>(target, source, kExOr);
}
template <class T>
void operator^=(IntImage<T>& target, const std::type_identity_t<T>& value) {
    CombineWithValue<BitExOr>(target, value, kExOr);
}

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
