// korvhost end to end: the real binary on a loopback port, spoken to by the wire client.

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/fixture/korvhost_process.h"

namespace {

using namespace korv_e2e;

// Drives a real korvhost process over a loopback socket and checks, byte for byte, what comes
// back. The fixture starts a server on a free port, connects a wire client in the byte order under
// test, and at the end stops the server by request and checks its exit status. A request is a
// string, followed for some commands by counts and raw data; the reply data, if any, comes before
// a closing text answer. Since all of this shares one connection, a test must read a reply
// completely before its next request. The last tests start processes directly to check arguments
// and start-up.
std::string OrderWord(WireOrder order) { return order == WireOrder::Network ? "NetworkByteOrder" : "NativeByteOrder"; }

// The binary stream form as the format defines it, built here on its own: the header line,
// the pixel block, a line break and the end mark.
std::vector<std::uint8_t> StreamOf(const std::string& header, const std::vector<std::uint8_t>& block) {
    std::vector<std::uint8_t> stream(header.begin(), header.end());
    stream.insert(stream.end(), block.begin(), block.end());
    // The temporary string has no terminating zero, so exactly three bytes are added. For "QZ
    // ByteImage 1 2 \n" with a block of two bytes the stream is 18 + 2 + 3 = 23 bytes long.
    for (char c : std::string("\nQZ")) stream.push_back(static_cast<std::uint8_t>(c));
    return stream;
}

// A pixel block whose bytes show any shift or repetition.
std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> block(size);
    // The value is kept modulo 256. The term i * 13 alone would repeat after 256 bytes; i / 241
    // breaks that: index 0 gives 0, while index 256 gives 3328 + 1, which is 1.
    for (std::size_t i = 0; i < size; ++i) block[i] = static_cast<std::uint8_t>(i * 13 + i / 241);
    return block;
}

// A running korvhost and a client connected to it.
class Korvhost : public ::testing::TestWithParam<WireOrder> {
protected:
    // Server and client both take their byte order from the test parameter, so they agree. A
    // failed wait returns from this method before a client exists; called from SetUp, it also
    // makes the test body be skipped, while TearDown still runs.
    void Start(int timeOutSeconds = 100) {
        port = FreeLoopbackPort();
        server = std::make_unique<KorvhostProcess>(KorvhostProcess::ServerArguments(port, GetParam(), timeOutSeconds));
        ASSERT_TRUE(server->WaitUntilListening()) << server->StandardOutput() << server->StandardError();
        Reconnect();
    }
    void SetUp() override { Start(); }
    void TearDown() override {
        if (server && server->Running()) {
            // A test may end with its client dropped or closed, so the stop request goes over a
            // fresh connection.
            Reconnect();
            EXPECT_EQ(client->Request("stop"), "[StopServer] server is stopped\n{0 us}\n");
            client.reset();  // korvhost waits for the client's close before it ends
            EXPECT_EQ(server->WaitForExit(), 0);
        }
    }
    // The assignment destroys the previous client before the new one connects. Images loaded
    // earlier remain in the server, which is what lets tests check them after a dropped
    // connection.
    void Reconnect() {
        client = std::make_unique<WireClient>(GetParam());
        client->Connect(port);
    }
    // The answer without its elapsed time.
    std::string Answer() {
        const std::string answer = client->ReceiveString();
        // Cuts at the first brace: "alive\n{12 us}\n" becomes "alive\n". Without a brace, find
        // gives npos and the whole text is returned. An answer containing a brace of its own would
        // be cut there, too.
        return answer.substr(0, answer.find('{'));
    }
    // Fits requests that consist of one string and are answered by one string. Commands with
    // counts or raw data have to be spoken step by step instead.
    std::string Ask(const std::string& request) {
        client->SendString(request);
        return Answer();
    }
    // An image of the stream's binary form.
    void LoadBinary(const std::string& name, const std::vector<std::uint8_t>& stream) {
        // The order is fixed: request, byte count, then that many bytes. An empty answer means
        // success. The ASSERT leaves just this helper, so after a failure the calling test still
        // carries on.
        client->SendString("*clientread " + name);
        client->SendWord32(static_cast<std::uint32_t>(stream.size()));
        client->SendRaw(stream);
        ASSERT_EQ(Answer(), "");
    }
    std::vector<std::uint8_t> WrittenStream(const std::string& name) {
        client->SendString("*clientwrite " + name);
        // The count read here decides how many bytes belong to the stream; what follows them is
        // the answer. The check below is an EXPECT because ASSERT cannot be used in a function
        // that returns a value.
        const std::uint32_t n = client->ReceiveWord32();
        auto stream = client->ReceiveRaw(n);
        EXPECT_EQ(Answer(), "");
        return stream;
    }
    // An image of the stream's text form.
    void LoadText(const std::string& name, const std::string& text) {
        // Both the request and the image text go out as strings with a length in front, so no
        // separate byte count is sent as in LoadBinary.
        client->SendString("lreadascii " + name);
        client->SendString(text);
        ASSERT_EQ(Answer(), "");
    }

