#pragma once
// The argument steps the pattern-matcher and blob-finding commands share.

#include <istream>
#include <string>

#include "base/error.h"
#include "commands/matching/pm_map.h"
#include "core/image_type_names.h"
#include "interpreter/command_args.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

// A plain blank-delimited word: quotes are not interpreted.
inline std::string ReadPlainWord(std::istream& args) {
    std::string word;
    args >> word;
    return word;
}

// The entry of a registered matcher; "unknown pattern matcher name: <name>" otherwise.
inline PMMapRec& MatcherEntry(const std::string& name, const std::string& operation) {
    const auto it = PMMap().find(name);
    if (it == PMMap().end()) throw Error(operation, "unknown pattern matcher name: " + name);
    return it->second;
}

// The array name of a "&$name" word; "<role>: expected a reference to a var (starts with &$)".
inline std::string ArrayRefName(const std::string& word, const std::string& operation, const std::string& role) {
    if (word.size() < 3 || word.compare(0, 2, "&$") != 0)
        throw Error(operation, role + ": expected a reference to a var (starts with &$)");
    return word.substr(2);
}

// The named workspace image, which must be of the matcher's image type.
inline void CheckMatcherImage(KorvsysCmdInt& ws, const std::string& name, const PMMapRec& rec,
                              const std::string& operation) {
    ws.CheckIsImage(name);
    if (ImageTypeName(ws.GetImage(name)->GetType()) != rec.imageType)
        throw Error(operation, "image should be of type: " + rec.imageType);
}

}  // namespace QZ_Korvcore_V3
