/*
 * Turns the raw bytes of an OpenCL property answer into text and tells how many bytes to ask for,
 * both by the value's kind. InfoBytes sizes the query and InfoText then reads the answer; neither
 * keeps any state.
 */
#include "opencl/info_text.h"

#include <cstdint>
#include <cstring>

#include "base/number_text.h"

namespace QZ_OpenCL {

std::string InfoText(InfoKind kind, const unsigned char* value) {
    std::uint64_t word = 0;
    // Eight bytes are read whatever the kind, so even a 4-byte answer needs a buffer of at least
    // eight. The 32-bit kinds then keep only the low half.
    std::memcpy(&word, value, sizeof word);
    switch (kind) {
        case InfoKind::UInt:
            return QZ_Util::IntToStr(static_cast<std::int32_t>(static_cast<std::uint32_t>(word)));
        case InfoKind::Bool:
            return QZ_Util::BoolToStr(static_cast<std::uint32_t>(word) != 0);
        case InfoKind::ULong:
        case InfoKind::Raw64:
            return QZ_Util::IntToStr(static_cast<long long>(word));
        case InfoKind::Size:
            return QZ_Util::IntToStr(static_cast<std::int32_t>(static_cast<std::uint32_t>(word)));
        case InfoKind::SizeTriple: {
            std::string text = "(";
            for (int i = 0; i < 3; ++i) {
                std::size_t size = 0;
                std::memcpy(&size, value + i * sizeof(std::size_t), sizeof size);
                if (i > 0) text += ",";
                text += QZ_Util::IntToStr(static_cast<std::int32_t>(static_cast<std::uint32_t>(size)));
            }
            return text + ")";
        }
        case InfoKind::Text:
            break;
    }
    // Reached for Text, which yields an empty string here.
    return {};
}

std::size_t InfoBytes(InfoKind kind) {
    switch (kind) {
        case InfoKind::UInt:
        case InfoKind::Bool:
            return 4;
        case InfoKind::SizeTriple:
            return 3 * sizeof(std::size_t);
        default:
            return 8;
    }
}

}  // namespace QZ_OpenCL
