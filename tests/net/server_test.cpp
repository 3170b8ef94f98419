// The request loop end to end: a Server with a stand-in request handler on a free loopback
// port, driven by the wire client. After every kind of broken client the next one is served.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>

#include "net/bind_address.h"
#include "net/server.h"
#include "tests/net/transport_test_support.h"

namespace {
using namespace QZ_Sockets;
using korv_e2e::ConnectionEnd;
using transport_test::CapturedStream;
using transport_test::ServerHarness;

using transport_test::kTimeOut;

// The search goes on one character after the last match began, so overlapping matches count too:
// "aa" occurs twice in "aaa".
int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The server still works: a new client gets an answer.
void ExpectServed(const ServerHarness& server) {
    // The client is a temporary and leaves as soon as the statement ends. The server logs that
    // departure as a receive error, so a test that counts those errors must include one for each
    // call of this function.
    EXPECT_EQ(server.Connect()->Request("echo next"), "next");
}

class ServerOrderTest : public ::testing::TestWithParam<int> {};

// Each TEST_P below runs once per byte order, with the order's name in the test name so that a
// failure tells which one broke.
INSTANTIATE_TEST_SUITE_P(BothOrders, ServerOrderTest, ::testing::Values(NetworkByteOrder, NativeByteOrder),
                         [](const auto& info) { return transport_test::OrderName(info.param); });

TEST_P(ServerOrderTest, RequestsAndBinaryItemsTravelInTheConnectionsOrder) {
    ServerHarness server(GetParam(), kTimeOut);
    auto client = server.Connect();
    EXPECT_EQ(client->Request("echo hello"), "hello");
    // An empty string is a valid request and does not end the connection.
    EXPECT_EQ(client->Request(""), "length 0");

    // The command name, the number of values and the values travel as separate items, and both
    // sides must agree on that sequence, as nothing in the stream marks the kind of an item.
    client->SendString("words16");
    client->SendWord32(3);
    client->SendWords16({1, 2, 65535});
    EXPECT_EQ(client->ReceiveWords16(3), (std::vector<std::uint16_t>{1, 2, 65535}));
    EXPECT_EQ(client->ReceiveString(), "1 2 65535");  // the server decoded the values

    client->SendString("words32");
    client->SendWord32(2);
    // The first value differs in all four bytes, so a wrong order shows: 0x01020304 is 16909060,
    // while reversed it would read as 67305985. The second is the highest unsigned value and would
    // print as -1 if taken as signed.
    client->SendWords32({0x01020304, 4294967295u});
    EXPECT_EQ(client->ReceiveWords32(2), (std::vector<std::uint32_t>{0x01020304, 4294967295u}));
    EXPECT_EQ(client->ReceiveString(), "16909060 4294967295");

    // Here the server sends first the count, then the values, then an empty answer string. All
    // three must be read, or the leftovers would be taken for the next answer.
    client->SendString("doubles");
    EXPECT_EQ(client->ReceiveWord32(), 2u);
    EXPECT_EQ(client->ReceiveDoubles(2), (std::vector<double>{1.0, -2.5}));
    EXPECT_EQ(client->ReceiveString(), "");

    client->Close();
    EXPECT_TRUE(server.Stop());
}

TEST_P(ServerOrderTest, RequestOfTheLongestLengthIsServed) {
    ServerHarness server(GetParam(), kTimeOut);
    auto client = server.Connect();
    // 29,999,999 characters and the zero: the length word says 30,000,000.
    EXPECT_EQ(client->Request(std::string(29'999'999, 'a')), "length 29999999");
    // A second request on the same connection shows that the long body was consumed to its last
    // byte.
    EXPECT_EQ(client->Request("echo same client"), "same client");
}

TEST_P(ServerOrderTest, OverlongRequestLengthsEndTheConnectionWithoutWaitingForTheBody) {
    ServerHarness server(GetParam(), kTimeOut);
    // The first length is one above the limit. The other two are negative when read as a signed
    // 32-bit number, so a check of the upper bound alone on such a number would let them through.
    for (const std::uint32_t length : {30'000'001u, 0x80000000u, 0xFFFFFFFFu}) {
        auto client = server.Connect();
        client->SendLength(length);  // no body follows: a server reading it would wait for ever
        EXPECT_EQ(client->WaitForEnd(), ConnectionEnd::Closed) << length;
        client->Close();
        ExpectServed(server);
    }
    server.Stop();
    // One message for each of the three lengths.
    EXPECT_EQ(Count(server.Err(), "[SocketsCom::ReceiveString] insane size"), 3);
}

TEST_P(ServerOrderTest, FailedRequestIsAnsweredThenTheConnectionClosesGracefully) {
    ServerHarness server(GetParam(), kTimeOut);
    {
        auto client = server.Connect();
        // More data follows the failing request; the server must not reset the connection
        // over it, or the answer could be lost.
        std::vector<std::uint8_t> bytes = client->EncodeString("fail boom");
        // This adds 8,388,608 bytes that the handler never asks for. Closing a TCP socket with
        // unread input can make the system send a reset, which may discard an answer still on its
        // way.
        bytes.resize(bytes.size() + (std::size_t{8} << 20), 0x5A);
        client->SendRaw(bytes);
        EXPECT_EQ(client->ReceiveString(), "[Fake] boom\n");
        EXPECT_EQ(client->WaitForEnd(), ConnectionEnd::Closed);
    }
    ExpectServed(server);
    server.Stop();
    // The text goes to both sides: the client receives it as the answer and the server writes it
    // to its error stream.
    EXPECT_NE(server.Err().find("[Fake] boom\n"), std::string::npos);
}

// An exception that is not one of the known error classes must still be caught inside the loop, or
// it would take the whole server down with it.
TEST_P(ServerOrderTest, HandlerExceptionOfAnyTypeEndsOnlyTheConnection) {
    ServerHarness server(GetParam(), kTimeOut);
    auto client = server.Connect();
    client->SendString("throwint");
    EXPECT_EQ(client->WaitForEnd(), ConnectionEnd::Closed);
    client->Close();
    ExpectServed(server);
    server.Stop();
    EXPECT_NE(server.Err().find("[Server::Run] unknown exception caught\n"), std::string::npos);
}

TEST_P(ServerOrderTest, ClientThatDisconnectsMidTransferIsDropped) {
    ServerHarness server(GetParam(), kTimeOut);
    {
        auto client = server.Connect();  // inside the request string
        // The length promises 100 bytes and 10 follow, so the server is waiting for the other 90
        // when the client goes.
        client->SendLength(100);
        client->SendRaw(std::vector<std::uint8_t>(10, 'x'));
    }
    ExpectServed(server);
    {
        auto client = server.Connect();  // inside a command's binary data
        client->SendString("words32");
        // Of the 1000 announced values only 10 are sent, so this time the handler is the one left
        // waiting, in the middle of its own transfer.
        client->SendWord32(1000);
        client->SendWords32(std::vector<std::uint32_t>(10, 7));
    }
    ExpectServed(server);
    server.Stop();
    // The two broken transfers, and the two served clients leaving between requests.
    EXPECT_EQ(Count(server.Err(), "[SocketsCom::ReceiveBytes] Error in recv"), 4);
}

// The failure has to strike while the server is sending, a different path from the receive errors
// above.
TEST_P(ServerOrderTest, ClientThatResetsDuringALargePayloadIsDropped) {
    ServerHarness server(GetParam(), kTimeOut);
    {
        auto client = server.Connect();
        // Far more than the socket buffers hold: the server is still sending at the reset.
        client->SendString("payload " + std::to_string(std::size_t{64} << 20));
        // Having the first 1,048,576 of 67,108,864 bytes in hand proves that the server is in the
        // middle of its answer before the reset is sent.
        const auto first = client->ReceiveRaw(1 << 20);
        // Each payload byte is expected to be the low byte of its position: 1000 is 3 * 256 + 232,
        // so 232 here.
        EXPECT_EQ(first[1000], static_cast<std::uint8_t>(1000 & 0xFF));
        client->Reset();
    }
    ExpectServed(server);
    server.Stop();
    // Only the start of the message is compared, as the text after it depends on the error the
    // system reports.
    EXPECT_NE(server.Err().find("[SocketsCom::SendBytes] Error in send"), std::string::npos);
}

// Five values are announced and one arrives. The connection stays open, so only the time-out can
// free the server from the wait for the other four.
TEST(ServerTest, ClientThatStallsPastTheTimeOutIsDropped) {
    ServerHarness server(NetworkByteOrder, 1);
    {
        auto client = server.Connect();
        client->SendString("words32");
        client->SendWord32(5);
        client->SendWord32(1);  // and then nothing
        EXPECT_EQ(client->WaitForEnd(), ConnectionEnd::Closed);
    }
    ExpectServed(server);
    server.Stop();
    EXPECT_NE(server.Err().find("[SocketsCom::TimeOutReceive] Timeout in ReceiveXxx"), std::string::npos);
}

// The limit is lifted while the server waits for a request and must come back even if that wait
// ends in an error. Otherwise the second client's missing values would be awaited without limit
// and this test would hang.
TEST(ServerTest, TimeOutAppliesAgainAfterAClientLeftDuringTheWaitForARequest) {
    ServerHarness server(NetworkByteOrder, 1);
    server.Connect()->Close();  // ends the unlimited wait with an error
    {
        auto client = server.Connect();
        client->SendString("words32");
        client->SendWord32(5);  // the values never come
        EXPECT_EQ(client->WaitForEnd(), ConnectionEnd::Closed);
    }
    server.Stop();
    EXPECT_NE(server.Err().find("[SocketsCom::TimeOutReceive] Timeout in ReceiveXxx"), std::string::npos);
}

TEST(ServerTest, WaitForTheNextRequestIsNotLimitedByTheTimeOut) {
    ServerHarness server(NativeByteOrder, 0);  // every transfer wait gives up at once
    auto client = server.Connect();
    // With a time-out of 0, a limited wait would have dropped the client long before these 200
    // milliseconds are over.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(client->Request("echo late"), "late");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The second pause shows that the limit is lifted for each wait between requests, not just for
    // the first one after connecting.
    EXPECT_EQ(client->Request("echo later"), "later");
}

TEST(ServerTest, ConsoleShowsEachConnection) {
    ServerHarness server(NativeByteOrder, kTimeOut);
    server.Connect()->Close();  // connects and leaves without a request
    ExpectServed(server);
    EXPECT_TRUE(server.Stop());
    // The test makes two connections itself; the third block comes from the one that Stop makes.
    // That one adds no receive error, which is why the error text below has only two lines.
    EXPECT_EQ(server.Out(),
              "listen\nconnected\ndisconnected\n"
              "listen\nconnected\ndisconnected\n"
              "listen\nconnected\ndisconnected\n");
    // The first client left without a request, the second after its answer.
    EXPECT_EQ(server.Err(), "[SocketsCom::ReceiveBytes] Error in recv  \n[SocketsCom::ReceiveBytes] Error in recv  \n");
}

// The client gets its answer before the connection closes, so it can tell a completed stop from a
// lost connection.
TEST(ServerTest, StopIsAnsweredThenRunReturnsTrue) {
    ServerHarness server(NativeByteOrder, kTimeOut);
    auto client = server.Connect();
    EXPECT_EQ(client->Request("stop"), "[StopServer] server is stopped\n");
    EXPECT_EQ(client->WaitForEnd(), ConnectionEnd::Closed);
    client->Close();
    EXPECT_TRUE(server.Join());
    // There is no second "listen": after the stop request the loop ends instead of waiting for
    // another client.
    EXPECT_EQ(server.Out(), "listen\nconnected\ndisconnected\n");
}

TEST(ServerTest, SecondServerOnAPortInUseCannotListen) {
    ServerHarness first(NativeByteOrder, kTimeOut);
    CapturedStream err(std::cerr);
    Server second(first.Port(), NativeByteOrder, kTimeOut);
    EXPECT_FALSE(second.Listen());
    // The stream is put back before the checks, and the captured text can still be read
    // afterwards.
    err.Restore();
    EXPECT_EQ(err.Text(),
              "[Server::Run] [Server::Run] Error in bind, possible cause: socket already in use by another (Korvsys) "
              "server Address already in use\n");
    // The failed attempt on its port must not disturb the server that already holds it.
    ExpectServed(first);
}

TEST(ServerTest, RunReportsAListeningFailureWithFalse) {
    ServerHarness first(NativeByteOrder, kTimeOut);
    CapturedStream err(std::cerr);
    Server second(first.Port(), NativeByteOrder, kTimeOut);
    transport_test::FakeHandler handler(second);
    // Run does its own listening, so a caller that has not called Listen learns of the failure
    // from the result.
    EXPECT_FALSE(second.Run(handler));
    err.Restore();
    EXPECT_NE(err.Text().find("Error in bind"), std::string::npos);
}

TEST(ServerTest, ListensOnTheAddressOfTheBindVariable) {
    // The variable must be set before the server starts to listen, as that is when it determines
    // the address.
    transport_test::EnvVar bind(kBindVariable, "127.0.0.2");
    ServerHarness server(NativeByteOrder, kTimeOut, "127.0.0.2");
    korv_e2e::WireClient client(server.Order());
    client.Connect(server.Port(), "127.0.0.2");
    EXPECT_EQ(client.Request("echo there"), "there");
}

TEST(ServerTest, BindVariableThatIsNoAddressStopsTheListening) {
    transport_test::EnvVar bind(kBindVariable, "not-an-address");
    CapturedStream err(std::cerr);
    // Port 0 lets the system pick a free port, which leaves the address as the only possible cause
    // of failure.
    Server server(0, NativeByteOrder, kTimeOut);
    EXPECT_FALSE(server.Listen());
    err.Restore();
    EXPECT_EQ(err.Text(),
              "[Server::Run] [Server::Run] KORVHOST_BIND is not an IPv4 address: not-an-address Address not available\n");
}

// An unset and an empty variable both mean 127.0.0.1. Addresses beginning with 127 pass without a
// warning; the wildcard address and a network address are accepted but warned about.
TEST(BindAddressTest, LoopbackUnlessTheVariableSaysOtherwise) {
    const struct {
        const char* text;
        const char* address;
        bool warns;
    } cases[] = {
        {nullptr, "127.0.0.1", false},  {"", "127.0.0.1", false},      {"127.0.0.1", "127.0.0.1", false},
        {"127.1.2.3", "127.1.2.3", false}, {"0.0.0.0", "0.0.0.0", true}, {"192.168.1.7", "192.168.1.7", true},
    };
    for (const auto& c : cases) {
        // A fresh result for each case keeps a warning from carrying over into the next one.
        BindAddress result;
        ASSERT_TRUE(ParseBindAddress(c.text, result)) << (c.text ? c.text : "(unset)");
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &result.address, text, sizeof text);
        EXPECT_STREQ(text, c.address);
        EXPECT_EQ(!result.warning.empty(), c.warns) << c.address;
    }
    BindAddress result;
    // Host names are not resolved, IPv6 is not accepted, and all four parts of the address must be
    // written out.
    EXPECT_FALSE(ParseBindAddress("localhost", result));
    EXPECT_FALSE(ParseBindAddress("::1", result));
    EXPECT_FALSE(ParseBindAddress("1.2.3", result));
}

}  // namespace