    std::uint16_t port = 0;
    std::unique_ptr<KorvhostProcess> server;
    // Declared after the server so that it is destroyed first, which closes the connection before
    // the process object goes.
    std::unique_ptr<WireClient> client;
};

TEST_P(Korvhost, EveryEchoReturnsWhatWasSent) {
    client->SendString("test *echobyte");
    client->SendRaw(std::vector<std::uint8_t>{0xA5});
    EXPECT_EQ(client->ReceiveRaw(1), std::vector<std::uint8_t>{0xA5});
    EXPECT_EQ(Answer(), "");

    client->SendString("test *echobytes");
    // With a count of zero no data is sent and none comes back: the answer follows directly.
    client->SendWord32(0);
    EXPECT_EQ(Answer(), "");

    const std::vector<std::uint8_t> bytes{1, 2, 3, 250, 0};
    client->SendString("test *echobytes");
    client->SendWord32(5);
    client->SendRaw(bytes);
    EXPECT_EQ(client->ReceiveRaw(5), bytes);
    EXPECT_EQ(Answer(), "");

    client->SendString("test *echoword16");
    client->SendWord16(0x1234);
    EXPECT_EQ(client->ReceiveWord16(), 0x1234);
    EXPECT_EQ(Answer(), "");

    // The bytes come back exactly as they went out, in either order.
    client->SendString("test *echowords16");
    client->SendWord32(3);
    // Built as raw bytes so that the comparison is made on the wire form, not on decoded values.
    // In network order 1, 2, 65535 are 00 01 00 02 FF FF, six bytes for a count of three.
    std::vector<std::uint8_t> words16;
    for (std::uint16_t v : {1, 2, 65535}) {
        const auto w = client->EncodeWord16(v);
        words16.insert(words16.end(), w.begin(), w.end());
    }
    client->SendRaw(words16);
    EXPECT_EQ(client->ReceiveRaw(6), words16);
    EXPECT_EQ(Answer(), "");

    client->SendString("test *echoword32");
    client->SendWord32(0xDEADBEEF);
    EXPECT_EQ(client->ReceiveWord32(), 0xDEADBEEFu);
    EXPECT_EQ(Answer(), "");

    client->SendString("test *echowords32");
    client->SendWord32(2);
    client->SendWords32({7, 0x80000000u});
    EXPECT_EQ(client->ReceiveWords32(2), (std::vector<std::uint32_t>{7, 0x80000000u}));
    EXPECT_EQ(Answer(), "");

    // The longest text accepted: 4094 characters and the terminating zero make 4095 bytes. The
    // next test sends one character more and is refused. This command has no length in front, so
    // the zero marks the end and must be sent.
    const std::string text(4094, 't');
    client->SendString("test *echotext");
    client->SendRaw(text.c_str(), text.size() + 1);
    const auto echoed = client->ReceiveRaw(text.size() + 1);
    EXPECT_EQ(std::string(echoed.begin(), echoed.end() - 1), text);
    EXPECT_EQ(echoed.back(), 0);
    EXPECT_EQ(Answer(), "");

    client->SendString("test *echostring");
    client->SendString("");
    // The length of a string on the wire includes its terminating zero, so an empty string has
    // length 1 and one zero byte.
    EXPECT_EQ(client->ReceiveWord32(), 1u);
    EXPECT_EQ(client->ReceiveRaw(1), std::vector<std::uint8_t>{0});
    EXPECT_EQ(Answer(), "");

    client->SendString("test *echostring");
    client->SendString("korv");
    EXPECT_EQ(client->ReceiveString(), "korv");
    EXPECT_EQ(Answer(), "");
}

TEST_P(Korvhost, TransportRefusalsDropTheConnectionAndTheNextClientIsServed) {
    // One character more than the echo buffer holds.
    const std::string text(4095, 't');
    client->SendString("test *echotext");
    client->SendRaw(text.c_str(), text.size() + 1);
    EXPECT_NE(client->WaitForEnd(), ConnectionEnd::StillOpen);

    Reconnect();
    // Just a length is sent, with no text behind it, so the server has nothing but the number to
    // refuse.
    client->SendLength(30'000'001);
    EXPECT_NE(client->WaitForEnd(), ConnectionEnd::StillOpen);

    Reconnect();
    client->SendString("test *echobytes");
    client->SendWord32(0xFFFFFFFF);  // -1
    // The whole string is compared, because this error text carries no elapsed time. It arrives
    // before the connection ends, so it has to be read before waiting for the end.
    EXPECT_EQ(client->ReceiveString(), "[EchoBytes] count < 0: -1\n");
    EXPECT_NE(client->WaitForEnd(), ConnectionEnd::StillOpen);

    Reconnect();
    EXPECT_EQ(Ask("test echo alive"), "alive\n");
    EXPECT_NE(server->StandardError().find("[SocketsCom::ReceiveText] buffer too small"), std::string::npos);
}

