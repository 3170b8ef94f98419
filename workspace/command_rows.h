#pragma once
// The command rows of every command set: each family's command file exports its rows beside its
// handlers, and a set registers its families in their order through one routine.

#include <span>
#include <type_traits>

#include "interpreter/cmd_int_command.h"
#include "interpreter/cmd_interpreter.h"

namespace QZ_Korvcore_V3 {

// One command: the name it is registered under, its handler and the usage text `help` shows.
template <class Context>
struct CommandRow {
    const char* name;
    CommandHandler<Context> handler;
    const char* usage;
};

using CmdIntRow = CommandRow<KorvsysCmdInt>;
using CmdIntRows = std::span<const CmdIntRow>;
// A family of a command set: the function of its command file that hands out its rows.
using CmdIntFamily = CmdIntRows (*)();

// Registers the rows in their order, each bound to `context`. The table is the workspace (or the
// server, which hands on to it), whose InsertCmd announces names in user mode, or a bare
// interpreter. A name already taken fails unless `replace` is set.
template <class Table, class Context>
void RegisterCommandRows(Table& table, Context* context,
                         std::type_identity_t<std::span<const CommandRow<Context>>> rows, bool replace) {
    for (const CommandRow<Context>& row : rows) {
        const BoundCommand<Context> command(context, row.handler);
        if constexpr (std::is_same_v<Table, CmdInterpreter>) {
            table.Insert(row.name, command, row.usage, replace);
        } else {
            table.InsertCmd(row.name, command, row.usage, replace);
        }
    }
}

// A built-in set: its families in their order, bound to the workspace, without replace.
void RegisterCommandFamilies(KorvsysCmdInt& ws, std::span<const CmdIntFamily> families);

}  // namespace QZ_Korvcore_V3
