#pragma once
// The command object of every command set: a plain handler function bound to the workspace.
// A registration function builds one per command and passes it to KorvsysCmdInt::InsertCmd,
// which stores a clone.

#include <istream>
#include <memory>
#include <ostream>

#include "interpreter/cmd_interpreter.h"

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

using CmdIntHandler = void (*)(std::istream& args, std::ostream& reply, KorvsysCmdInt* workspace);

class CmdIntCommand : public CmdInterpreter::Command {
public:
    CmdIntCommand(KorvsysCmdInt* workspace, CmdIntHandler handler) : workspace(workspace), handler(handler) {}
    void Run(std::istream& args, std::ostream& reply) override { handler(args, reply, workspace); }
    std::unique_ptr<CmdInterpreter::Command> Clone() const override {
        return std::make_unique<CmdIntCommand>(workspace, handler);
    }

private:
    KorvsysCmdInt* workspace;
    CmdIntHandler handler;
};

}  // namespace QZ_Korvcore_V3