TEST_P(Korvhost, ImageStreamsGoOutAndComeBackUnchanged) {
    client->SendString("*setrgb888image img camera");
    client->SendWord32(2);
    client->SendWord32(2);
    // The first pixel has four different bytes, so a byte swap or a shifted channel would show.
    const std::vector<std::uint32_t> pixels{0x00010203, 0x00FF0000, 0x0000FF00, 0x000000FF};
    client->SendWords32(pixels);
    EXPECT_EQ(Answer(), "");

    client->SendString("*getas888 img");
    // The count is in pixels here: 2 x 2 gives 4, followed by four 32-bit words in the
    // connection's byte order.
    EXPECT_EQ(client->ReceiveWord32(), 4u);
    EXPECT_EQ(client->ReceiveWords32(4), pixels);
    EXPECT_EQ(Answer(), "");

    client->SendString("*clientwrite img");
    const std::uint32_t n = client->ReceiveWord32();
    const std::vector<std::uint8_t> stream = client->ReceiveRaw(n);
    EXPECT_EQ(Answer(), "");
    EXPECT_EQ(std::string(stream.begin(), stream.begin() + 2), "QZ");

    client->SendString("*clientread copy");
    client->SendWord32(n);
    client->SendRaw(stream);
    EXPECT_EQ(Answer(), "");
    client->SendString("*clientwrite copy");
    // An ASSERT, since reading n bytes after a different count would lose step with the replies
    // that follow.
    ASSERT_EQ(client->ReceiveWord32(), n);
    EXPECT_EQ(client->ReceiveRaw(n), stream);
    EXPECT_EQ(Answer(), "");

    client->SendString("lwriteascii img ascii");
    const std::string text = client->ReceiveString();
    EXPECT_EQ(Answer(), "");
    EXPECT_NE(text.find("RGB888Image 2 2"), std::string::npos) << text;
    // The text written for one image is read back as another; writing that one must give the same
    // text, so both directions are checked together.
    LoadText("fromtext", text);
    client->SendString("lwriteascii fromtext");
    EXPECT_EQ(client->ReceiveString(), text);
    EXPECT_EQ(Answer(), "");

    // The display record of a colour image: RGB888 pixels in memory order.
    client->SendString("*displayimage img 1");
    // The record starts with the reduce factor in effect, then come the type, a second string,
    // height, width, the byte count and the pixels. The 16 bytes are 2 x 2 pixels of 4 bytes.
    EXPECT_EQ(client->ReceiveWord32(), 1u);
    EXPECT_EQ(client->ReceiveString(), "RGB888Image");
    EXPECT_EQ(client->ReceiveString(), "Default");
    EXPECT_EQ(client->ReceiveWord32(), 2u);
    EXPECT_EQ(client->ReceiveWord32(), 2u);
    ASSERT_EQ(client->ReceiveWord32(), 16u);
    const auto shown = client->ReceiveRaw(16);
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint32_t word = 0;
        // These pixels are in the server's memory order even on a network order connection, so
        // they are copied into a host word. ReceiveWords32 would decode them in the connection's
        // order.
        std::memcpy(&word, shown.data() + 4 * i, 4);
        EXPECT_EQ(word, pixels[i]);
    }
    EXPECT_EQ(Answer(), "");
}

TEST_P(Korvhost, BinaryStreamsOfEveryLayoutComeBackByteForByte) {
    // Blocks beyond a megabyte go straight between the socket and the image, and pixels that
    // the format swaps pass through the bounded buffer several times over.
    struct Case {
        const char* header;
        // Height times width times the bytes of a pixel: RGB161616Image 2 2 takes 2 x 2 x 6 = 24.
        // For the multi-channel image the width already counts the bands, so 2 x 6 bytes are 12,
        // not 36.
        std::size_t blockSize;
    };
    for (const Case& c : {Case{"QZ ByteImage 700 1500 \n", 700 * 1500}, Case{"QZ Int8Image 2 3 \n", 6},
                          Case{"QZ Int16Image 3 5 \n", 30}, Case{"QZ Int32Image 600 700 \n", 600 * 700 * 4},
                          Case{"QZ FloatImage 1 3 \n", 12}, Case{"QZ DoubleImage 2 1 \n", 16},
                          Case{"QZ ComplexFloatImage 1 2 \n", 16}, Case{"QZ ComplexDoubleImage 1 2 \n", 32},
                          Case{"QZ RGB888Image 2 3 \n", 24}, Case{"QZ YUV888Image 1 1 \n", 4},
                          Case{"QZ RGB161616Image 2 2 \n", 24}, Case{"QZ HSV161616Image 1 3 \n", 18},
                          Case{"QZ MC 3 ByteImage 2 6 \n", 12}}) {
        SCOPED_TRACE(c.header);
        const auto stream = StreamOf(c.header, Pattern(c.blockSize));
        // The same name is used for each case, so a load also has to replace an image of another
        // type and size.
        LoadBinary("x", stream);
        EXPECT_EQ(WrittenStream("x"), stream);
    }
}

