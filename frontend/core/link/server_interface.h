#pragma once
// The front end's request/answer link to korvhost. Every exchange runs in a busy bracket, and
// any failure inside it runs one recovery routine: the error is shown, the continuous
// snapshot mode stopped, the link reconnected, and EServerInterface raised with the message.
// A transport failure waits a second before the reconnect and reports it in the status
// panel; an error answer, after which the server always closes its end, reconnects at once
// and quietly. Guards nest: each guard the failure crosses runs the routine once.

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/core/link/sockets_client.h"

namespace Korvane {

class TInitFile;

class EServerInterface : public ESocketsCom {
public:
    explicit EServerInterface(const std::string& message, bool errorAnswer = false)
        : ESocketsCom(message), errorAnswer_(errorAnswer) {}
    // Raised for an error answer of the server, not a failure of the transport.
    bool ErrorAnswer() const { return errorAnswer_; }

private:
    bool errorAnswer_;
};

class TServerInterface : public TSocketsClient {
public:
    // The version word of this front end.
    static constexpr const char* kVersion = "V3.47";

    // `programFolder` (ending in "/"): where the bare name of a local server is looked for
    // first. Does not connect.
    TServerInterface(Shell& shell, const TInitFile& iniFile, std::string programFolder, const std::string& hostName,
                     int timeOutSeconds, bool nativeByteOrder, int portNumber);
    ~TServerInterface();

    // One attempt with status texts and the version check (start-up). An unresolvable host
    // raises EServerInterface.
    bool TryConnect();
    // One attempt; failures are shown, not raised (menus, server options).
    bool Connect();
    bool Disconnect();
    void CheckVersion();
    // Starts the command line as a process of its own, without a shell.
    bool StartLocalServer(const std::string& commandLine);
    // Sends "stop" and disconnects without reading the answer.
    bool StopServer();

    void SendRequest(const std::string& request);
    // Receives one answer, logs it, cuts its time field and raises an error answer.
    void ReceiveAnswer(bool showTime, std::string& answer);
    // Sends a command line and receives its answer.
    void ExecCmd(const std::string& command, bool showTime, std::string& answer);

    [[noreturn]] void RaiseNotConnected();
    // The recovery routine; never returns normally.
    [[noreturn]] void HandleCommError(const std::string& message, bool errorAnswer = false);

    // Cuts the time field "{<time> us}" and what follows it from the answer.
    static void ExtractExecTime(std::string& answer, std::string& timeText);
    // Cuts an error answer's text (behind its bracketed name, up to its line end).
    static void ExtractError(std::string& answer, std::string& errorText);

    const std::string& GetHostName() const { return hostName_; }
    int GetPortNumber() const { return portNumber_; }
    bool GetNativeByteOrder() const { return NativeByteOrder(); }
    int GetTimeOut() const { return TimeOut(); }
    const std::string& GetLastAnswer() const { return lastAnswer_; }
    const std::string& GetLastExecTime() const { return lastExecTime_; }
    const std::string& GetServerVersion() const { return serverVersion_; }

    // Runs `exchange` with the guard of every operation that talks to the server.
    template <class Work>
    void Guarded(Work&& exchange) {
        try {
            exchange();
        } catch (const EServerInterface& e) {
            HandleCommError(e.what(), e.ErrorAnswer());
        } catch (const ESocketsCom& e) {
            HandleCommError(e.what());
        }
    }
    // Not connected: RaiseNotConnected. Then the busy bracket around the guarded exchange.
    template <class Work>
    void Exchange(bool clearPanels, Work&& exchange) {
        RequireConnection();
        BusyBracket busy(shell_, clearPanels);
        Guarded(exchange);
    }

protected:
    Shell& shell_;

private:
    void Reconnect();
    void ReconnectQuietly();
    void RequireConnection() {
        if (!IsConnected()) RaiseNotConnected();
    }
    bool Spawn(const std::string& program, const std::vector<std::string>& arguments) const;

    const TInitFile& iniFile_;
    std::string programFolder_;
    std::string hostName_;
    int portNumber_;
    std::string lastExecTime_;
    std::string lastAnswer_;
    std::string serverVersion_;
};

}  // namespace Korvane
