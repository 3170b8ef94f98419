#pragma once
// The legacy plug-in interface: the callbacks handed to legacy plug-ins, the runner of their
// command functions and the interpreter command that holds one.
//
// The callbacks raise QZ_Korvcore_V3::Error under their own name: an Error of what they call
// keeps its text after that name, any other exception becomes "An error occured\n".

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "interpreter/cmd_interpreter.h"
#include "plugins/plugin_env.h"
#include "plugins/plugin_interface.h"

namespace QZ_PLUGIN_ENV {

// A new image of the code's class stored under the name (display LUT Stretch, history
// "PlugInCreateImage", an image of that name replaced); its pixel buffer.
void* PlugInCreateImage(const char* name, std::int32_t typeCode, std::int32_t height, std::int32_t width,
                        void* workspace);
// The pixel buffer of the named image, without a copy; its height, width and type code.
void* PlugInGetImage(const char* name, std::int32_t* typeCode, std::int32_t* height, std::int32_t* width,
                     void* workspace);
// size + 1 bytes from malloc holding the empty text.
char* PlugInCreateString(std::int32_t size);
// The answer of the request line, without its time, copied with its terminating zero.
void QZ_ExecuteCmd(const char* commandLine, char* result, std::int32_t maxSizeResult, void* workspace);
// Registers the function as a command of the given workspace, bound to the recorded one.
void PlugInInsertCmd(PlugInCmdFunction entry, const char* name, const char* usage, void* workspace, bool replace);

// The workspace that commands of legacy auto plug-ins are bound to; the loader records it
// before such a plug-in starts.
void SetRecordedWorkspace(KorvsysCmdInt* workspace);
KorvsysCmdInt* RecordedWorkspace();

using PlugInCmdRunner = void (*)(const std::string& name, PlugInCmdFunction entry, std::istream& args,
                                 std::ostream& reply, KorvsysCmdInt* workspace);

// Runs a legacy command: the arguments as words split at white space (quotes mean nothing),
// the call inside the workspace's timer bracket. A non-zero result raises "[<name>] " and the
// plug-in's result text, or "An error occured in plugin dll" without one; otherwise the result
// text, if any, is the answer. The host frees the result text.
void PlugInCmd(const std::string& name, PlugInCmdFunction entry, std::istream& args, std::ostream& reply,
               KorvsysCmdInt* workspace);

class PlugInCmdIntCommand : public CmdInterpreter::Command {
public:
    PlugInCmdIntCommand(std::string name, PlugInCmdFunction entry, KorvsysCmdInt* workspace,
                        PlugInCmdRunner runner = PlugInCmd)
        : name(std::move(name)), entry(entry), workspace(workspace), runner(runner) {}

    void Run(std::istream& args, std::ostream& reply) override { runner(name, entry, args, reply, workspace); }
    std::unique_ptr<CmdInterpreter::Command> Clone() const override {
        return std::make_unique<PlugInCmdIntCommand>(name, entry, workspace, runner);
    }

private:
    std::string name;
    PlugInCmdFunction entry;
    KorvsysCmdInt* workspace;
    PlugInCmdRunner runner;
};

}  // namespace QZ_PLUGIN_ENV