TEST_P(Korvhost, StreamPixelsAndTypedArraysMeanWhatTheFormatSays) {
    // 16-bit pixels lie in network order in the stream, whatever the connection's order.
    LoadBinary("s", StreamOf("QZ Int16Image 1 2 \n", {0xFF, 0xFE, 0x01, 0x02}));
    client->SendString("*getasint32 s");
    ASSERT_EQ(client->ReceiveWord32(), 2u);
    EXPECT_EQ(client->ReceiveWords32(2), (std::vector<std::uint32_t>{0xFFFFFFFE, 0x0102}));
    EXPECT_EQ(Answer(), "");

    // Signed 8-bit pixels widen with their sign, across several pieces of the bounded buffer.
    const std::size_t n = 1200 * 1000;
    const auto block = Pattern(n);
    LoadBinary("i8", StreamOf("QZ Int8Image 1200 1000 \n", block));
    client->SendString("*getasint32 i8");
    ASSERT_EQ(client->ReceiveWord32(), n);
    const auto words = client->ReceiveWords32(n);
    EXPECT_EQ(Answer(), "");
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // The step through int32_t extends the sign before the value becomes unsigned: block[10]
        // is 130, which is -126 as int8_t and 0xFFFFFF82 as a word. Mismatches are counted so that
        // a failure gives one message, not up to 1,200,000.
        wrong += words[i] != static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(block[i])));
    }
    EXPECT_EQ(wrong, 0u);
}

TEST_P(Korvhost, ARefusedStreamLeavesTheImageThatWasThere) {
    const auto original = StreamOf("QZ ByteImage 1 2 \n", {8, 9});
    LoadBinary("b", original);
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string answer;
    };
    std::vector<std::uint8_t> junk = Pattern(3 << 20);
    junk[0] = 'X';
    // In the case with the short block, 13 is the ten pattern bytes plus the three bytes of
    // "\nQZ", which are read as pixels because the header announces 1,000,000.
    for (const Case& c : {
             // Junk of several megabytes: all of it is taken before the answer.
             Case{junk, "[Image::ReadFromStream] invalid start mark:"},
             // A header that promises more pixels than the count holds: refused before any
             // pixel memory is allocated.
             Case{StreamOf("QZ ByteImage 1000 1000 \n", Pattern(10)),
                  "[NumImage::ReadBinFromStream] read error, nr read = 13\n"},
             Case{StreamOf("QZ NoSuchImage 1 1 \n", {1}), "[CreateNewImage] invalid imageType NoSuchImage\n"},
         }) {
        client->SendString("*clientread b");
        client->SendWord32(static_cast<std::uint32_t>(c.bytes.size()));
        client->SendRaw(c.bytes);
        // Taken with ReceiveString because these errors are compared as they are sent. The
        // start-mark case gives just the beginning of its text, hence the prefix check.
        const std::string answer = client->ReceiveString();
        EXPECT_TRUE(answer.starts_with(c.answer)) << answer;
        EXPECT_NE(client->WaitForEnd(), ConnectionEnd::StillOpen);
        Reconnect();
        EXPECT_EQ(WrittenStream("b"), original);
    }

    client->SendString("*clientread b");
    client->SendWord32(0);
    EXPECT_EQ(client->ReceiveString(), "[ClientRead] byte count must be > 0: 0\n");
    Reconnect();

    // Bytes after the end mark, within the count, are taken and dropped: the next request is
    // served on the same connection.
    auto longer = StreamOf("QZ ByteImage 1 2 \n", {1, 2});
    // The count sent becomes 26 while the end mark closes at byte 23. If the last three bytes
    // stayed in the socket, the next request would be read out of step.
    longer.insert(longer.end(), {' ', 'x', 'y'});
    LoadBinary("c", longer);
    EXPECT_EQ(WrittenStream("c"), StreamOf("QZ ByteImage 1 2 \n", {1, 2}));
}

