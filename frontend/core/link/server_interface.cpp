/*
 * Carries the connection's life cycle, the request and answer steps and the recovery after a
 * failure. ExecCmd shows the normal path: Exchange checks the connection and opens the guard,
 * SendRequest logs and sends, ReceiveAnswer strips the time and raises error answers. Failures
 * caught by a guard end in HandleCommError, which reconnects and raises again, so callers see an
 * EServerInterface over a fresh link or none. Last answer, execution time and server version are
 * kept for later queries.
 */
#include "frontend/core/link/server_interface.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/password_mask.h"
#include "frontend/core/util/words.h"

// Passed on to a spawned server so that it inherits this process's environment.
extern char** environ;

namespace Korvane {
namespace {

// Pause before the reconnect after a transport failure.
constexpr int kReconnectPauseMs = 1000;

// The command line's words, each double-quoted word without its quotes.
std::vector<std::string> CommandWords(std::string commandLine) {
    std::vector<std::string> words;
    while (!commandLine.empty()) {
        std::string word = RemoveFirstWord(commandLine);
        // The size test keeps a lone quote character as it is. An empty pair of quotes becomes an
        // empty word and is dropped below.
        if (word.size() >= 2 && word.front() == '"' && word.back() == '"') word = word.substr(1, word.size() - 2);
        if (!word.empty()) words.push_back(word);
    }
    return words;
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The shell and the ini file are kept by reference and must outlive this object; the destructor
// still reports through the shell.
TServerInterface::TServerInterface(Shell& shell, const TInitFile& iniFile, std::string programFolder,
                                   const std::string& hostName, int timeOutSeconds, bool nativeByteOrder,
                                   int portNumber)
    : TSocketsClient(shell, nativeByteOrder, timeOutSeconds),
      shell_(shell),
      iniFile_(iniFile),
      programFolder_(std::move(programFolder)),
      hostName_(hostName),
      portNumber_(portNumber) {}

TServerInterface::~TServerInterface() {
    // A destructor cannot raise: a failed close is shown instead.
    shell_.ShowStatus("disconnecting from server");
    Disconnect();
    shell_.ShowStatus("disconnected from server");
}

void TServerInterface::RaiseNotConnected() {
    shell_.ShowError("not connected to server");
    throw EServerInterface("not connected to server");
}

void TServerInterface::HandleCommError(const std::string& message, bool errorAnswer) {
    shell_.ShowError(message);
    // Stopped before the reconnect, so that the mode does not go on sending requests over a link
    // being rebuilt.
    shell_.StopContinuousMode();
    if (errorAnswer) {
        ReconnectQuietly();
    } else {
        shell_.Sleep(kReconnectPauseMs);
        Reconnect();
    }
    // Raised whether or not the reconnect worked, because the failed request is not repeated. The
    // flag travels along, so an outer guard picks the same kind of reconnect.
    throw EServerInterface(message, errorAnswer);
}

void TServerInterface::Reconnect() {
    BusyBracket busy(shell_, true);
    shell_.ShowStatus("try reconnect");
    bool ok = false;
    try {
        // The base class's version is called on purpose: the one of this class would show its own
        // status texts and turn a failure into a return value.
        TSocketsClient::Disconnect();
        ok = TryToConnect(hostName_, static_cast<std::uint16_t>(portNumber_));
    } catch (const ESocketsCom&) {
        ok = false;
    }
    shell_.ShowStatus(ok ? "reconnected to server" : "reconnect failed");
}

void TServerInterface::ReconnectQuietly() {
    try {
        TSocketsClient::Disconnect();
        TryToConnect(hostName_, static_cast<std::uint16_t>(portNumber_));
    } catch (const ESocketsCom&) {
        // Not connected now: the next request says so.
    }
}

void TServerInterface::SendRequest(const std::string& request) {
    RequireConnection();
    shell_.ShowError("");
    // The log gets the masked text, while the request itself is sent unchanged below.
    shell_.LogServerLine(">> " + MaskPassword(request));
    Guarded([&] { SendString(request); });
}

void TServerInterface::ReceiveAnswer(bool showTime, std::string& answer) {
    RequireConnection();
    Guarded([&] { answer = ReceiveString(); });
    shell_.LogServerLine("<< " + answer);
    std::string timeText;
    // The time field is cut before the error test, so it ends up neither in an error text nor in
    // the stored answer.
    ExtractExecTime(answer, timeText);
    if (!timeText.empty()) lastExecTime_ = GetFirstWord(timeText);
    if (showTime) shell_.ShowExecTime(timeText);
    std::string errorText;
    ExtractError(answer, errorText);
    // Raised outside the guard above, so the recovery is left to the guard of the caller, such as
    // the one in Exchange. The last answer then keeps its earlier value.
    if (!errorText.empty()) throw EServerInterface(errorText, true);
    lastAnswer_ = answer;
}

void TServerInterface::ExecCmd(const std::string& command, bool showTime, std::string& answer) {
    answer.clear();
    Exchange(true, [&] {
        SendRequest(command);
        ReceiveAnswer(showTime, answer);
        shell_.ShowStatus(answer);
    });
}

// For "ok {12 us}" the time text becomes "12 us" and the answer "ok ", its trailing blank
// included. When the first closing brace does not follow "us", or stands before the opening one,
// the answer is left whole.
void TServerInterface::ExtractExecTime(std::string& answer, std::string& timeText) {
    timeText.clear();
    const auto p1 = answer.find('{');
    if (p1 == std::string::npos) return;
    const auto p2 = answer.find('}');
    // Positions counted from 0: the closing brace needs three characters before it.
    if (p2 == std::string::npos || p2 < 3) return;
    if (answer[p2 - 2] != 'u' || answer[p2 - 1] != 's') return;
    if (p2 <= p1) return;
    timeText = answer.substr(p1 + 1, p2 - p1 - 1);
    answer.erase(p1);
}

// For "[Err] bad name" the error text is " bad name", with its leading blank, and the answer
// shrinks to "[Err]". Without a closing bracket the whole first line counts as error text.
void TServerInterface::ExtractError(std::string& answer, std::string& errorText) {
    errorText.clear();
    if (answer.size() <= 1 || answer[0] != '[') return;
    const auto bracket = answer.find(']');
    const std::size_t from = bracket == std::string::npos ? 0 : bracket + 1;
    const auto feed = answer.find('\n', from);
    const std::size_t end = feed == std::string::npos ? answer.size() : feed;
    errorText = answer.substr(from, end - from);
    answer.erase(from, end - from);
}

bool TServerInterface::TryConnect() {
    BusyBracket busy(shell_, true);
    shell_.ShowStatus("try to connect to server " + hostName_);
    bool connected = false;
    try {
        connected = TryToConnect(hostName_, static_cast<std::uint16_t>(portNumber_));
    } catch (const ESocketsCom& e) {
        // Converted so that callers have one exception type to handle; a refused connection is
        // reported by the return value instead.
        throw EServerInterface(e.what());
    }
    if (!connected) {
        shell_.ShowStatus("connection to server failed " + hostName_);
        return false;
    }
    shell_.ShowStatus("connected to server " + hostName_);
    // Outside the try block above, so a failure of the version exchange reaches the caller as it
    // was raised.
    CheckVersion();
    return true;
}

bool TServerInterface::Connect() {
    BusyBracket busy(shell_, true);
    shell_.ShowStatus("connecting to server " + hostName_ + " ....");
    try {
        TSocketsClient::Connect(hostName_, static_cast<std::uint16_t>(portNumber_));
        shell_.ShowStatus("connected to server " + hostName_);
        CheckVersion();
        // The version check lies inside this try block, and EServerInterface derives from
        // ESocketsCom, so its failures are shown here and give false too.
        return true;
    } catch (const ESocketsCom& e) {
        shell_.ShowError(e.what());
        return false;
    }
}

bool TServerInterface::Disconnect() {
    if (!IsConnected()) return false;
    BusyBracket busy(shell_, true);
    shell_.ShowStatus("disconnecting from server " + hostName_);
    try {
        TSocketsClient::Disconnect();
    } catch (const ESocketsCom& e) {
        shell_.ShowStatus(e.what());
        return false;
    }
    shell_.ShowStatus("disconnected from server " + hostName_);
    return true;
}

// Compares the server's first answer word with this front end's version and with the one in the
// ini file. A mismatch brings a warning, and the connection stays in use.
void TServerInterface::CheckVersion() {
    std::string answer;
    SendRequest("version");
    ReceiveAnswer(false, answer);
    serverVersion_ = answer;
    const std::string word = GetFirstWord(answer);
    if (word != kVersion) shell_.MessageBox("WARNING: Version of server does NOT match with version of GUI", "Korvane");
    shell_.ShowServerInfo("Server " + hostName_ + " " + answer);
    if (word != iniFile_.ReadString("version", "version")) {
        shell_.MessageBox("WARNING: Version of server and client does NOT match with version of korvane.ini", "Korvane");
    }
}

bool TServerInterface::Spawn(const std::string& program, const std::vector<std::string>& arguments) const {
    // The array borrows the strings' memory, which the caller keeps alive during the call. The
    // first entry is the path being tried, not the first word of the command line, hence the loop
    // from 1.
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (std::size_t i = 1; i < arguments.size(); ++i) argv.push_back(const_cast<char*>(arguments[i].c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    // A name with a folder is started as it stands; a bare name is searched for on PATH.
    const int result = program.find('/') == std::string::npos
                           ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                           : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    // The spawn functions return an error number directly, with 0 for success.
    if (result != 0) return false;
    // The server outlives the request; its exit is collected so it leaves no zombie.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

bool TServerInterface::StartLocalServer(const std::string& commandLine) {
    BusyBracket busy(shell_, true);
    shell_.ShowStatus("starting local server");
    const std::vector<std::string> words = CommandWords(commandLine);
    if (words.empty()) return false;
    // The command line as it stands; then its program's bare name in this program's folder;
    // then on PATH. Never the current folder.
    const std::string bare = FileNameOf(words[0]);
    // The first start that succeeds ends the chain. For "/opt/k/korvhost 5000" the order is that
    // path, then "korvhost" in the program folder, then "korvhost" on PATH, each with the argument
    // "5000".
    const bool started = (words[0].find('/') != std::string::npos && Spawn(words[0], words)) ||
                         (!programFolder_.empty() && Spawn(programFolder_ + bare, words)) || Spawn(bare, words);
    if (!started) return false;
    shell_.BringMainWindowForward();
    shell_.ShowStatus("server local started");
    return true;
}

bool TServerInterface::StopServer() {
    // With no connection there is nothing to send, and this counts as success.
    if (!IsConnected()) return true;
    BusyBracket busy(shell_, true);
    shell_.ShowStatus("stoping server " + hostName_);
    try {
        SendRequest("stop");
        const bool result = Disconnect();
        shell_.ShowStatus("server  " + hostName_ + " stopped");
        return result;
    } catch (const ESocketsCom& e) {
        shell_.ShowError(e.what());
        return false;
    }
}

}  // namespace Korvane
