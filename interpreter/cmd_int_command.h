#pragma once
// The command object of every command set: a plain handler function bound to its context (the
// workspace, or the server for the server's own sets). A registration builds one per command and
// passes it to the insert operation, which stores a clone.

#include <istream>
#include <memory>
#include <ostream>

#include "interpreter/cmd_interpreter.h"

namespace QZ_Korvcore_V3 {

class KorvsysCmdInt;

template <class Context>
using CommandHandler = void (*)(std::istream& args, std::ostream& reply, Context* context);

template <class Context>
class BoundCommand : public CmdInterpreter::Command {
public:
    BoundCommand(Context* context, CommandHandler<Context> handler) : context(context), handler(handler) {}
    void Run(std::istream& args, std::ostream& reply) override { handler(args, reply, context); }
    std::unique_ptr<CmdInterpreter::Command> Clone() const override {
        return std::make_unique<BoundCommand>(context, handler);
    }

private:
    Context* context;
    CommandHandler<Context> handler;
};

using CmdIntHandler = CommandHandler<KorvsysCmdInt>;
using CmdIntCommand = BoundCommand<KorvsysCmdInt>;

}  // namespace QZ_Korvcore_V3
