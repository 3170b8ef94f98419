#pragma once
// The front end's transfers over its one connection to korvhost: raw bytes in exact counts,
// 16- and 32-bit words and arrays in network or native byte order, doubles, length-prefixed
// strings and zero-terminated texts. Every call waits first, at most the time-out, until the
// socket is ready; every failure raises ESocketsCom and leaves the stream at an unknown
// position (the server link reconnects).

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Korvane {

class ESocketsCom : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text of a WinSock error code; "Not a WinSock error" for any code outside the table.
const char* WinSockErrorText(int code);

// The WinSock code of an errno value (0 when it has none).
int WinSockCodeOf(int errnoValue);

class TSocketsCom {
public:
    // Longest string a peer may announce.
    static constexpr std::int32_t kMaxStringLength = 30'000'000;

    TSocketsCom(bool nativeByteOrder, int timeOutSeconds);
    ~TSocketsCom();
    TSocketsCom(const TSocketsCom&) = delete;
    TSocketsCom& operator=(const TSocketsCom&) = delete;

    bool NativeByteOrder() const { return native_; }
    int TimeOut() const { return timeOut_; }
    std::uint16_t Port() const { return port_; }

    void TimeOutReceive();
    void TimeOutSend();

    void ReceiveBytes(int n, void* buffer);
    void SendBytes(int n, const void* buffer);
    unsigned char ReceiveByte();
    void SendByte(unsigned char value);
    // highest + 1 bytes; received in calls of at most 100,000 bytes.
    void ReceiveByteArray(unsigned char* array, int highest);
    void SendByteArray(const unsigned char* array, int highest);

    std::int16_t ReceiveWord16();
    void SendWord16(std::int16_t value);
    void ReceiveWords16(int n, std::int16_t* buffer);
    void SendWords16(int n, const std::int16_t* buffer);
    std::int32_t ReceiveWord32();
    void SendWord32(std::int32_t value);
    void ReceiveWords32(int n, std::int32_t* buffer);
    void SendWords32(int n, const std::int32_t* buffer);
    void ReceiveDoubles(int n, double* buffer);

    // Bytes up to and including a zero byte, at most `maximum`; returns how many arrived.
    int ReceiveText(int maximum, char* buffer);
    // The text and its zero byte, no length.
    void SendText(const char* text);
    // An int32 length n (0 .. kMaxStringLength), then n bytes: the text up to the first zero.
    std::string ReceiveString();
    // The length (text length + 1), the text and one zero byte.
    void SendString(const std::string& text);

    // Raises ESocketsCom "Error in SocketsCom: <what> <WinSock text of code>".
    [[noreturn]] static void RaiseError(const std::string& what, int code);

protected:
    int socket_ = -1;
    std::uint16_t port_ = 0;

private:
    void Wait(short events, const char* timeOutText, const char* errorText);
    template <class Word>
    void ReceiveArray(int n, Word* buffer);
    template <class Word>
    void SendArray(int n, const Word* buffer);

    bool native_;
    int timeOut_;
};

}  // namespace Korvane
