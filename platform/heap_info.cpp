/*
 * Answers a heap query with a fixed text; no allocator is asked.
 */
#include "platform/heap_info.h"

namespace QZ_OS_Specific {

std::string GetHeapInfo() { return "no heap info available"; }

}  // namespace QZ_OS_Specific