TEST_P(Korvhost, DisplayAtFactorOneLeavesTheImageAsItWas) {
    for (const char* header : {"QZ RGB161616Image 2 2 \n", "QZ HSV888Image 2 2 \n", "QZ YUV161616Image 2 2 \n"}) {
        SCOPED_TRACE(header);
        // Four pixels take 6 bytes each in the 161616 types and 4 bytes each in the 888 types. The
        // display record below has 16 bytes for both, so it is a converted form, and the stored
        // image must not take it over.
        const std::size_t size = std::string(header).find("161616") != std::string::npos ? 24 : 16;
        const auto stream = StreamOf(header, Pattern(size));
        LoadBinary("c", stream);
        client->SendString("*displayimage c 1");
        EXPECT_EQ(client->ReceiveWord32(), 1u);
        // Both strings are read although their content is not checked, because the height and
        // width come after them.
        client->ReceiveString();
        client->ReceiveString();
        EXPECT_EQ(client->ReceiveWord32(), 2u);
        EXPECT_EQ(client->ReceiveWord32(), 2u);
        ASSERT_EQ(client->ReceiveWord32(), 16u);
        client->ReceiveRaw(16);
        EXPECT_EQ(Answer(), "");
        EXPECT_EQ(WrittenStream("c"), stream);
    }

    // A large grey image goes out at its full size.
    LoadBinary("g", StreamOf("QZ ByteImage 1100 1000 \n", Pattern(1100 * 1000)));
    client->SendString("*displayimage g 1");
    EXPECT_EQ(client->ReceiveWord32(), 1u);
    EXPECT_EQ(client->ReceiveString(), "ByteImage");
    client->ReceiveString();
    EXPECT_EQ(client->ReceiveWord32(), 1100u);
    EXPECT_EQ(client->ReceiveWord32(), 1000u);
    ASSERT_EQ(client->ReceiveWord32(), 1100u * 1000u);
    client->ReceiveRaw(1100 * 1000);
    EXPECT_EQ(Answer(), "");
}

TEST_P(Korvhost, A16BitImageThroughTextTypedArraysHistogramsAndUserCommands) {
    LoadText("s", "QZ Int16Image 2 2\n-1 0\n0 2\nQZ");
    client->SendString("*getasint32 s");
    ASSERT_EQ(client->ReceiveWord32(), 4u);
    EXPECT_EQ(client->ReceiveWords32(4), (std::vector<std::uint32_t>{0xFFFFFFFF, 0, 0, 2}));
    EXPECT_EQ(Answer(), "");

    struct HistogramCase {
        const char* type;
        std::uint32_t mean;
        std::vector<std::uint32_t> bins;
    };
    // The pixels are -1, 0, 0, 2, so the bins run from -1 to 2. Frequencies are 1, 2, 0, 1 and
    // their running sums 1, 3, 3, 4. The mean 0.25 is sent as the integer 0.
    for (const HistogramCase& c : {HistogramCase{"HistogramFrequency", 0, {1, 2, 0, 1}},
                                   HistogramCase{"HistogramPartialSum", 0, {1, 3, 3, 4}}}) {
        client->SendString(std::string("*histogram s ") + c.type);
        EXPECT_EQ(client->ReceiveWord32(), 0xFFFFFFFFu) << c.type;
        EXPECT_EQ(client->ReceiveWord32(), 2u);
        EXPECT_EQ(client->ReceiveWord32(), c.mean);
        // No count precedes the bins; the client derives it from the first two words as maximum -
        // minimum + 1, here 2 - (-1) + 1 = 4.
        EXPECT_EQ(client->ReceiveWords32(4), c.bins) << c.type;
        EXPECT_EQ(Answer(), "");
    }

    EXPECT_EQ(Ask("usersetall s 70000"), "example of a result string");
    client->SendString("*getasint32 s");
    ASSERT_EQ(client->ReceiveWord32(), 4u);
    // 70000 does not fit a 16-bit pixel and wraps: 70000 - 65536 = 4464. The parentheses make a
    // vector of four such values; braces would make one of the two values 4 and 4464.
    EXPECT_EQ(client->ReceiveWords32(4), (std::vector<std::uint32_t>(4, 4464)));
    EXPECT_EQ(Answer(), "");

    client->SendString("*histogram s HistogramFrequency");
    EXPECT_EQ(client->ReceiveWord32(), 4464u);
    EXPECT_EQ(client->ReceiveWord32(), 4464u);
    EXPECT_EQ(client->ReceiveWord32(), 4464u);
    EXPECT_EQ(client->ReceiveWords32(1), std::vector<std::uint32_t>{4});
    EXPECT_EQ(Answer(), "");
}

