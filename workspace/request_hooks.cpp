/*
 * Maps the first word of a request to the function that serves it. RunRequest asks the definition
 * table first, with the word as written, then the call table, with the lower-cased command word;
 * when both give null, the request goes to the command interpreter. The small wrappers bring
 * functions with fewer parameters to the one RequestHook signature.
 */
#include "workspace/request_hooks.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "interpreter/script_crypt.h"
#include "workspace/script_requests.h"

namespace QZ_Korvcore_V3 {

namespace {
struct HookEntry {
    std::string_view word;
    RequestHook hook;
};

void SetScriptRequest(std::istream& request, std::ostream&, KorvsysCmdInt& workspace) { SetScript(request, workspace); }
void SetScriptXRequest(std::istream& request, std::ostream&, KorvsysCmdInt& workspace) {
    SetScriptX(request, workspace);
}
void EncryptScriptRequest(std::istream& request, std::ostream& reply, KorvsysCmdInt&) { EncryptScript(request, reply); }
void DecryptScriptHook(std::istream& request, std::ostream& reply, KorvsysCmdInt&) {
    DecryptScriptRequest(request, reply);
}

// Definition words match exactly; call words are looked up lower-cased.
constexpr std::array<HookEntry, 4> kDefinitionRequests{{
    {"setscript", SetScriptRequest},
    {"setscriptx", SetScriptXRequest},
    {"encryptscript", EncryptScriptRequest},
    {"decryptscript", DecryptScriptHook},
}};
// "lcall" and "lcallx" share the functions of "call" and "callx". These functions already have the
// hook's signature, so they stand here without a wrapper.
constexpr std::array<HookEntry, 5> kCallRequests{{
    {"icall", ICall},
    {"call", Call},
    {"lcall", Call},
    {"callx", CallX},
    {"lcallx", CallX},
}};

template <std::size_t N>
RequestHook Find(const std::array<HookEntry, N>& table, const std::string& word) {
    // Whole words are compared, so "setscriptx" is not taken for "setscript".
    const auto it = std::ranges::find(table, std::string_view(word), &HookEntry::word);
    return it == table.end() ? nullptr : it->hook;
}
}  // namespace

RequestHook FindDefinitionRequest(const std::string& firstWord) { return Find(kDefinitionRequests, firstWord); }

RequestHook FindCallRequest(const std::string& commandWord) { return Find(kCallRequests, commandWord); }

}  // namespace QZ_Korvcore_V3
