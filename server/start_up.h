#pragma once
// The start-up of korvhost: its positional arguments, the workspace with the server program's
// own command sets, the auto-start script, and the server until `stop`.

#include <cstdint>
#include <string>

#include "net/byte_order.h"
#include "workspace/request_modes.h"

namespace QZ_Korvcore_V3 {

inline constexpr const char* kUsageText =
    "usage: korvhost <port> <byteorder> <timeout> <maxhissize> <EchoOn|EchoOff> <autoStartScript|noautostartscript> "
    "<(no)debug>";

struct StartUpArgs {
    int port = 2066;
    QZ_Sockets::ByteOrder byteOrder = QZ_Sockets::NativeByteOrder;
    int timeOutSeconds = 100;
    int maxHistorySize = 0;
    EchoMode echoMode = EchoMode::EchoOff;
    std::string autoStartScript = "noautostartscript";
    bool debug = false;
};

// Reads the first `count` arguments over the defaults. A time-out or history size that is not a
// number keeps its default (KorvhostMain refuses a port word that is not one); an unregistered
// byte-order or echo word raises the StrToEnum error.
StartUpArgs ParseStartUpArgs(int count, const char* const* args);

// The whole program; its result is the exit status.
int KorvhostMain(int argc, char** argv);

}  // namespace QZ_Korvcore_V3