TEST_P(Korvhost, GreyDisplayRecordsAndTheirRefusals) {
    LoadText("b", "QZ ByteImage 2 3\n1 2 3\n4 5 6\nQZ");
    client->SendString("*displayimage b 1");
    EXPECT_EQ(client->ReceiveWord32(), 1u);
    EXPECT_EQ(client->ReceiveString(), "ByteImage");
    EXPECT_FALSE(client->ReceiveString().empty());
    EXPECT_EQ(client->ReceiveWord32(), 2u);
    EXPECT_EQ(client->ReceiveWord32(), 3u);
    ASSERT_EQ(client->ReceiveWord32(), 6u);
    client->ReceiveRaw(6);
    EXPECT_EQ(Answer(), "");

    // A factor above the height comes down to it: 2 x 3 by 1/2 gives 1 x 2.
    client->SendString("*displayimage b 3");
    EXPECT_EQ(client->ReceiveWord32(), 2u);
    EXPECT_EQ(client->ReceiveString(), "ByteImage");
    client->ReceiveString();
    // Height and width stay those of the stored image. The reduced size shows in the byte count
    // alone, 1 x 2 = 2.
    EXPECT_EQ(client->ReceiveWord32(), 2u);
    EXPECT_EQ(client->ReceiveWord32(), 3u);
    ASSERT_EQ(client->ReceiveWord32(), 2u);
    client->ReceiveRaw(2);
    EXPECT_EQ(Answer(), "");

    client->SendString("*displayimage b 0");
    EXPECT_EQ(client->ReceiveString(), "[DisplayImage] reduceFactor < 1\n");
    EXPECT_NE(client->WaitForEnd(), ConnectionEnd::StillOpen);

    Reconnect();
    // The refused display ended the connection, not the image: a new client still finds b with its
    // six pixels.
    EXPECT_EQ(Ask("testmconechanimage b"), "false");
    client->SendString("*getasint32 b");
    ASSERT_EQ(client->ReceiveWord32(), 6u);
    EXPECT_EQ(client->ReceiveWords32(6), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(Answer(), "");
}

TEST_P(Korvhost, MultiChannelImagesShowTheirRawBufferOrOneBand) {
    LoadText("mc", "QZ MC 3 ByteImage 1 6\n0 1 2 3 4 5\nQZ");
    const auto shown = [&](std::uint32_t width) {
        client->SendString("*displayimage mc 1");
        EXPECT_EQ(client->ReceiveWord32(), 1u);
        EXPECT_EQ(client->ReceiveString(), "ByteImage");
        client->ReceiveString();
        EXPECT_EQ(client->ReceiveWord32(), 1u);
        EXPECT_EQ(client->ReceiveWord32(), width);
        const std::uint32_t n = client->ReceiveWord32();
        // A wrong count fails the test, but the n bytes announced are still read, so the following
        // answers stay in step.
        EXPECT_EQ(n, width);
        client->ReceiveRaw(n);
        EXPECT_EQ(Answer(), "");
    };
    shown(6);  // Raw: the stored buffer as one wide grey image
    EXPECT_EQ(Ask("testmconechanimage mc"), "false");
    EXPECT_EQ(Ask("setmcdisplay OneChan"), "");
    EXPECT_EQ(Ask("testmconechanimage mc"), "true");
    EXPECT_EQ(Ask("setmgrayscalemapping 7"), "");  // beyond the bands: the middle one
    // Six stored values in three bands make two pixels per band, so one band is two wide.
    shown(2);
    EXPECT_EQ(Ask("setmcdisplay Raw"), "");
}

TEST_P(Korvhost, RealImagesAndTypeRefusals) {
    LoadText("f", "QZ FloatImage 1 2\n1.5 2.5\nQZ");
    // An unsupported type is an answer, not an error: the connection stays.
    EXPECT_EQ(Ask("*getasint32 f"), "[GetAsInt32] does not support image type FloatImage");
    EXPECT_EQ(Ask("*histogram f HistogramFrequency"), "[BinHistogram] does not support image type FloatImage");
    client->SendString("*getasfloat f");
    // Unlike the count of *getasint32, this one is in bytes: two floats are 8. The values are
    // compared as bit patterns, so no rounding is involved.
    ASSERT_EQ(client->ReceiveWord32(), 8u);
    EXPECT_EQ(client->ReceiveWords32(2),
              (std::vector<std::uint32_t>{std::bit_cast<std::uint32_t>(1.5f), std::bit_cast<std::uint32_t>(2.5f)}));
    EXPECT_EQ(Answer(), "");

    client->SendString("*getasdouble f");
    EXPECT_EQ(client->ReceiveString(), "[GetAsDouble] not a DoubleImage:f\n");
}

TEST_P(Korvhost, ArraysAsText) {
    struct Case {
        std::string text;
        std::string count;
        std::string lines;
    };
    // A line break ends a line, so a last one adds no empty line, while an empty line in the
    // middle counts. An unfinished last line counts as well and gets its break on writing; a
    // carriage return stays part of the line.
    for (const Case& c : {Case{"x\ny\n", "2", "x\ny\n"}, Case{"x\n\ny", "3", "x\n\ny\n"}, Case{"", "0", ""},
                          Case{"a\r\nb", "2", "a\r\nb\n"}}) {
        client->SendString("larrayfromfile &$a");
        client->SendString(c.text);
        EXPECT_EQ(Answer(), c.count);
        EXPECT_EQ(Ask("larraytofile &$a"), c.lines);
    }
}

TEST_P(Korvhost, FaultsLeaveTheWorkspaceIntact) {
    LoadText("b", "QZ ByteImage 1 2\n8 9\nQZ");
    const auto imageIsIntact = [&] {
        Reconnect();
        client->SendString("*getasint32 b");
        ASSERT_EQ(client->ReceiveWord32(), 2u);
        EXPECT_EQ(client->ReceiveWords32(2), (std::vector<std::uint32_t>{8, 9}));
        EXPECT_EQ(Answer(), "");
    };

    // The client goes in the middle of an image it announced.
    client->SendString("*clientread b");
    client->SendWord32(1000);
    // Ten of the 1000 announced bytes are sent before the close, so the read cannot be completed
    // and b must keep its old pixels.
    client->SendRaw(std::vector<std::uint8_t>(10, 'Q'));
    client->Close();
    imageIsIntact();

    // The client resets while the server sends it a large image.
    client->SendString("*setrgb888image big test");
    client->SendWord32(1000);
    client->SendWord32(1000);
    client->SendWords32(std::vector<std::uint32_t>(1'000'000, 0x00102030));
    EXPECT_EQ(Answer(), "");
    client->SendString("*clientwrite big");
    // Reading the count first makes sure that the server has begun its reply; the pixels alone are
    // 4,000,000 bytes, which are left unread at the reset.
    client->ReceiveWord32();
    client->Reset();
    imageIsIntact();

    // A height and width that cannot be an image are refused before anything is received.
    client->SendString("*setrgb888image huge test");
    client->SendWord32(100000);
    client->SendWord32(100000);
    // A search backwards from position 0 can match just at the start, so this tests for a prefix.
    // The product is 10,000,000,000 pixels, more than 32 bits can hold.
    EXPECT_EQ(client->ReceiveString().rfind("[SetRGB888Image] image of 100000 x 100000 pixels is too large", 0), 0u);
    imageIsIntact();
}

// The calibration of each of these operations measures its benchmark and stores a factor: the
// threshold 50000 over the pixels at which the parallel run stops paying (at most 0.95 x 4900),
// or over 2147483647 when it never pays, which is still above 2e-5.
TEST_P(Korvhost, TheLastBenchmarksCalibrate) {
    EXPECT_NE(Ask("setnrthreads 2"), "");
    EXPECT_EQ(Ask("setmcpimagesize 4900"), "");
    const struct {
        const char* op;
        double builtIn;
    } cases[] = {{"LUT", 0.3},          {"LUTVector", 1},       {"Not", 0.2},      {"SumIntPixels", 0.3},
                 {"CalcHistogramROI", 1}, {"BACalcBasic", 1},   {"BACalcBasicExtremes", 1},
                 {"BAWeightedCoG", 1},  {"Remainder", 1},        {"FastRGBToHSV", 0.5}, {"FastYUVToHSV", 0.5}};
    for (const auto& c : cases) {
        const std::string answer = Ask(std::string("calibmcpop ") + c.op);
        std::istringstream values(answer);
        double best = 0, last = 0, defaultVal = 0;
        // Three numbers must be readable from the answer; an error text fails here and is printed
        // with the operation's name.
        ASSERT_TRUE(values >> best >> last >> defaultVal) << c.op << ": " << answer;
        EXPECT_EQ(defaultVal, c.builtIn) << c.op;
        // The measured factor and the built-in one: the larger is best, the smaller last.
        EXPECT_TRUE(best == c.builtIn || last == c.builtIn) << c.op << ": " << answer;
        EXPECT_GE(best, c.builtIn) << c.op;
        EXPECT_LE(last, c.builtIn) << c.op;
        // 50000 / 2147483647 is about 2.33e-5, so the factor of an operation that never pays still
        // passes this bound.
        EXPECT_GE(last, 2e-5) << c.op;
    }
}

// Runs each Korvhost test once per byte order. The generated names may hold just letters, digits
// and underscores, which the words from OrderWord satisfy.
INSTANTIATE_TEST_SUITE_P(ByteOrders, Korvhost, ::testing::Values(WireOrder::Network, WireOrder::Native),
                         [](const auto& info) { return OrderWord(info.param); });

// A server with a short time-out drops a client that stalls in the middle of a transfer.
class StallingClient : public Korvhost {
protected:
    // One second in place of the default 100, so that the drop comes soon enough for a test to
    // wait for it.
    void SetUp() override { Start(1); }
};

TEST_P(StallingClient, IsDroppedAfterTheTimeOutAndTheNextClientIsServed) {
    LoadText("b", "QZ ByteImage 1 1\n5\nQZ");
    client->SendString("test *echobytes");
    // Ten bytes are announced and three sent; the client then stays connected but silent, so it is
    // the server that must end the connection.
    client->SendWord32(10);
    client->SendRaw(std::vector<std::uint8_t>{1, 2, 3});
    EXPECT_NE(client->WaitForEnd(), ConnectionEnd::StillOpen);
    Reconnect();
    client->SendString("*getasint32 b");
    ASSERT_EQ(client->ReceiveWord32(), 1u);
    EXPECT_EQ(client->ReceiveWords32(1), std::vector<std::uint32_t>{5});
    EXPECT_EQ(Answer(), "");
}

// The instantiation above covers tests written for Korvhost itself; this derived fixture needs its
// own.
INSTANTIATE_TEST_SUITE_P(ByteOrders, StallingClient, ::testing::Values(WireOrder::Network, WireOrder::Native),
                         [](const auto& info) { return OrderWord(info.param); });

// The command line.
struct CommandLineCase {
    std::vector<std::string> arguments;
    int status;
    std::string output;  // expected somewhere in the standard output
};

class CommandLine : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, EndsWithItsStatus) {
    KorvhostProcess process(GetParam().arguments);
    // The exit is awaited before the output is examined, so text printed just before the end is
    // included.
    EXPECT_EQ(process.WaitForExit(), GetParam().status);
    EXPECT_NE(process.StandardOutput().find(GetParam().output), std::string::npos) << process.StandardOutput();
}

