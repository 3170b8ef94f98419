/*
 * Turns the command line into settings and runs the program from the workspace to the exit status.
 * KorvhostMain turns away unusable argument lists and converts exceptions into a message and
 * status 1. RunKorvhost builds the workspace, adds the command sets, runs the auto-start script
 * and then serves. Teardown goes the other way: the server before the workspace it points to, and
 * the workspace before ExitLibrary.
 */
#include "server/start_up.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>

#include "base/console_pause.h"
#include "base/error.h"
#include "commands/cameras/file_cam_cmds.h"
#include "commands/cameras/mf_cam_cmds.h"
#include "commands/command_sets.h"
#include "commands/trigger/trigger_cmds.h"
#include "core/library_init.h"
#include "ops/text/fonts.h"
#include "platform/message_box.h"
#include "server/korvsys_server.h"
#include "server/user_cmds.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {

// Must stay equal to the default of StartUpArgs::autoStartScript, or a start without that argument
// would try to call a script of this name.
constexpr const char* kNoAutoStart = "noautostartscript";
constexpr const char* kStopAfterAutoStart = "stopafterautostart.qzs";

// Without a leading number, sscanf stores nothing and the caller's default stays; "20s" reads as
// 20.
void ReadInt(const char* text, int& value) { std::sscanf(text, "%d", &value); }

// A port word is decimal digits; anything else (`--help`, a host name) is a mistake to report,
// not a reason to serve on the default port.
bool IsPortWord(const std::string& text) {
    // A sign is no digit, so "-1" is refused here; a number that is too large passes and is left
    // to the range check in RunKorvhost.
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string FirstWordOf(const char* text) {
    std::istringstream in(text);
    std::string word;
    in >> word;
    return word;
}

bool AllowRequests() { return true; }

// Runs the auto-start script; true when korvhost is to end after it.
bool AutoStart(KorvsysCmdInt& workspace, const std::string& script) {
    if (script == kNoAutoStart) return false;
    try {
        workspace.ExecRequest("call " + script);
        std::cout << script << " executed" << std::endl;
        // The whole argument is compared, so the same script given with a directory in front runs
        // but does not end the program.
        return script == kStopAfterAutoStart;
    } catch (...) {
        std::cout << "no " << script << " found" << std::endl;
        // An exception from the script does not stop the start-up: false lets RunKorvhost go on to
        // serve.
        return false;
    }
}

int RunKorvhost(const StartUpArgs& args) {
    // Checked before the cast to 16 bits below, which would turn 65536 into port 0.
    if (args.port < 0 || args.port > 65535) throw Error("korvhost", "port out of range: " + std::to_string(args.port));
    const DefaultCallBackCmd callBack(AllowRequests);
    auto workspace = std::make_unique<KorvsysCmdInt>(callBack, args.maxHistorySize, args.echoMode, args.debug,
                                                     BuiltInCommandSets(), InstallFonts);
    // These sets go in before the script runs, so it can use them. The server's own commands do
    // not exist yet, as the KorvsysServer constructor adds them later.
    InsertTriggerCmds(*workspace);
    InsertMFCamCmds(*workspace);
    InsertFileCamCmds(*workspace);
    InsertUserCmds(*workspace);
    if (AutoStart(*workspace, args.autoStartScript)) {
        workspace.reset();
        ExitLibrary();
        return 0;
    }
    bool served = false;
    {
        // The inner block ends the server's life before the workspace is freed, since the server
        // holds a plain pointer to it.
        KorvsysServer server(workspace.get(), static_cast<std::uint16_t>(args.port), args.byteOrder,
                             args.timeOutSeconds);
        served = server.RunServer();
    }
    workspace.reset();
    ExitLibrary();
    // Not being able to serve is a failure of the program.
    return served ? 0 : 1;
}

int Abort(const std::string& message) {
    std::cout << message << std::flush;
    QZ_OS_Specific::ShowMessageBox(message);
    QZ_Util::WaitForEnter();
    return 1;
}

}  // namespace

// Arguments are positional, so a later one can only be given with all those before it: a count of
// 3 sets port, byte order and time-out and leaves the rest.
StartUpArgs ParseStartUpArgs(int count, const char* const* args) {
    StartUpArgs result;
    if (count >= 1) ReadInt(args[0], result.port);
    if (count >= 2) {
        result.byteOrder = static_cast<QZ_Sockets::ByteOrder>(QZ_Util::StrToEnum<QZ_Sockets::ByteOrder>(args[1]));
    }
    if (count >= 3) ReadInt(args[2], result.timeOutSeconds);
    if (count >= 4) ReadInt(args[3], result.maxHistorySize);
    if (count >= 5) result.echoMode = static_cast<EchoMode>(QZ_Util::StrToEnum<EchoMode>(FirstWordOf(args[4])));
    if (count >= 6) result.autoStartScript = args[5];
    // A prefix test: "debug" turns it on, while "nodebug" and other words leave it off.
    if (count >= 7) result.debug = FirstWordOf(args[6]).starts_with("debug");
    return result;
}

int KorvhostMain(int argc, char** argv) {
    const int count = argc - 1;
    if (count == 1 && std::string(argv[1]).find('?') != std::string::npos) {
        std::cout << kUsageText << std::flush;
        return 1;
    }
    if (count > 7) {
        std::cout << kUsageText << std::flush;
        QZ_Util::WaitForEnter();
        return 1;
    }
    // No arguments at all is allowed and starts the server on the defaults, port 2066 among them.
    if (count >= 1 && !IsPortWord(argv[1])) {
        std::cout << kUsageText << std::endl;
        return 1;
    }
    try {
        // Skipping the program name makes args[0] the port. Parsing happens inside the try block,
        // so an unknown byte-order word also ends in Abort.
        return RunKorvhost(ParseStartUpArgs(count, argv + 1));
    } catch (const std::exception& e) {
        return Abort(std::string(e.what()) + "\nserver aborted\n");
    } catch (...) {
        return Abort("unknown exception caught, server aborted\n");
    }
}

}  // namespace QZ_Korvcore_V3
