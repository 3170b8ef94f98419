// Echo commands with which a client checks the transport end to end. They live in an
// interpreter of their own; the workspace knows only `test`, which hands its line over.

#include <cstdint>
#include <string>
#include <vector>

#include "base/error.h"
#include "server/korvsys_server.h"

namespace QZ_Korvcore_V3 {

namespace {

// Built on the first call and kept until the program exits. Registration and Test must reach the
// same object, or `test` would find no commands.
CmdInterpreter& TestInterpreter() {
    static CmdInterpreter testInterpreter;
    return testInterpreter;
}

// A peer's count is checked before anything is allocated for it.
std::int64_t CheckedCount(std::uint32_t word, const char* operation, std::int64_t elementSize,
                          std::int64_t limit) {
    // The word is read as signed, so 0xFFFFFFFF becomes -1 and is refused here instead of asking
    // for 4294967295 elements.
    const std::int64_t n = static_cast<std::int32_t>(word);
    if (n < 0) throw Error(operation, "count < 0: " + std::to_string(n));
    // The limit is in bytes and the product is 64-bit: 2147483647 elements of 4 bytes give
    // 8589934588, which would not fit 32 bits.
    if (n * elementSize > limit) throw Error(operation, "count too large: " + std::to_string(n));
    return n;
}

// Largest echo buffer: the transport's longest string.
constexpr std::int64_t kMaxEchoBytes = QZ_Sockets::kMaxStringLength;

// The inner interpreter goes on reading the same stream and writes to the same reply, so `test
// echo abc` answers "abc" and a line end.
void Test(std::istream& args, std::ostream& reply, KorvsysServer*) { TestInterpreter().Execute(args, reply); }

// Takes one word only: `echo a b` answers "a", and without a word the reply is just the line end.
void Echo(std::istream& args, std::ostream& reply, KorvsysServer*) {
    std::string word;
    args >> word;
    reply << word << "\n";
}

// The value travels on the connection itself and the reply stays empty, so the client gets the
// echo before the request's answer string.
void EchoByte(std::istream&, std::ostream&, KorvsysServer* s) { s->SendByte(s->ReceiveByte()); }
void EchoWord16(std::istream&, std::ostream&, KorvsysServer* s) { s->SendWord16(s->ReceiveWord16()); }
void EchoWord32(std::istream&, std::ostream&, KorvsysServer* s) { s->SendWord32(s->ReceiveWord32()); }

// The count is not sent back, so the client must read as many bytes as it announced. A count of 0
// passes the check.
void EchoBytes(std::istream&, std::ostream&, KorvsysServer* s) {
    const std::int64_t n = CheckedCount(s->ReceiveWord32(), "EchoBytes", 1, kMaxEchoBytes);
    std::vector<unsigned char> buffer(static_cast<std::size_t>(n));
    s->ReceiveBytes(n, buffer.data());
    s->SendBytes(n, buffer.data());
}

// The count is in elements, not bytes: 3 announces 6 bytes of data.
void EchoWords16(std::istream&, std::ostream&, KorvsysServer* s) {
    const std::int64_t n = CheckedCount(s->ReceiveWord32(), "EchoWords16", 2, kMaxEchoBytes);
    std::vector<std::uint16_t> buffer(static_cast<std::size_t>(n));
    s->ReceiveWords16(n, buffer.data());
    s->SendWords16(n, buffer.data());
}

void EchoWords32(std::istream&, std::ostream&, KorvsysServer* s) {
    const std::int64_t n = CheckedCount(s->ReceiveWord32(), "EchoWords32", 4, kMaxEchoBytes);
    std::vector<std::uint32_t> buffer(static_cast<std::size_t>(n));
    s->ReceiveWords32(n, buffer.data());
    s->SendWords32(n, buffer.data());
}

// SendText is given no length, so the end of the text has to be found in the buffer.
void EchoText(std::istream&, std::ostream&, KorvsysServer* s) {
    char buffer[4096];
    s->ReceiveText(sizeof buffer, buffer);
    s->SendText(buffer);
}

void EchoString(std::istream&, std::ostream&, KorvsysServer* s) { s->SendString(s->ReceiveString()); }

void DivByZero(std::istream&, std::ostream&, KorvsysServer*) {}

}  // namespace

// Two tables go to two registries: `test` to the workspace through the server, the echo commands
// to the inner interpreter. Both get the same server as context.
void InsertServerTestCmds(KorvsysServer& server) {
    static constexpr SvrCmdRow kTestCmd[] = {{"test", Test, "<cmds>"}};
    static constexpr SvrCmdRow kCommands[] = {
        {"echo", Echo, "<string>"},
        {"*echobyte", EchoByte, ""},
        {"*echobytes", EchoBytes, ""},
        {"*echoword16", EchoWord16, ""},
        {"*echowords16", EchoWords16, ""},
        {"*echoword32", EchoWord32, ""},
        {"*echowords32", EchoWords32, ""},
        {"*echotext", EchoText, ""},
        {"*echostring", EchoString, ""},
        {"divbyzero", DivByZero, ""},
    };
    RegisterCommandRows(server, &server, kTestCmd, true);
    RegisterCommandRows(TestInterpreter(), &server, kCommands, true);
}

}  // namespace QZ_Korvcore_V3
