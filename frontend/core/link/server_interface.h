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

// What "*displayimage" sends: the factor used, the type and LUT names, the server image's
// size, and the reduced pixels: packed colours for the six colour types, bytes otherwise.
struct DisplayBlock {
    std::int32_t reduceFactor = 1;
    std::string imageType;
    std::string lutName;
    std::int32_t height = 0;
    std::int32_t width = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::int32_t> colours;
};

// Rows (or columns) of an image of n rows shown at a reduce factor, by the server's rule.
std::int32_t ReducedSize(std::int32_t n, std::int32_t reduceFactor);

struct HistogramData {
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    std::int32_t mean = 0;
    std::vector<std::int32_t> bins;  // bin i counts the value lowest + i
};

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

    // --- Transfers beyond one line of text ---

    // Requests "*displayimage <name> <factor>" and reads the block and the answer. Every
    // size is checked against the others before anything is allocated.
    DisplayBlock FetchDisplayBlock(const std::string& imageName, int reduceFactor);
    // The image zoomed on the server to height x width and, for a gamma other than 1, gamma
    // corrected, as a display block at factor 1; the server's working copy is deleted after.
    DisplayBlock GetDisplayImageGamma(const std::string& imageName, int height, int width, double gamma);
    // The pixels as typed arrays; n is the pixel count the caller expects.
    void GetAsInt32(std::int32_t* buffer, int n, const std::string& imageName);
    void GetAs888(std::int32_t* buffer, int n, const std::string& imageName);
    void GetAs161616(std::int16_t* buffer, int n, const std::string& imageName);
    void GetAsFloat(float* buffer, int n, const std::string& imageName);
    void GetAsDouble(double* buffer, int n, const std::string& imageName);
    void GetAsComplexFloat(float* buffer, int n, const std::string& imageName);
    void GetAsComplexDouble(double* buffer, int n, const std::string& imageName);
    // "*histogram", or "*histogramroi" when a mask is named.
    HistogramData GetHistogram(const std::string& imageName, const std::string& maskName, const std::string& type);
    int GetHeight(const std::string& imageName);
    int GetWidth(const std::string& imageName);
    std::string GetConnected(const std::string& imageName);
    void SetConnected(const std::string& imageName, const std::string& word);
    // Silent: an image the server does not hold is no error.
    void DeleteImage(const std::string& imageName);
    // Files on the server's side.
    void ReadImage(const std::string& imageName, const std::string& fileName);
    void WriteImage(const std::string& imageName, const std::string& fileName);
    void ReadAscii(const std::string& imageName, const std::string& fileName);
    void WriteAscii(const std::string& imageName, const std::string& fileName);
    // Files on the front end's side.
    void LRead(const std::string& imageName, const std::string& fileName);
    void LWrite(const std::string& imageName, const std::string& fileName);
    void LReadAscii(const std::string& imageName, const std::string& fileName);
    void LWriteAscii(const std::string& imageName, const std::string& fileName);
    // Packed colours, row by row from the top, as an RGB888Image of the server.
    void SetRGB888Image(const std::string& imageName, const std::string& source, int height, int width,
                        const std::vector<std::int32_t>& pixels);
    // The wire encodings against the server's echo commands.
    void EchoTest();
    void EchoAllTest();
    void EchoBigTest(int n);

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
    Shell& GetShell() { return shell_; }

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
    // The display operations' guard: any other exception runs the routine too.
    template <class Work>
    void DisplayGuarded(Work&& exchange) {
        try {
            Guarded(exchange);
        } catch (const ESocketsCom&) {
            throw;
        } catch (...) {
            HandleCommError("error in communication");
        }
    }
    // The count a typed-array command sends first; the routine runs when it is not `expected`.
    void ExpectCount(std::int32_t expected);
    // "<request>", then the answer without the time shown; returns the answer.
    std::string Query(const std::string& request);

    const TInitFile& iniFile_;
    std::string programFolder_;
    std::string hostName_;
    int portNumber_;
    std::string lastExecTime_;
    std::string lastAnswer_;
    std::string serverVersion_;
};

}  // namespace Korvane
