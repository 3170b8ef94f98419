/*
 * Converts single buffer elements between raw bytes and text. Both directions first reduce the
 * argument kind to an element form, so a scalar kind and its array kind share one conversion, and
 * then move the bytes with the two memcpy helpers. The caller supplies a pointer to at least as
 * many bytes as the form is wide.
 */
#include "commands/opencl/buffer_values.h"

#include <cstdint>
#include <cstring>

#include "base/number_text.h"

namespace QZ_Korvcore_V3 {

namespace {
// The forms record width and integer or real, but not signedness: Short and UShort are both
// Word16.
enum class ElementForm { Byte, Word16, Word32, Word64, Float, Double };

ElementForm ElementFormOf(CL_ArgType kind) {
    switch (kind) {
        case CL_ArgType::Short:
        case CL_ArgType::ShortArray:
        case CL_ArgType::UShort:
        case CL_ArgType::UShortArray:
            return ElementForm::Word16;
        case CL_ArgType::Int:
        case CL_ArgType::IntArray:
        case CL_ArgType::UInt:
        case CL_ArgType::UIntArray:
            return ElementForm::Word32;
        case CL_ArgType::Long:
        case CL_ArgType::LongArray:
        case CL_ArgType::ULong:
        case CL_ArgType::ULongArray:
            return ElementForm::Word64;
        case CL_ArgType::Float:
        case CL_ArgType::FloatArray:
            return ElementForm::Float;
        case CL_ArgType::Double:
        case CL_ArgType::DoubleArray:
            return ElementForm::Double;
        default:
            // Kinds not listed above are handled as one byte, so a new wider kind needs its own
            // case or its elements are cut to 8 bits.
            return ElementForm::Byte;
    }
}

template <class T>
T Load(const unsigned char* element) {
    T value;
    // The element lies somewhere in a plain byte array, so it may be unaligned for T; copying
    // avoids a misaligned or wrongly typed access.
    std::memcpy(&value, element, sizeof value);
    return value;
}

template <class T>
void Store(T value, unsigned char* element) {
    std::memcpy(element, &value, sizeof value);
}
}  // namespace

std::string ElementText(CL_ArgType kind, const unsigned char* element) {
    switch (ElementFormOf(kind)) {
        case ElementForm::Byte:
            return QZ_Util::IntToStr(static_cast<int>(Load<std::uint8_t>(element)));
        case ElementForm::Word16:
            // The bytes FF FF print as -1, for UShort as well as for Short.
            return QZ_Util::IntToStr(static_cast<long long>(Load<std::int16_t>(element)));
        case ElementForm::Word32:
            return QZ_Util::IntToStr(static_cast<long long>(Load<std::int32_t>(element)));
        case ElementForm::Word64:
            return QZ_Util::IntToStr(static_cast<long long>(Load<std::int64_t>(element)));
        case ElementForm::Float:
            return QZ_Util::FloatToStr(static_cast<double>(Load<float>(element)));
        case ElementForm::Double:
            return QZ_Util::FloatToStr(Load<double>(element));
    }
    // Reached by no named form; it only gives the function a value on every path.
    return {};
}

void StoreElement(CL_ArgType kind, const std::string& text, unsigned char* element) {
    switch (ElementFormOf(kind)) {
        case ElementForm::Byte:
            // The signed cast keeps the low 8 bits: "200" is stored as -56, the byte C8, which
            // ElementText reads back as 200.
            return Store(static_cast<std::int8_t>(QZ_Util::StrToInt(text)), element);
        case ElementForm::Word16:
            return Store(static_cast<std::int16_t>(QZ_Util::StrToInt(text)), element);
        case ElementForm::Word32:
            return Store(static_cast<std::int32_t>(QZ_Util::StrToInt(text)), element);
        case ElementForm::Word64:
            return Store(static_cast<std::int64_t>(QZ_Util::StrToInt(text)), element);
        case ElementForm::Float:
            return Store(static_cast<float>(QZ_Util::StrToFloat(text)), element);
        case ElementForm::Double:
            return Store(QZ_Util::StrToFloat(text), element);
    }
}

}  // namespace QZ_Korvcore_V3
