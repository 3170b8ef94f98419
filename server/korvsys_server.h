#pragma once
// The server object of korvhost: the request loop bound to the workspace, the display limits
// its commands use, and the two command classes that join the socket layer and the workspace.

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "interpreter/cmd_interpreter.h"
#include "net/server.h"
#include "workspace/command_rows.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

class KorvsysServer : public QZ_Sockets::Server {
public:
    // Writes the banner and registers the server's command sets in the workspace.
    KorvsysServer(KorvsysCmdInt* workspace, std::uint16_t port, int byteOrder, int timeOutSeconds);
    ~KorvsysServer() = default;

    void InsertCmd(const std::string& name, const CmdInterpreter::Command& command, const std::string& usage,
                   bool replace) {
        workspace->InsertCmd(name, command, usage, replace);
    }
    KorvsysCmdInt* GetWorkspace() { return workspace; }

    // Serves until `stop` (true) or until the listening socket fails (false, reported).
    bool RunServer();

    std::int32_t maxDisplayBytes = 1073741824;
    std::int32_t maxDisplayHeight = 10000;
    std::int32_t maxDisplayWidth = 10000;

private:
    KorvsysCmdInt* workspace;
};

// The request handler: the answer of the workspace, sent as one string. A failed request is
// answered with its error text and a line end (a failed transfer with nothing) and the
// exception goes on, so the loop closes the connection.
void KorvsysSvr(KorvsysServer* server, const std::string& request);

class SocketSvrCmd : public QZ_Sockets::Server::Command {
public:
    using Handler = void (*)(KorvsysServer* server, const std::string& request);
    SocketSvrCmd(KorvsysServer* context, Handler handler) : context(context), handler(handler) {}
    void Run(const std::string& request) override { handler(context, request); }
    std::unique_ptr<QZ_Sockets::Server::Command> Clone() const override {
        return std::make_unique<SocketSvrCmd>(context, handler);
    }

private:
    KorvsysServer* context;
    Handler handler;
};

// A command of the server's own sets: its handler reaches the connection through the server.
using SvrHandler = CommandHandler<KorvsysServer>;
using SvrCommand = BoundCommand<KorvsysServer>;
using SvrCmdRow = CommandRow<KorvsysServer>;

// The command sets of the server object, in their order of registration.
void InsertServerTestCmds(KorvsysServer& server);
void InsertServerCmds(KorvsysServer& server);


}  // namespace QZ_Korvcore_V3