const std::string kUsage =
    "usage: korvhost <port> <byteorder> <timeout> <maxhissize> <EchoOn|EchoOff> <autoStartScript|noautostartscript> "
    "<(no)debug>";

// Eight arguments are one more than the usage line names, and there the prompt must follow the
// usage text directly. The last two forms leave off trailing arguments, yet are refused for a bad
// value, not for their number.
INSTANTIATE_TEST_SUITE_P(
    Forms, CommandLine,
    ::testing::Values(CommandLineCase{{"?"}, 1, kUsage}, CommandLineCase{{"-?"}, 1, kUsage},
                      CommandLineCase{{"1", "2", "3", "4", "5", "6", "7", "8"}, 1, kUsage + "hit the enter key"},
                      CommandLineCase{{"2066", "BigEndian"},
                                      1,
                                      "[StrToEnum] illegal value for parameter, value = BigEndian\nserver aborted\n"},
                      CommandLineCase{{"2066", "NativeByteOrder", "100", "0", "EchoMaybe"}, 1, "server aborted"}));

TEST(StartUp, BannerShowsTheSettingsAndAnAutoStartScriptDoesNotStopTheServer) {
    const std::uint16_t port = FreeLoopbackPort();
    // An auto-start script other than stopafterautostart.qzs never keeps the server from serving.
    KorvhostProcess server({std::to_string(port), "NetworkByteOrder", "20", "0", "EchoOff", "autostart.qzs"});
    ASSERT_TRUE(server.WaitUntilListening()) << server.StandardOutput();
    // The output is taken once the server listens, so the lines checked below must have been
    // printed by then.
    const std::string out = server.StandardOutput();
    EXPECT_NE(out.find("port=" + std::to_string(port) + " byteorder=NetworkByteOrder timeout=20\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Korvane server V3.47 "), std::string::npos);
    EXPECT_NE(out.find("autostart.qzs"), std::string::npos);
    EXPECT_NE(out.find("usersetall whitebalanceraw "), std::string::npos);

    // A second server on the same port cannot listen and says so.
    KorvhostProcess second({std::to_string(port)});
    EXPECT_NE(second.WaitForExit(), 0);
    EXPECT_NE(second.StandardOutput().find("Fatal error in server"), std::string::npos);
    EXPECT_FALSE(second.StandardError().empty());

    {
        // The inner block destroys this client before the wait below; korvhost waits for the
        // client to close, so an open connection would hold up its exit.
        WireClient client(WireOrder::Network);
        client.Connect(port);
        EXPECT_EQ(client.Request("stop"), "[StopServer] server is stopped\n{0 us}\n");
    }
    EXPECT_EQ(server.WaitForExit(), 0);
}

}  // namespace
