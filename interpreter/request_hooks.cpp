/*
 * Looks up the hook for a request's word in one of two fixed tables; both are empty, so every
 * lookup yields nullptr.
 */
#include "interpreter/request_hooks.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace QZ_Korvcore_V3 {

namespace {
struct HookEntry {
    std::string_view word;
    RequestHook hook;
};

// Each script request joins these tables together with its handler.
constexpr std::array<HookEntry, 0> kDefinitionRequests{};
constexpr std::array<HookEntry, 0> kCallRequests{};

// Templated on the length so tables of different sizes share one search.
template <std::size_t N>
RequestHook Find(const std::array<HookEntry, N>& table, const std::string& word) {
    // Matches the word exactly, without folding case; the first equal entry wins.
    const auto it = std::ranges::find(table, std::string_view(word), &HookEntry::word);
    return it == table.end() ? nullptr : it->hook;
}
}  // namespace

RequestHook FindDefinitionRequest(const std::string& firstWord) { return Find(kDefinitionRequests, firstWord); }

RequestHook FindCallRequest(const std::string& commandWord) { return Find(kCallRequests, commandWord); }

}  // namespace QZ_Korvcore_V3
