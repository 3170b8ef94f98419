// Transfers of one SocketsCom against the wire client over a loopback connection.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "net/socket_error.h"
#include "net/sockets_com.h"
#include "tests/net/transport_test_support.h"
#include "tests/support/error_text.h"

namespace {
using namespace QZ_Sockets;
using korv_test::ErrorOf;
using transport_test::LoopbackPair;
using Bytes = std::vector<std::uint8_t>;

using transport_test::kTimeOut;

// The parameter is a byte order. LoopbackPair hands it to both ends of the connection, so each
// test body runs once with the words sent high byte first and once in native order.
class SocketsComOrderTest : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(BothOrders, SocketsComOrderTest, ::testing::Values(NetworkByteOrder, NativeByteOrder),
                         [](const auto& info) { return transport_test::OrderName(info.param); });

// The cases share one connection, and each is compared by its place in the byte stream. SendString
// puts a 32-bit length in front that counts the ending zero: "abc" gives 4 and then four bytes,
// and an empty string gives 1 and a single zero. SendText sends the characters and the zero with
// no length.
TEST_P(SocketsComOrderTest, ItemsGoOutAsSpecifiedBytes) {
    const bool network = GetParam() == NetworkByteOrder;
    const struct {
        const char* name;
        std::function<void(SocketsCom&)> send;
        // The two columns differ only where a case contains words, lengths included. The native
        // column is written low byte first, so it fits a little-endian host.
        Bytes networkBytes, nativeBytes;
    } cases[] = {
        {"byte", [](SocketsCom& c) { c.SendByte(0xAB); }, {0xAB}, {0xAB}},
        {"word16", [](SocketsCom& c) { c.SendWord16(0x1234); }, {0x12, 0x34}, {0x34, 0x12}},
        {"word32 1", [](SocketsCom& c) { c.SendWord32(1); }, {0, 0, 0, 1}, {1, 0, 0, 0}},
        {"words16", [](SocketsCom& c) {
             const std::uint16_t v[] = {1, 0xFFFE};
             c.SendWords16(2, v);
         }, {0, 1, 0xFF, 0xFE}, {1, 0, 0xFE, 0xFF}},
        {"words32", [](SocketsCom& c) {
             const std::uint32_t v[] = {0x01020304, 5};
             c.SendWords32(2, v);
         }, {1, 2, 3, 4, 0, 0, 0, 5}, {4, 3, 2, 1, 5, 0, 0, 0}},
        {"double 1.0", [](SocketsCom& c) {
             // As an IEEE 754 double, 1.0 is 0x3FF0000000000000. Its two non-zero bytes show
             // whether all eight bytes are reversed as one unit; swapping each 4-byte half
             // separately would leave them in the wrong half.
             const double v = 1.0;
             c.SendDoubles(1, &v);
         }, {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"string abc", [](SocketsCom& c) { c.SendString("abc"); },
         {0, 0, 0, 4, 'a', 'b', 'c', 0}, {4, 0, 0, 0, 'a', 'b', 'c', 0}},
        {"empty string", [](SocketsCom& c) { c.SendString(""); }, {0, 0, 0, 1, 0}, {1, 0, 0, 0, 0}},
        {"text", [](SocketsCom& c) { c.SendText("hi"); }, {'h', 'i', 0}, {'h', 'i', 0}},
        {"no bytes", [](SocketsCom& c) { c.SendBytes(0, nullptr); }, {}, {}},
        {"negative count", [](SocketsCom& c) { c.SendWords32(-1, nullptr); }, {}, {}},
    };
    LoopbackPair pair(GetParam(), kTimeOut);
    for (const auto& c : cases) {
        c.send(pair.com);
        pair.com.SendByte(0xEE);  // marks the end: nothing more may have gone out
        Bytes expected = network ? c.networkBytes : c.nativeBytes;
        expected.push_back(0xEE);
        // For the two cases that send nothing, expected holds 0xEE alone, so a single stray byte
        // would take the marker's place and fail the comparison.
        EXPECT_EQ(pair.client.ReceiveRaw(expected.size()), expected) << c.name;
    }
}

// The stream carries no item tags, so the reads below must follow the order of the sends exactly.
// The items are small enough to wait in the socket buffers, which lets one thread send everything
// first and read afterwards.
TEST_P(SocketsComOrderTest, ItemsComeInFromTheirBytes) {
    LoopbackPair pair(GetParam(), kTimeOut);
    auto& client = pair.client;
    client.SendRaw(Bytes{0x7F});
    client.SendWord16(0xBEEF);
    client.SendWord32(0xDEADBEEF);
    client.SendWords16({1, 2, 65535});
    client.SendWords32({0, 1, 0x80000000u});
    client.SendString("request text");

    auto& com = pair.com;
    EXPECT_EQ(com.ReceiveByte(), 0x7F);
    EXPECT_EQ(com.ReceiveWord16(), 0xBEEF);
    EXPECT_EQ(com.ReceiveWord32(), 0xDEADBEEFu);
    std::uint16_t words16[3] = {};
    com.ReceiveWords16(3, words16);
    EXPECT_EQ(std::vector<std::uint16_t>(words16, words16 + 3), (std::vector<std::uint16_t>{1, 2, 65535}));
    std::uint32_t words32[3] = {};
    com.ReceiveWords32(3, words32);
    EXPECT_EQ(std::vector<std::uint32_t>(words32, words32 + 3), (std::vector<std::uint32_t>{0, 1, 0x80000000u}));
    EXPECT_EQ(com.ReceiveString(), "request text");
}

// Arrays larger than one conversion chunk, sent while the client reads.
TEST_P(SocketsComOrderTest, LargeArraysArriveWhole) {
    LoopbackPair pair(GetParam(), kTimeOut);
    // All three counts are odd, so a conversion in blocks of any even size leaves a remainder to
    // be handled.
    std::vector<std::uint32_t> words32(300'001);
    // The multiplier is odd, so after the cut to 32 bits no two elements are equal, and a lost,
    // doubled or moved element shows up.
    for (std::size_t i = 0; i < words32.size(); ++i) words32[i] = static_cast<std::uint32_t>(i * 2654435761u);
    std::vector<std::uint16_t> words16(100'003);
    // Here the cut to 16 bits makes the values repeat after 65536 elements; within such a run they
    // all differ.
    for (std::size_t i = 0; i < words16.size(); ++i) words16[i] = static_cast<std::uint16_t>(i * 40503u);
    std::vector<double> doubles(20'001);
    // The values run from -1000 to about 1857. Dividing by 7 mostly gives inexact results, which
    // fill the low mantissa bytes too, so a wrong order within the eight bytes cannot hide behind
    // zeros.
    for (std::size_t i = 0; i < doubles.size(); ++i) doubles[i] = static_cast<double>(i) / 7.0 - 1000.0;

    // About 1.5 MB go out here, possibly more than the socket buffers hold. Sent and read in turn
    // on one thread, the sender could wait for room that nobody makes.
    auto sender = std::async(std::launch::async, [&] {
        pair.com.SendWords32(static_cast<std::int64_t>(words32.size()), words32.data());
        pair.com.SendWords16(static_cast<std::int64_t>(words16.size()), words16.data());
        pair.com.SendDoubles(static_cast<std::int64_t>(doubles.size()), doubles.data());
    });
    EXPECT_EQ(pair.client.ReceiveWords32(words32.size()), words32);
    EXPECT_EQ(pair.client.ReceiveWords16(words16.size()), words16);
    EXPECT_EQ(pair.client.ReceiveDoubles(doubles.size()), doubles);
    // Rethrows whatever the sending thread threw, and ends that thread's use of pair.com before
    // this thread receives through the same object.
    sender.get();

    // And back: the words swapped in place where they land, whole vectors and the tail.
    auto client = std::async(std::launch::async, [&] {
        pair.client.SendWords32(words32);
        pair.client.SendWords16(words16);
    });
    std::vector<std::uint32_t> got32(words32.size());
    pair.com.ReceiveWords32(static_cast<std::int64_t>(got32.size()), got32.data());
    std::vector<std::uint16_t> got16(words16.size());
    pair.com.ReceiveWords16(static_cast<std::int64_t>(got16.size()), got16.data());
    client.get();
    EXPECT_EQ(got32, words32);
    EXPECT_EQ(got16, words16);
}

TEST_P(SocketsComOrderTest, StringsOfAnyLengthAreFramedAlike) {
    LoopbackPair pair(GetParam(), kTimeOut);
    // With the ending zero the bodies are 4096, 4097 and 100001 bytes, so the first two lie on
    // either side of a 4096-byte boundary.
    for (const std::size_t size : {std::size_t{4095}, std::size_t{4096}, std::size_t{100'000}}) {
        std::string text(size, 'z');
        // The marked first and last letters reveal a body that is shifted or cut, which a run of
        // equal letters would hide.
        text.front() = 'A';
        text.back() = 'Z';
        auto sender = std::async(std::launch::async, [&] { pair.com.SendString(text); });
        EXPECT_EQ(pair.client.ReceiveWord32(), size + 1);
        const auto body = pair.client.ReceiveRaw(size + 1);
        sender.get();
        EXPECT_EQ(std::string(body.begin(), body.end() - 1), text);
        EXPECT_EQ(body.back(), 0);
    }
}

TEST_P(SocketsComOrderTest, StringLengthsAboveTheLimitAreRefusedBeforeTheBody) {
    // The last two lengths have the top bit set and would be negative as signed 32-bit numbers;
    // they must be refused like the other large ones and not slip below the limit. Each length
    // gets its own connection, so nothing carries over.
    for (const std::uint32_t length : {30'000'001u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        LoopbackPair pair(GetParam(), kTimeOut);
        pair.client.SendLength(length);
        pair.client.SendRaw(Bytes{'a', 'b', 'c'});
        EXPECT_EQ(ErrorOf<Error>([&] { pair.com.ReceiveString(); }), "[SocketsCom::ReceiveString] insane size  ") << length;
        // The body is still unread.
        char body[3] = {};
        pair.com.ReceiveBytes(3, body);
        EXPECT_EQ(std::string(body, 3), "abc") << length;
    }
}

TEST_P(SocketsComOrderTest, StringOfTheLimitIsAccepted) {
    LoopbackPair pair(GetParam(), kTimeOut);
    // The length on the wire counts the ending zero, so a text one character shorter than the
    // limit announces exactly kMaxStringLength, the largest length accepted.
    const std::string text(kMaxStringLength - 1, 'q');
    auto sender = std::async(std::launch::async, [&] { pair.client.SendString(text); });
    const std::string received = pair.com.ReceiveString();
    sender.get();
    EXPECT_EQ(received.size(), text.size());
    EXPECT_EQ(received, text);
}

// Three strings are framed by hand: length 0 without a body, length 1 with only the zero, and
// length 6 with a zero in the middle. The first two come out empty and the third as "ab".
TEST_P(SocketsComOrderTest, StringEndsAtItsFirstZeroByte) {
    LoopbackPair pair(GetParam(), kTimeOut);
    auto& client = pair.client;
    client.SendLength(0);
    client.SendLength(1);
    client.SendRaw(Bytes{0});
    client.SendLength(6);
    client.SendRaw(Bytes{'a', 'b', 0, 'c', 'd', 0});
    client.SendWord32(77);
    EXPECT_EQ(pair.com.ReceiveString(), "");
    EXPECT_EQ(pair.com.ReceiveString(), "");
    EXPECT_EQ(pair.com.ReceiveString(), "ab");
    // The dropped bytes were read: the next item starts right after them.
    EXPECT_EQ(pair.com.ReceiveWord32(), 77u);
}

// The 5 is sent first so that data lies ready: a call that wrongly took bytes would spoil the last
// read. The null pointers are allowed because a count of zero or below must not touch the
// destination.
TEST_P(SocketsComOrderTest, EmptyAndNegativeWordCountsReadNothing) {
    LoopbackPair pair(GetParam(), kTimeOut);
    pair.client.SendWord32(5);
    pair.com.ReceiveWords16(0, nullptr);
    pair.com.ReceiveWords32(-1, nullptr);
    pair.com.ReceiveBytes(0, nullptr);
    EXPECT_EQ(pair.com.ReceiveWord32(), 5u);
}

// Text has no length field, so ReceiveText finds the end by the zero byte and returns a count that
// includes it. With 4096 bytes of buffer, 4094 characters and the zero make 4095 and pass.
TEST(SocketsComTest, TextMustLeaveTheLastByteOfTheBufferFree) {
    constexpr int kBuffer = 4096;
    std::vector<char> buffer(kBuffer);
    {
        LoopbackPair pair(NativeByteOrder, kTimeOut);
        const std::string text(kBuffer - 2, 't');
        pair.client.SendRaw(text.c_str(), text.size() + 1);
        EXPECT_EQ(pair.com.ReceiveText(kBuffer, buffer.data()), kBuffer - 1);
        EXPECT_EQ(std::string(buffer.data()), text);
    }
    {
        LoopbackPair pair(NativeByteOrder, kTimeOut);
        // 4095 characters and the zero make 4096 bytes, an exact fit, which is refused all the
        // same.
        const std::string text(kBuffer - 1, 't');
        pair.client.SendRaw(text.c_str(), text.size() + 1);
        EXPECT_EQ(ErrorOf<Error>([&] { pair.com.ReceiveText(kBuffer, buffer.data()); }),
                  "[SocketsCom::ReceiveText] buffer too small  ");
    }
    {
        LoopbackPair pair(NativeByteOrder, kTimeOut);
        const std::string text(kBuffer, 't');  // no zero within the buffer at all
        pair.client.SendRaw(text.c_str(), text.size());
        EXPECT_EQ(ErrorOf<Error>([&] { pair.com.ReceiveText(kBuffer, buffer.data()); }),
                  "[SocketsCom::ReceiveText] buffer too small  ");
    }
    {
        LoopbackPair pair(NativeByteOrder, kTimeOut);
        pair.client.SendRaw(Bytes{'x', 0});
        // The x and its zero must stay in the stream, since the next call expects both and returns
        // 2.
        EXPECT_EQ(pair.com.ReceiveText(0, buffer.data()), 0);  // touches nothing
        EXPECT_EQ(pair.com.ReceiveText(kBuffer, buffer.data()), 2);
        EXPECT_STREQ(buffer.data(), "x");
    }
}

// A time-out of 0 turns the wait into a mere look at the socket. Both calls give the same text, so
// ReceiveWord32 passes on the failure of its wait unchanged.
TEST(SocketsComTest, ZeroTimeOutFailsAtOnceWithoutData) {
    LoopbackPair pair(NetworkByteOrder, 0);
    EXPECT_EQ(ErrorOf<Error>([&] { pair.com.ReceiveWord32(); }), "[SocketsCom::TimeOutReceive] Timeout in ReceiveXxx  ");
    EXPECT_EQ(ErrorOf<Error>([&] { pair.com.TimeOutReceive(); }), "[SocketsCom::TimeOutReceive] Timeout in ReceiveXxx  ");
}

TEST(SocketsComTest, SendTimesOutWhenThePeerDoesNotRead) {
    LoopbackPair pair(NetworkByteOrder, 0);
    // Far more than the socket buffers hold, so the wait before some chunk finds no room.
    const std::vector<unsigned char> block(std::size_t{64} << 20);
    EXPECT_EQ(ErrorOf<Error>([&] { pair.com.SendBytes(static_cast<std::int64_t>(block.size()), block.data()); }),
              "[SocketsCom::TimeOutSend] Timeout in SendXxx   ");
}

TEST(SocketsComTest, PeerThatClosesMidBlockFailsTheReceive) {
    LoopbackPair pair(NetworkByteOrder, kTimeOut);
    // Only two of the four bytes of a word arrive. The end of the stream then makes the socket
    // readable, so the wait succeeds and recv returns 0. That sets no error code, so no system
    // text follows "recv" in the message.
    pair.client.SendRaw(Bytes{1, 2});
    pair.client.Close();
    EXPECT_EQ(ErrorOf<Error>([&] { pair.com.ReceiveWord32(); }), "[SocketsCom::ReceiveBytes] Error in recv  ");
}

// Unlike an orderly close, a reset makes recv itself fail, and the system's text for the error
// code ends the message.
TEST(SocketsComTest, PeerThatResetsFailsTheReceiveWithTheResetText) {
    LoopbackPair pair(NetworkByteOrder, kTimeOut);
    pair.client.SendRaw(Bytes{1, 2});
    pair.client.Reset();
    EXPECT_EQ(ErrorOf<Error>([&] { pair.com.ReceiveWord32(); }),
              "[SocketsCom::ReceiveBytes] Error in recv Connection reset by peer");
}

// Writing to a socket whose peer is gone can raise SIGPIPE, whose default action would end the
// whole test program. The failure must come back as an exception instead.
TEST(SocketsComTest, SendToAResetPeerFailsWithoutSignal) {
    LoopbackPair pair(NativeByteOrder, kTimeOut);
    pair.client.Reset();
    const std::vector<unsigned char> block(1 << 20);
    std::string text = korv_test::kNoError;
    // The reset may arrive after the first block has been queued; a few blocks later it has.
    for (int i = 0; i < 256 && text == korv_test::kNoError; ++i) {
        // The loop ends at the first error and keeps its text, because a later send on the same
        // socket could report a broken pipe instead of the reset.
        text = ErrorOf<Error>([&] { pair.com.SendBytes(static_cast<std::int64_t>(block.size()), block.data()); });
    }
    EXPECT_EQ(text, "[SocketsCom::SendBytes] Error in send Connection reset by peer");
}

// Without SetSocket the descriptor is still -1. Both directions fail in the wait, before recv or
// send is tried, and the text names the direction.
TEST(SocketsComTest, NoSocketFailsTheWait) {
    SocketsCom com(NativeByteOrder, kTimeOut);
    EXPECT_EQ(ErrorOf<Error>([&] { com.ReceiveByte(); }),
              "[SocketsCom::TimeOutReceive] Error in ReceiveXxx(select) Socket operation on non-socket");
    EXPECT_EQ(ErrorOf<Error>([&] { com.SendByte(1); }),
              "[SocketsCom::TimeOutSend] Error in SendXxx (select) Socket operation on non-socket");
}

TEST(SocketsComTest, ConstructorKeepsOrderAndTimeOut) {
    SocketsCom com(NetworkByteOrder, 17);
    EXPECT_FALSE(com.IsNativeOrder());
    EXPECT_EQ(com.GetTimeOut().seconds, 17);
    EXPECT_EQ(com.GetTimeOut().microseconds, 0);
    EXPECT_EQ(com.GetSocket(), -1);
    EXPECT_TRUE(SocketsCom(NativeByteOrder, 1).IsNativeOrder());
}

}  // namespace
