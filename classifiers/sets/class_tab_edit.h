#pragma once
// The class and feature tables of the sets keep their ids 0 .. n-1 without gaps: removing an
// entry lowers every id above it, and the readers refuse tables that break the rule.

#include <cstdint>
#include <vector>

#include "classifiers/text_forms.h"

namespace QZ_BPN {

// Removes the entry and gives every id above its id one less; returns the removed id.
inline std::int32_t EraseAndRenumber(ClassTab& tab, ClassTab::iterator entry) {
    const std::int32_t id = entry->second;
    tab.erase(entry);
    for (auto& [name, other] : tab)
        if (other > id) --other;
    return id;
}

// True when the ids are 0 .. size-1, each once.
inline bool IdsRunFromZero(const ClassTab& tab) {
    std::vector<bool> seen(tab.size(), false);
    for (const auto& [name, id] : tab) {
        if (id < 0 || static_cast<std::size_t>(id) >= tab.size() || seen[static_cast<std::size_t>(id)]) return false;
        seen[static_cast<std::size_t>(id)] = true;
    }
    return true;
}

}  // namespace QZ_BPN
