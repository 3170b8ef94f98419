#pragma once
// How device and kernel properties are queried and printed, by the kind of their value.

#include <cstddef>
#include <string>

namespace QZ_OpenCL {

enum class InfoKind { UInt, Bool, Text, ULong, Size, SizeTriple, Raw64 };

// The bytes a query of the kind asks for (a text is asked for whole).
std::size_t InfoBytes(InfoKind kind);

// The answer text of a value of the kind (not Text): 32-bit values and sizes as signed 32-bit
// numbers (a size by its low 32 bits), 64-bit values as signed 64-bit numbers, booleans as
// true/false, a size triple as "(a,b,c)".
std::string InfoText(InfoKind kind, const unsigned char* value);

}  // namespace QZ_OpenCL
