#pragma once

#include <cstdint>

namespace QZ_OS_Specific {

// The machine's physical memory in bytes: the bound beyond which a table that a request asks
// for is refused before anything is allocated. Never 0.
std::uint64_t PhysicalMemoryBytes();

}  // namespace QZ_OS_Specific
