/*
 * Keeps the commands under lower-cased names: registration, lookup and help fold the case first,
 * so letter case never tells two commands apart. Construction registers the built-in help itself,
 * bound to this interpreter, through the same insert path as the others.
 */
#include "base/word_text.h"
#include "interpreter/cmd_interpreter.h"

using QZ_Util::ToLower;

CmdInterpreter::CmdInterpreter() {
    assignTargets.resize(kMaxDepth);
    Insert("help", InternalCmd(this, &CmdInterpreter::Help), "* | <cmdname>", false);
}

CmdInterpreter::~CmdInterpreter() {
    varTable.clear();
    cmdTable.clear();
}

void CmdInterpreter::Insert(const std::string& name, const Command& command, const std::string& usage,
                            bool replace) {
    if (!replace && IsCmd(name)) {
        throw Error("[CmdInterpreter::Insert] can not insert cmd " + name + ", cmd with same name already exits");
    }
    // Cloned before the table is touched, so a clone that throws leaves neither an empty entry nor
    // a half-replaced one.
    auto clone = command.Clone();
    CmdEntry& entry = cmdTable[ToLower(name)];
    entry.command = std::move(clone);
    entry.usage = usage;
}

bool CmdInterpreter::IsCmd(const std::string& name) const { return cmdTable.contains(ToLower(name)); }

void CmdInterpreter::Help(std::istream& args, std::ostream& reply) {
    std::string word;
    args >> word;
    word = ToLower(word);
    if (word == "*") {
        for (const auto& [key, entry] : cmdTable) reply << key << ' ';
    } else if (auto it = cmdTable.find(word); it != cmdTable.end()) {
        reply << it->first << ' ' << it->second.usage;
    } else {
        reply << "no help found for " << word;
    }
    reply << std::endl;
}
