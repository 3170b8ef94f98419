/*
 * Holds the table in a function-local static, which is built on first use.
 */
#include "commands/matching/pm_map.h"

namespace QZ_Korvcore_V3 {

std::map<std::string, PMMapRec>& PMMap() {
    static std::map<std::string, PMMapRec> map;
    return map;
}

void DeletePM(const std::string& name) { PMMap().erase(name); }

}  // namespace QZ_Korvcore_V3
