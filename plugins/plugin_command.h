#pragma once
// PluginCmdIntCommand_v2: the interpreter command behind a command a version-2 plug-in inserted.

#include <memory>
#include <string>

#include "interpreter/cmd_interpreter.h"
#include "plugins/plugin_env.h"
#include "plugins/plugin_interface.h"

namespace QZ_PLUGIN_ENV {

class PluginCmdIntCommand_v2 : public CmdInterpreter::Command {
public:
    PluginCmdIntCommand_v2(std::string name, KV_PluginCommand* command) : name(std::move(name)), command(command) {}

    // The plug-in gets the rest of the request line as it stands, the blank after the command
    // word included; its answer is the reply as returned. A null answer raises
    // std::runtime_error with exactly the plug-in's getLastError text. The plug-in's time is
    // not bracketed: the answer's time does not count it.
    void Run(std::istream& args, std::ostream& reply) override;
    std::unique_ptr<CmdInterpreter::Command> Clone() const override {
        return std::make_unique<PluginCmdIntCommand_v2>(name, command);
    }

private:
    std::string name;
    KV_PluginCommand* command;  // the plug-in's
};

// Every character left in the stream.
std::string RestOfStream(std::istream& in);

}  // namespace QZ_PLUGIN_ENV
