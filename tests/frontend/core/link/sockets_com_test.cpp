/*
 * Checks the client's socket layer byte by byte against a listener in the same process. A test
 * either lets the client send and compares the raw bytes the listener reads, or writes raw bytes
 * from the listener and compares what the client decodes. The native flag given to the client
 * chooses the byte order of its numbers, and the expected native bytes here have the least
 * significant one first. Connected sets up both ends, and MessageOf turns a thrown ESocketsCom
 * into text so that faults can be compared like values.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <thread>

#include "frontend/core/link/sockets_client.h"
#include "tests/frontend/core/link/link_test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Korvane::ESocketsCom;
using Korvane::TSocketsClient;
using fe_link_test::Listener;
using fe_link_test::RecordingShell;

// A client connected to a listener whose end the test scripts.
struct Connected {
    // Connecting before accepting works in a single thread, because the system completes the
    // connection for a listening socket and queues it until Accept.
    explicit Connected(bool native, int timeOut = 30) : client(shell, native, timeOut) {
        client.Connect("127.0.0.1", listener.Port());
        listener.Accept();
    }
    // The order of these members matters: client is built with shell, so shell must come first,
    // and the client is destroyed before the two others.
    RecordingShell shell;
    Listener listener;
    TSocketsClient client;
};

// A call that returns normally yields "no error", which then shows up in the failed comparison.
// Exceptions of other types pass through and fail the test.
std::string MessageOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const ESocketsCom& e) {
        return e.what();
    }
    return "no error";
}

// Takes the first array by value, so the caller's array stays unchanged and can be used several
// times in one expression.
Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(FeSocketsSend, EncodesWordsAndStringsInTheChosenOrder) {
    struct Case {
        const char* what;
        bool native;
        std::function<void(TSocketsClient&)> send;
        Bytes wire;
    };
    const std::int16_t words16[] = {1, -2};
    const std::int32_t words32[] = {0x01020304, -1};
    // A string travels as a 32-bit length that counts the closing zero, then the characters and
    // the zero: "ab" has length 3. Text has the zero but no length. The last argument of
    // SendByteArray is the last index, so 2 sends three bytes. In "no words" the 9 must be the
    // first byte to arrive, which shows that a count of zero sends nothing.
    const Case cases[] = {
        {"empty string, network", false, [](auto& c) { c.SendString(""); }, {0, 0, 0, 1, 0}},
        {"empty string, native", true, [](auto& c) { c.SendString(""); }, {1, 0, 0, 0, 0}},
        {"string, network", false, [](auto& c) { c.SendString("ab"); }, {0, 0, 0, 3, 'a', 'b', 0}},
        {"word32 5, network", false, [](auto& c) { c.SendWord32(5); }, {0, 0, 0, 5}},
        {"word32 5, native", true, [](auto& c) { c.SendWord32(5); }, {5, 0, 0, 0}},
        {"word16, network", false, [](auto& c) { c.SendWord16(0x0102); }, {1, 2}},
        {"words16, network", false, [&](auto& c) { c.SendWords16(2, words16); }, {0, 1, 0xFF, 0xFE}},
        {"words32, network", false, [&](auto& c) { c.SendWords32(2, words32); }, {1, 2, 3, 4, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"words32, native", true, [&](auto& c) { c.SendWords32(1, words32); }, {4, 3, 2, 1}},
        {"no words", false, [&](auto& c) { c.SendWords32(0, words32); c.SendByte(9); }, {9}},
        {"text", false, [](auto& c) { c.SendText("hi"); }, {'h', 'i', 0}},
        {"byte array", false, [](auto& c) { const unsigned char a[] = {7, 8, 9}; c.SendByteArray(a, 2); }, {7, 8, 9}},
    };
    for (const auto& c : cases) {
        // A new connection for each case keeps the bytes of one from being read as part of the
        // next.
        Connected link(c.native);
        c.send(link.client);
        EXPECT_EQ(link.listener.Read(c.wire.size()), c.wire) << c.what;
    }
}

TEST(FeSocketsReceive, DecodesWhatThePeerSends) {
    for (const bool native : {false, true}) {
        Connected link(native);
        const Bytes word32 = native ? Bytes{4, 3, 2, 1} : Bytes{1, 2, 3, 4};
        const Bytes word16 = native ? Bytes{0xFE, 0xFF} : Bytes{0xFF, 0xFE};
        link.listener.Write(Concat(word32, word16));
        EXPECT_EQ(link.client.ReceiveWord32(), 0x01020304);
        EXPECT_EQ(link.client.ReceiveWord16(), -2);

        // Both arrays are written in one go, so each receive must take exactly its own bytes: 8
        // for the two 32-bit words, then 4 for the 16-bit ones.
        link.listener.Write(Concat(Concat(word32, word32), Concat(word16, word16)));
        std::int32_t w32[2];
        std::int16_t w16[2];
        link.client.ReceiveWords32(2, w32);
        link.client.ReceiveWords16(2, w16);
        EXPECT_EQ(w32[1], 0x01020304);
        EXPECT_EQ(w16[0], -2);

        // 1.5 is 3FF8000000000000: network order sends its bytes from the most significant one.
        Bytes one5{0x3F, 0xF8, 0, 0, 0, 0, 0, 0};
        if (native) std::reverse(one5.begin(), one5.end());
        link.listener.Write(one5);
        double value = 0;
        link.client.ReceiveDoubles(1, &value);
        EXPECT_EQ(value, 1.5) << native;
    }
}

TEST(FeSocketsReceive, StringsEndAtTheirFirstZeroOrAtTheirLength) {
    Connected link(false);
    // The second string has length 4 but ends at the zero after 'a'. Its 'b' and 'c' must still be
    // consumed, or they would be read as the start of the next length. The third has no zero
    // within its 3 bytes and ends at its length.
    link.listener.Write({0, 0, 0, 1, 0, 0, 0, 0, 4, 'a', 0, 'b', 'c', 0, 0, 0, 3, 'x', 'y', 'z'});
    EXPECT_EQ(link.client.ReceiveString(), "");
    EXPECT_EQ(link.client.ReceiveString(), "a");
    EXPECT_EQ(link.client.ReceiveString(), "xyz");
}

TEST(FeSocketsReceive, TheLongestLengthPassesTheCheck) {
    // 30,000,000 is still accepted: the receive goes on to wait for the bytes, which never come.
    Connected link(false);
    link.listener.Write({0x01, 0xC9, 0xC3, 0x80, 'a'});
    // Closing the peer ends the wait, and the error then comes from ReceiveBytes and not from the
    // length check, which proves that the length was accepted.
    link.listener.ClosePeer();
    EXPECT_EQ(MessageOf([&] { link.client.ReceiveString(); }),
              "Error in SocketsCom: ReceiveBytes  Not a WinSock error");
}

TEST(FeSocketsReceive, InsaneLengthsAreRefused) {
    struct Case {
        bool native;
        Bytes prefix;
        std::string message;
    };
    // The length is signed, so four FF bytes read as -1. 5 read in the wrong order becomes 5 *
    // 16777216 = 83886080, which is how mismatched byte orders show up. The prefix alone is sent,
    // since the refusal must come before any character is awaited.
    const Case cases[] = {
        {false, {0x01, 0xC9, 0xC3, 0x81}, "Error in SocketsCom: ReceiveString, insane length: 30000001 Not a WinSock error"},
        {false, {0xFF, 0xFF, 0xFF, 0xFF}, "Error in SocketsCom: ReceiveString, insane length: -1 Not a WinSock error"},
        // A native receiver reading the network-order length 5.
        {true, {0, 0, 0, 5}, "Error in SocketsCom: ReceiveString, insane length: 83886080 Not a WinSock error"},
    };
    for (const auto& c : cases) {
        Connected link(c.native);
        link.listener.Write(c.prefix);
        EXPECT_EQ(MessageOf([&] { link.client.ReceiveString(); }), c.message);
    }
}

TEST(FeSocketsReceive, TextStopsAtItsZeroOrAtTheMaximum) {
    Connected link(false);
    link.listener.Write({'o', 'k', 0, 'n'});
    char buffer[300];
    // The count includes the zero, so "ok" gives 3, and 'n' stays in the stream. A maximum of 0
    // must read nothing, or the ReceiveByte below would miss it.
    EXPECT_EQ(link.client.ReceiveText(256, buffer), 3);
    EXPECT_STREQ(buffer, "ok");
    EXPECT_EQ(link.client.ReceiveText(0, buffer), 0);
    EXPECT_EQ(link.client.ReceiveByte(), 'n');

    link.listener.Write(Bytes(300, 'z'));
    // With no zero in sight the maximum ends the text, leaving 300 - 256 = 44 bytes for the next
    // receive, whose last index is 43.
    EXPECT_EQ(link.client.ReceiveText(256, buffer), 256);
    unsigned char rest[44];
    link.client.ReceiveByteArray(rest, 43);
    EXPECT_EQ(rest[43], 'z');
}

TEST(FeSocketsReceive, ByteArraysLargerThanOneChunkArriveWhole) {
    Connected link(true);
    Bytes block(250'003);
    // Stepping by 7 makes neighbouring bytes differ, so a chunk stored a few places off would show
    // in the comparison.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<unsigned char>(i * 7);
    // The peer writes from its own thread, because a write larger than the socket buffers can
    // block until the other end reads; in one thread both ends could wait for ever.
    std::thread peer([&] { link.listener.Write(block); });
    Bytes received(block.size());
    link.client.ReceiveByteArray(received.data(), static_cast<int>(block.size()) - 1);
    peer.join();
    EXPECT_EQ(received, block);
}

TEST(FeSocketsFaults, PeerCloseAndTimeOutAreReportedWithTheirTexts) {
    {
        Connected link(false);
        // Nine bytes are announced but only one follows, so the close hits the client in the
        // middle of a string.
        link.listener.Write({0, 0, 0, 9, 'a'});
        link.listener.ClosePeer();
        EXPECT_EQ(MessageOf([&] { link.client.ReceiveString(); }),
                  "Error in SocketsCom: ReceiveBytes  Not a WinSock error");
    }
    {
        // Nothing is written and the peer stays open, so only the time-out can end this receive.
        Connected link(false, 1);
        EXPECT_EQ(MessageOf([&] { link.client.ReceiveWord32(); }),
                  "Error in SocketsCom: Timeout in ReceiveXxx Not a WinSock error");
    }
}

TEST(FeSocketsFaults, ErrorTextsFollowTheWinSockTable) {
    EXPECT_STREQ(Korvane::WinSockErrorText(10054), "Connection reset by peer");
    EXPECT_STREQ(Korvane::WinSockErrorText(11001), "Host not found");
    EXPECT_STREQ(Korvane::WinSockErrorText(10004), "Interrupted system call");
    EXPECT_STREQ(Korvane::WinSockErrorText(0), "Not a WinSock error");
    EXPECT_STREQ(Korvane::WinSockErrorText(10072), "Not a WinSock error");
    // The platform's errno is mapped to the WinSock number. Adding 10000 would do for EINVAL, 22
    // on Linux, but not for ECONNREFUSED, which is 111 there and must become 10061.
    EXPECT_EQ(Korvane::WinSockCodeOf(ECONNREFUSED), 10061);
    EXPECT_EQ(Korvane::WinSockCodeOf(EINVAL), 10022);
}

TEST(FeSocketsClient, ConnectsOnceAndReportsRefusals) {
    Connected link(false);
    EXPECT_TRUE(link.client.IsConnected());
    // Connecting while already connected must do nothing; a second socket would be waiting at the
    // listener.
    link.client.Connect("127.0.0.1", link.listener.Port());
    EXPECT_FALSE(link.listener.Pending());  // no second socket
    link.client.Disconnect();
    EXPECT_FALSE(link.client.IsConnected());

    std::uint16_t closedPort;
    {
        // The listener lives only to obtain a port number. It is gone at the end of the block, so
        // connecting to that port is refused.
        Listener gone;
        closedPort = gone.Port();
    }
    RecordingShell shell;
    TSocketsClient client(shell, false, 5);
    // The two calls report the same refusal differently: TryToConnect returns false and records a
    // status, while Connect throws with the reason.
    EXPECT_FALSE(client.TryToConnect("127.0.0.1", closedPort));
    EXPECT_EQ(shell.statuses, std::vector<std::string>{"TClient.TryToConnect: can not connect to server"});
    EXPECT_EQ(MessageOf([&] { client.Connect("127.0.0.1", closedPort); }),
              "Error in SocketsCom: TClient.Connect(connect) Connection refused");
    EXPECT_FALSE(client.IsConnected());
}

TEST(FeSocketsClient, AHostThatIsNeitherNameNorAddressIsRefused) {
    RecordingShell shell;
    TSocketsClient client(shell, false, 5);
    // Names under .invalid are reserved and never resolve. Only the start of the message is
    // compared, leaving the reason after it open.
    const std::string message = MessageOf([&] { client.TryToConnect("no-such-host.invalid", 2066); });
    EXPECT_NE(message.find("Error in SocketsCom: TClient.TryToConnect(inet_addr) "), std::string::npos) << message;
    EXPECT_FALSE(client.IsConnected());
}

TEST(FeSocketsClient, LocalhostResolvesByName) {
    Listener listener;
    RecordingShell shell;
    TSocketsClient client(shell, true, 5);
    EXPECT_TRUE(client.TryToConnect("localhost", listener.Port()));
    listener.Accept();
    client.SendString("x");
    // "x" with its zero has length 2, sent least significant byte first: 4 + 2 = 6 bytes.
    EXPECT_EQ(listener.Read(6), (Bytes{2, 0, 0, 0, 'x', 0}));
}

}  // namespace
