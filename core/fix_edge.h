#pragma once
// How a neighbourhood operation treats the image edge, where its window does not fit.

#include "base/enum_registry.h"

namespace QZ_Korvcore_V3 {

enum FixEdge : int { EdgeCopy, EdgeZero, EdgeRemove, EdgeExtend };

}  // namespace QZ_Korvcore_V3

template <>
struct QZ_Util::EnumNames<QZ_Korvcore_V3::FixEdge> {
    static constexpr const char* key = "enum QZ_Korvcore_V3::FixEdge";
    static constexpr const char* list = "EdgeCopy EdgeZero EdgeRemove EdgeExtend";
};
