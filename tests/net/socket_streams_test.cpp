// The stream buffers over a loopback connection, against the wire client.
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "net/socket_error.h"
#include "net/socket_streams.h"
#include "tests/net/transport_test_support.h"

namespace {
using namespace QZ_Sockets;
using transport_test::LoopbackPair;
using Bytes = std::vector<std::uint8_t>;

using transport_test::kTimeOut;

// A block larger than the small buffer and than the size from which a destination is
// prepared, with a pattern that shows a shifted or repeated byte.
Bytes Block(std::size_t size) {
    // The product alone would repeat every 256 bytes; the added quotient breaks that. Byte 0 is 0,
    // while byte 256 is 1792 + 1, which is cut to 1.
    Bytes block(size);
    for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<std::uint8_t>(i * 7 + i / 251);
    return block;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string TextOf(const std::vector<char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Covers formatted input, a large block and the end of the announced size on one stream, then
// checks that the connection stands exactly at the next item.
TEST(ReceiveStreamBuf, ReadsTheAnnouncedBytesAndNoMore) {
    LoopbackPair pair(NativeByteOrder, kTimeOut);
    const Bytes block = Block((3 << 20) + 5);
    const Bytes announced = Concat({Text("head 42\n"), block, Text("\nQZ")});
    // Sending needs its own thread: the block may exceed what the socket buffers hold, so a send
    // from this thread could wait for ever for a reader.
    auto sender = std::async(std::launch::async, [&] { pair.client.SendRaw(Concat({announced, Text("next")})); });

    // The size leaves out the word "next", which is already on its way behind the announced bytes.
    ReceiveStreamBuf bytes(pair.com, static_cast<std::int64_t>(announced.size()));
    std::istream in(&bytes);
    std::string word;
    int number = 0;
    in >> word >> number;
    // Reading the number stops before the newline. It has to be skipped by hand, or the block
    // would begin one byte early.
    in.ignore(1);
    EXPECT_EQ(word, "head");
    EXPECT_EQ(number, 42);
    // A reader can tell what is left: the current position and the end, and nothing moves.
    const std::streamoff here = in.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
    const std::streamoff end = in.rdbuf()->pubseekoff(0, std::ios::end, std::ios::in);
    // The text "head 42" and its newline are the 8 bytes taken so far, whatever the buffer may
    // already hold beyond them.
    EXPECT_EQ(here, 8);
    EXPECT_EQ(end, static_cast<std::streamoff>(announced.size()));
    EXPECT_EQ(in.rdbuf()->pubseekpos(here, std::ios::in), here);
    // Bytes that have been consumed are gone from the socket, so going back to the start is
    // refused, while seeking to the current position succeeds.
    EXPECT_EQ(in.rdbuf()->pubseekpos(0, std::ios::in), std::streampos(-1));

    std::vector<char> received(block.size());
    in.read(received.data(), static_cast<std::streamsize>(received.size()));
    ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(block.size()));
    EXPECT_EQ(std::memcmp(block.data(), received.data(), block.size()), 0);
    in >> word;
    EXPECT_EQ(word, "QZ");
    // The bytes after the size belong to the next item.
    EXPECT_EQ(in.get(), std::char_traits<char>::eof());
    // With the announced size used up, this must take nothing more from the connection.
    bytes.Drain();
    EXPECT_FALSE(bytes.Failed());
    std::vector<char> next(4);
    // Reading past the stream buffer, straight from the connection, shows that it did not read
    // ahead into the following item.
    pair.com.ReceiveBytes(4, next.data());
    EXPECT_EQ(TextOf(next), "next");
    // Waits for the sender and passes on an exception it may have met.
    sender.get();
}

TEST(ReceiveStreamBuf, DrainTakesWhatIsLeftOfTheSize) {
    LoopbackPair pair(NetworkByteOrder, kTimeOut);
    const Bytes announced = Concat({Text("QX "), Block(2 << 20)});
    auto sender = std::async(std::launch::async, [&] { pair.client.SendRaw(Concat({announced, Text("next")})); });
    ReceiveStreamBuf bytes(pair.com, static_cast<std::int64_t>(announced.size()));
    std::istream in(&bytes);
    std::string word;
    in >> word;
    EXPECT_EQ(word, "QX");
    // Only "QX" has been read; the blank and the 2,097,152 bytes of the block are discarded, so
    // that the next item can be read from its beginning.
    bytes.Drain();
    std::vector<char> next(4);
    pair.com.ReceiveBytes(4, next.data());
    EXPECT_EQ(TextOf(next), "next");
    sender.get();
}

TEST(ReceiveStreamBuf, APeerThatGoesMidBlockEndsTheInputAndTheFailureIsKept) {
    LoopbackPair pair(NativeByteOrder, kTimeOut);
    pair.client.SendRaw(Text("head "));
    pair.client.SendRaw(Block(1 << 16));
    pair.client.Close();
    // The size announced is 16,777,216 bytes, but just 65,541 were sent before the peer closed.
    ReceiveStreamBuf bytes(pair.com, 1 << 24);
    std::istream in(&bytes);
    std::string word;
    in >> word;
    std::vector<char> received(1 << 22);
    // Asks for more than will ever arrive. The exception from the connection does not come out
    // here: the stream merely fails, and the buffer keeps the cause.
    in.read(received.data(), static_cast<std::streamsize>(received.size()));
    EXPECT_TRUE(in.fail());
    EXPECT_TRUE(bytes.Failed());
    try {
        bytes.RethrowFailure();
        ADD_FAILURE() << "no failure kept";
    } catch (const Error& e) {
        // The message ends in two blanks because an orderly close leaves no error code that has a
        // text.
        EXPECT_EQ(std::string(e.what()), "[SocketsCom::ReceiveBytes] Error in recv  ");
    }
    // Nothing more is asked of a failed connection.
    EXPECT_EQ(in.rdbuf()->sgetc(), std::char_traits<char>::eof());
    // Much of the size is still outstanding, yet draining neither tries the connection again nor
    // raises the kept failure a second time.
    EXPECT_NO_THROW(bytes.Drain());
}

TEST(SendStreamBuf, SmallPiecesAndBlocksArriveInOrder) {
    LoopbackPair pair(NetworkByteOrder, kTimeOut);
    const Bytes block = Block((2 << 20) + 3);
    const Bytes expected = Concat({Text("QZ ByteImage 7 \n"), block, Text("\nQZ")});
    // The receiver runs beside the writer for the same reason as the senders above, and waits for
    // exactly the expected number of bytes.
    auto receiver = std::async(std::launch::async, [&] { return pair.client.ReceiveRaw(expected.size()); });

    SendStreamBuf bytes(pair.com);
    std::ostream out(&bytes);
    // Small pieces and the large block that follows must keep their order, even if the two take
    // different ways to the socket.
    out << "QZ " << "ByteImage " << 7 << ' ' << '\n' << std::flush;
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    out << '\n' << std::flush << "QZ";
    // The count already includes the last "QZ", for which no flush was requested.
    EXPECT_EQ(bytes.Written(), static_cast<std::int64_t>(expected.size()));
    // Sends what may still be buffered; without it the receiver could wait for the last two bytes.
    bytes.Finish();
    EXPECT_EQ(receiver.get(), expected);
}

TEST(SendStreamBuf, APeerThatHasGoneFailsTheStreamAndTheFailureIsKept) {
    LoopbackPair pair(NativeByteOrder, kTimeOut);
    pair.client.Reset();
    SendStreamBuf bytes(pair.com);
    std::ostream out(&bytes);
    const Bytes block = Block(1 << 20);
    // The reset may arrive after the first blocks have been queued; a few blocks later it has.
    for (int i = 0; i < 256 && out; ++i) {
        // The loop ends as soon as the stream fails; its limit of 256 blocks, 256 MiB, keeps the
        // test from running on if it never does.
        out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    }
    EXPECT_TRUE(out.fail());
    EXPECT_TRUE(bytes.Failed());
    try {
        // Finish raises the kept failure, so a caller that did not check the stream after writing
        // still learns of it here.
        bytes.Finish();
        ADD_FAILURE() << "no failure kept";
    } catch (const Error& e) {
        // The text is the same whether the system reports ECONNRESET or EPIPE, since both map to
        // the code for a reset connection.
        EXPECT_EQ(std::string(e.what()), "[SocketsCom::SendBytes] Error in send Connection reset by peer");
    }
}

}  // namespace
