#pragma once
// Byte order of the words, floats and doubles on a connection. Both ends must agree.

#include "base/enum_registry.h"

namespace QZ_Sockets {

// Network order: 16-, 32- and 64-bit values travel big-endian. Native order: they travel as
// they lie in the server's memory.
enum ByteOrder { NetworkByteOrder = 0, NativeByteOrder = 1 };

}  // namespace QZ_Sockets

template <>
struct QZ_Util::EnumNames<QZ_Sockets::ByteOrder> {
    static constexpr const char* key = "enum QZ_Sockets::ByteOrder";
    static constexpr const char* list = "NetworkByteOrder NativeByteOrder";
};

namespace QZ_Sockets {
using ::operator>>;
using ::operator<<;
}  // namespace QZ_Sockets
