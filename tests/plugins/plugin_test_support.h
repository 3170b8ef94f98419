#pragma once
// A workspace with the general, all-type and camera commands for the host-side tests of the
// plug-in interfaces, as the loader finds it (commands registered unannounced), and captures of
// the console streams.

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "commands/all_types/all_type_cmds.h"
#include "commands/cameras/camera_cmds.h"
#include "commands/general/general_cmds.h"
#include "ops/text/fonts.h"
#include "workspace/korvsys_cmd_int.h"

namespace plugin_test {

// What the stream receives while the capture lives.
class Capture {
public:
    explicit Capture(std::ostream& stream) : stream(stream), old(stream.rdbuf(text.rdbuf())) {}
    ~Capture() { stream.rdbuf(old); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;
    std::string Text() const { return text.str(); }

private:
    std::ostream& stream;
    std::ostringstream text;
    std::streambuf* old;
};

inline bool Allow() { return true; }

inline std::unique_ptr<QZ_Korvcore_V3::KorvsysCmdInt> MakeWorkspace() {
    using namespace QZ_Korvcore_V3;
    static constexpr CommandSetRegistration kSets[] = {InsertGeneralCmds, InsertAllImageCmds, InsertCameraCmds};
    const Capture quiet(std::cout);
    auto ws = std::make_unique<KorvsysCmdInt>(DefaultCallBackCmd(Allow), 1000, EchoMode::EchoOff, false, kSets,
                                              InstallFonts);
    ws->userCmdMode = false;
    return ws;
}

// The answer without its elapsed time, or the error text.
inline std::string Answer(QZ_Korvcore_V3::KorvsysCmdInt& ws, const std::string& request) {
    const Capture quiet(std::cout);
    try {
        return QZ_Korvcore_V3::StripElapsedTime(ws.ExecRequest(request));
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace plugin_test
