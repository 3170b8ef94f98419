// The link's transfers beyond one line of text: display blocks, typed arrays, histograms,
// image files on either side, and the echo tests of the wire encodings.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/text_files.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

// Largest block the front end accepts from a peer; the server's own limits are far below.
constexpr std::int64_t kMaxBlockBytes = std::int64_t{1} << 31;

[[noreturn]] void InsaneBlock(const std::string& what) { TSocketsCom::RaiseError("insane " + what, 0); }

// The text between the first two double quotes of a file name, or the name itself.
std::string UnquotedFileName(const std::string& fileName) {
    // For a name such as "\"my file.img\" rest" the result is "my file.img"; text outside the
    // quotes is ignored.
    const auto first = fileName.find('"');
    if (first == std::string::npos) return fileName;
    const auto second = fileName.find('"', first + 1);
    // An opening quote without its partner leaves the end of the name unknown, so it is refused
    // instead of guessed.
    if (second == std::string::npos) throw EServerInterface("file name with single quote" + fileName);
    return fileName.substr(first + 1, second - first - 1);
}

bool Holds(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

// Adding 0.5 before the cut rounds to the nearest size: 100 rows at factor 3 give 33, 5 rows at
// factor 2 give 3, and 1 row at factor 4 gives 0. The factor must not be 0.
std::int32_t ReducedSize(std::int32_t n, std::int32_t reduceFactor) {
    return static_cast<std::int32_t>(n * (1.0 / reduceFactor) + 0.5);
}

// Called before the caller's buffer is written, so a count that differs from its size stops the
// transfer first. The unit depends on the command: pixels, 16-bit values or bytes.
void TServerInterface::ExpectCount(std::int32_t expected) {
    if (ReceiveWord32() != expected) HandleCommError("incorrect buf size");
}

// Unlike ExecCmd, this leaves the answer and its time out of the panels. An error answer raises,
// so a returned text comes from a request that succeeded.
std::string TServerInterface::Query(const std::string& request) {
    std::string answer;
    Exchange(true, [&] {
        SendRequest(request);
        ReceiveAnswer(false, answer);
    });
    return answer;
}

DisplayBlock TServerInterface::FetchDisplayBlock(const std::string& imageName, int reduceFactor) {
    // Checked outside the guard, because DisplayGuarded does no check of its own and a missing
    // connection found inside it would start the recovery routine.
    RequireConnection();
    DisplayBlock block;
    BusyBracket busy(shell_, false);
    DisplayGuarded([&] {
        SendRequest("*displayimage " + imageName + " " + std::to_string(reduceFactor));
        // The reads follow the order on the wire: factor, type, LUT name, height, width, byte
        // count, pixels, then the text answer. Changing the order would misread everything after
        // it.
        block.reduceFactor = ReceiveWord32();
        block.imageType = ReceiveString();
        block.lutName = ReceiveString();
        block.height = ReceiveWord32();
        block.width = ReceiveWord32();
        const std::int32_t byteCount = ReceiveWord32();
        // The factor is tested before ReducedSize divides by it.
        if (block.reduceFactor < 1 || block.height < 0 || block.width < 0) InsaneBlock("display block header");
        const bool colour = IsColorImageType(block.imageType);
        // A colour image of 100 x 50 at factor 2 must bring 50 * 25 * 4 = 5000 bytes, a byte image
        // of that size 1250.
        const std::int64_t expected = std::int64_t{ReducedSize(block.height, block.reduceFactor)} *
                                      ReducedSize(block.width, block.reduceFactor) * (colour ? 4 : 1);
        // A refused block still has its pixels unread on the link. The guard's reconnect discards
        // them, so that they are not taken for the next answer.
        if (byteCount != expected || expected > kMaxBlockBytes) {
            InsaneBlock("display block size: " + std::to_string(byteCount));
        }
        if (colour) {
            // The server sends its pixels as they lie in memory, whatever the byte order of
            // the link: packed colours stored little-endian.
            std::vector<std::uint8_t> raw(static_cast<std::size_t>(byteCount));
            ReceiveBytes(byteCount, raw.data());
            block.colours.resize(raw.size() / 4);
            for (std::size_t i = 0; i < block.colours.size(); ++i) {
                // The bytes 11 22 33 44 (hex) become 0x44332211. They are widened to unsigned
                // first, because shifting a byte of 128 or more by 24 would overflow a signed int.
                const std::uint8_t* p = &raw[4 * i];
                block.colours[i] = static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                                             std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
            }
        } else {
            block.bytes.resize(static_cast<std::size_t>(byteCount));
            ReceiveBytes(byteCount, block.bytes.data());
        }
        std::string answer;
        // The closing answer has to be read although its text is not used; left on the link, it
        // would be taken as the answer to the next request.
        ReceiveAnswer(false, answer);
    });
    return block;
}

DisplayBlock TServerInterface::GetDisplayImageGamma(const std::string& imageName, int height, int width,
                                                   double gamma) {
    static constexpr const char* kWorkingImage = "__tmpDisplayToImage";
    // Tested here for the same reason as in FetchDisplayBlock: a missing connection is no case for
    // the recovery routine.
    RequireConnection();
    DisplayBlock block;
    BusyBracket busy(shell_, true);
    DisplayGuarded([&] {
        std::string answer;
        ExecCmd("zoom " + imageName + " " + kWorkingImage + " " + std::to_string(height) + " " +
                    std::to_string(width) + " BilinearPixelInterpolation",
                true, answer);
        // A gamma this close to 1 saves a request: 1.000005 is skipped, 1.001 is sent.
        if (std::abs(gamma - 1.0) > 0.00001) {
            std::string command = "gamma ";
            command += kWorkingImage;
            command += " " + FloatToStr(gamma);
            ExecCmd(command, true, answer);
        }
        // Factor 1, since the zoom has already brought the image to the wanted size.
        block = FetchDisplayBlock(kWorkingImage, 1);
        std::string command = "delete ";
        command += kWorkingImage;
        // Comes after the fetch, which still needs the working image.
        ExecCmd(command, true, answer);
    });
    return block;
}

// The buffer must have room for n words. The server's count is compared with n before the first
// word is stored.
void TServerInterface::GetAsInt32(std::int32_t* buffer, int n, const std::string& imageName) {
    Exchange(true, [&] {
        SendRequest("*getasint32 " + imageName);
        ExpectCount(n);
        ReceiveWords32(n, buffer);
        std::string answer;
        ReceiveAnswer(false, answer);
    });
}

// Each pixel arrives as one packed word, so the count is n and not three times n.
void TServerInterface::GetAs888(std::int32_t* buffer, int n, const std::string& imageName) {
    Exchange(true, [&] {
        SendRequest("*getas888 " + imageName);
        ExpectCount(n);
        ReceiveWords32(n, buffer);
        std::string answer;
        ReceiveAnswer(false, answer);
    });
}

// Three 16-bit values per pixel, and the count is in values: 100 pixels announce 300. The buffer
// must hold 3 * n of them.
void TServerInterface::GetAs161616(std::int16_t* buffer, int n, const std::string& imageName) {
    Exchange(true, [&] {
        SendRequest("*getas161616 " + imageName);
        ExpectCount(3 * n);
        ReceiveWords16(3 * n, buffer);
        std::string answer;
        ReceiveAnswer(false, answer);
    });
}

// Here the count is in bytes, 400 for 100 pixels, while the read below counts 32-bit words. The
// floats are received as words of the same size, which the assertion ensures.
void TServerInterface::GetAsFloat(float* buffer, int n, const std::string& imageName) {
    static_assert(sizeof(float) == 4);
    Exchange(true, [&] {
        SendRequest("*getasfloat " + imageName);
        ExpectCount(4 * n);
        ReceiveWords32(n, reinterpret_cast<std::int32_t*>(buffer));
        std::string answer;
        ReceiveAnswer(false, answer);
    });
}

void TServerInterface::GetAsDouble(double* buffer, int n, const std::string& imageName) {
    Exchange(true, [&] {
        SendRequest("*getasdouble " + imageName);
        // The count is in bytes, 800 for 100 pixels; the read below takes the number of doubles.
        ExpectCount(8 * n);
        ReceiveDoubles(n, buffer);
        std::string answer;
        ReceiveAnswer(false, answer);
    });
}

// Two floats per pixel: 10 pixels announce 80 bytes and are read as 20 words, so the buffer must
// hold 2 * n floats.
void TServerInterface::GetAsComplexFloat(float* buffer, int n, const std::string& imageName) {
    Exchange(true, [&] {
        SendRequest("*getascomplexfloat " + imageName);
        ExpectCount(8 * n);
        ReceiveWords32(2 * n, reinterpret_cast<std::int32_t*>(buffer));
        std::string answer;
        ReceiveAnswer(false, answer);
    });
}

void TServerInterface::GetAsComplexDouble(double* buffer, int n, const std::string& imageName) {
    Exchange(true, [&] {
        SendRequest("*getascomplexdouble " + imageName);
        // Two doubles of 8 bytes per pixel, so 10 pixels announce 160 bytes and fill 20 entries of
        // the buffer.
        ExpectCount(16 * n);
        ReceiveDoubles(2 * n, buffer);
        std::string answer;
        ReceiveAnswer(false, answer);
    });
}

HistogramData TServerInterface::GetHistogram(const std::string& imageName, const std::string& maskName,
                                             const std::string& type) {
    HistogramData histogram;
    Exchange(true, [&] {
        const std::string request = maskName.empty() ? "*histogram " + imageName + " " + type
                                                     : "*histogramroi " + imageName + " " + maskName + " " + type;
        shell_.LogServerLine(">> " + request);
        // Sent directly instead of through SendRequest; Exchange has already checked the
        // connection, and the log line is written above.
        SendString(request);
        histogram.lowest = ReceiveWord32();
        histogram.highest = ReceiveWord32();
        histogram.mean = ReceiveWord32();
        // Both ends belong to the range: -5 to 10 gives 16 bins. The difference is taken in 64
        // bits, because two 32-bit ends can lie further apart than 32 bits can express.
        const std::int64_t bins = std::int64_t{histogram.highest} - histogram.lowest + 1;
        // A highest value below the lowest gives less than one bin and is refused. The upper limit
        // also keeps the count within an int for the read below.
        if (bins < 1 || bins * 4 > kMaxBlockBytes) InsaneBlock("histogram range");
        histogram.bins.resize(static_cast<std::size_t>(bins));
        ReceiveWords32(static_cast<int>(bins), histogram.bins.data());
        std::string answer;
        ReceiveAnswer(false, answer);
    });
    return histogram;
}

int TServerInterface::GetHeight(const std::string& imageName) {
    // An error answer raises inside Query, before a number is looked for.
    return static_cast<int>(StrToIntDef(GetFirstWord(Query("getheight " + imageName)), 0));
}

int TServerInterface::GetWidth(const std::string& imageName) {
    return static_cast<int>(StrToIntDef(GetFirstWord(Query("getwidth " + imageName)), 0));
}

std::string TServerInterface::GetConnected(const std::string& imageName) {
    return GetFirstWord(Query("getconnected " + imageName));
}

void TServerInterface::SetConnected(const std::string& imageName, const std::string& word) {
    Query("setconnected " + imageName + " " + word);
}

void TServerInterface::DeleteImage(const std::string& imageName) {
    std::string answer;
    Exchange(true, [&] {
        SendRequest("delete " + imageName);
        // Read without ReceiveAnswer, which would raise an error answer. The stored last answer
        // and execution time therefore stay as they were.
        answer = ReceiveString();
        shell_.LogServerLine("<< " + answer);
    });
    // The server closes the link after any error answer, this silent one included.
    if (answer.size() > 1 && answer[0] == '[') ReconnectQuietly();
}

void TServerInterface::ReadImage(const std::string& imageName, const std::string& fileName) {
    Query("read " + imageName + " " + fileName);
}

void TServerInterface::WriteImage(const std::string& imageName, const std::string& fileName) {
    Query("write " + imageName + " " + fileName);
}

// Goes through ExecCmd, so the answer and its time reach the panels, which Query does not do for
// ReadImage.
void TServerInterface::ReadAscii(const std::string& imageName, const std::string& fileName) {
    std::string answer;
    ExecCmd("readascii " + imageName + " " + fileName + " ", true, answer);
}

void TServerInterface::WriteAscii(const std::string& imageName, const std::string& fileName) {
    std::string answer;
    ExecCmd("writeascii " + imageName + " " + fileName + " ", true, answer);
}

void TServerInterface::LReadAscii(const std::string& imageName, const std::string& fileName) {
    // Read before the exchange begins, so trouble with the file cannot leave a half-sent request
    // on the link.
    const std::string text = ReadFileToString(shell_, fileName);
    Exchange(true, [&] {
        SendRequest("lreadascii " + imageName + " ");
        SendString(text);
        std::string answer;
        ReceiveAnswer(false, answer);
    });
}

void TServerInterface::LWriteAscii(const std::string& imageName, const std::string& fileName) {
    std::string text;
    Exchange(true, [&] {
        SendRequest("lwriteascii " + imageName);
        text = ReceiveString();
        std::string answer;
        ReceiveAnswer(false, answer);
    });
    // The local file is touched after the exchange has succeeded, so a failed request does not
    // change it. It is created empty first because the text is then appended.
    CreateEmptyFile(fileName);
    AppendToFile(fileName, text);
}

// Sends a picture as decoded pixels and other files as raw bytes. The checks up to the exchange
// raise without the recovery routine, since nothing has been sent and the connection is still in
// order.
void TServerInterface::LRead(const std::string& imageName, const std::string& fileName) {
    if (imageName.empty()) throw EServerInterface("image name is empty string");
    const std::string file = UnquotedFileName(fileName);
    std::ifstream stream(file, std::ios::binary);
    if (!stream) throw EServerInterface("file does not exists: " + fileName);
    // The endings are searched for anywhere in the path, in all lower or all upper case; "a.Bmp"
    // is sent as raw bytes.
    if (Holds(file, ".bmp") || Holds(file, ".BMP") || Holds(file, ".jpg") || Holds(file, ".JPG")) {
        int height = 0, width = 0;
        std::vector<std::int32_t> pixels;
        try {
            shell_.ReadPictureFile(file, height, width, pixels);
        } catch (const std::runtime_error& e) {
            // Converted so that a decoder failure reaches the caller as the same type as the other
            // errors here.
            throw EServerInterface(e.what());
        }
        // Passes the name as it was given, quotes included, so that a name with blanks remains one
        // quoted word in the request.
        return SetRGB888Image(imageName, fileName, height, width, pixels);
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    // The size goes out as a signed 32-bit word, so a larger file could not be announced.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        throw EServerInterface("file too large to send: " + fileName);
    }
    Exchange(true, [&] {
        SendRequest("*clientread " + imageName);
        // The byte count goes ahead of the bytes, as they carry no end mark of their own.
        SendWord32(static_cast<std::int32_t>(bytes.size()));
        SendBytes(static_cast<int>(bytes.size()), bytes.data());
        std::string answer;
        ReceiveAnswer(false, answer);
    });
}

void TServerInterface::LWrite(const std::string& imageName, const std::string& fileName) {
    const std::string file = UnquotedFileName(fileName);
    if (file.empty()) throw EServerInterface("lwrite: no file name specified");
    // Opened before the server is asked, so a target that cannot be written is reported without a
    // transfer. An existing file is emptied at this point, whatever becomes of the request.
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    if (!stream) throw EServerInterface("can not open file to write: " + fileName);
    Exchange(true, [&] {
        SendRequest("*clientwrite " + imageName);
        const std::int32_t size = ReceiveWord32();
        // A negative size has to be refused before the cast below, which would turn it into a huge
        // allocation.
        if (size < 0 || size > kMaxBlockBytes) InsaneBlock("image file size: " + std::to_string(size));
        std::vector<char> bytes(static_cast<std::size_t>(size));
        ReceiveBytes(size, bytes.data());
        stream.write(bytes.data(), size);
        // Pushes buffered bytes out now, so that a full disk shows in the stream state tested
        // below and not first when the stream is closed.
        stream.flush();
        std::string answer;
        ReceiveAnswer(false, answer);
        // Raised inside the exchange, so a failed local write also runs the recovery routine and
        // reconnects.
        if (!stream) throw EServerInterface("can not write file, disk fill? " + fileName);
    });
}

void TServerInterface::SetRGB888Image(const std::string& imageName, const std::string& source, int height,
                                      int width, const std::vector<std::int32_t>& pixels) {
    // The request carries no separate pixel count, so height times width is all that tells the
    // server how many words follow: 2 x 3 needs exactly 6. The product is taken in 64 bits and
    // tested before something is sent.
    if (height < 0 || width < 0 || std::int64_t{height} * width != static_cast<std::int64_t>(pixels.size())) {
        throw EServerInterface("picture size does not match its pixels");
    }
    Exchange(true, [&] {
        SendRequest("*setrgb888image " + imageName + " " + source);
        SendWord32(height);
        SendWord32(width);
        SendWords32(static_cast<int>(pixels.size()), pixels.data());
        std::string answer;
        ReceiveAnswer(false, answer);
    });
}

void TServerInterface::EchoTest() {
    std::string answer;
    ExecCmd("test echo 123456", true, answer);
    // Looks for the digits within the answer, since other text may surround them. A mismatch is
    // shown in a message box and not raised.
    if (answer.find("123456") == std::string::npos) {
        shell_.MessageBox("send to server:123456\r\necho from server:" + answer, "echo test");
    }
}

void TServerInterface::EchoAllTest() {
    Exchange(true, [&] {
        std::string answer;
        // The comparison passed as `ok` is evaluated before the call, so the echoed data leaves
        // the link before the text answer is read. The answer is taken even after a mismatch; the
        // exception then ends the remaining tests.
        const auto finish = [&](bool ok, const char* failure) {
            ReceiveAnswer(true, answer);
            if (!ok) throw EServerInterface(failure);
        };

        SendRequest("test *echobyte");
        SendByte(55);
        finish(ReceiveByte() == 55, "echo byte failed");

        SendRequest("test *echobytes ");
        unsigned char bytes[10], back[10];
        for (int i = 0; i < 10; ++i) bytes[i] = static_cast<unsigned char>(i);
        // The array tests send the element count first, and the echo comes back without one.
        SendWord32(10);
        SendBytes(10, bytes);
        ReceiveBytes(10, back);
        finish(std::memcmp(bytes, back, 10) == 0, "echo bytes failed");

        SendRequest("test *echoword16 ");
        SendWord16(30000);
        finish(ReceiveWord16() == 30000, "echo word16 failed");

        SendRequest("test *echowords16 ");
        std::int16_t words16[10], back16[10];
        for (int i = 0; i < 10; ++i) words16[i] = static_cast<std::int16_t>(i);
        SendWord32(10);
        SendWords16(10, words16);
        ReceiveWords16(10, back16);
        finish(std::memcmp(words16, back16, sizeof words16) == 0, "echo words16 failed");

        SendRequest("test *echoword32 ");
        // The value is beyond the 16-bit range, so the upper half of the word is tested too.
        SendWord32(20000000);
        finish(ReceiveWord32() == 20000000, "echo word32 failed");

        SendRequest("test *echowords32 ");
        // 400000 bytes each way, kept in vectors rather than on the stack like the small arrays
        // above.
        std::vector<std::int32_t> words32(100000), back32(100000);
        for (int i = 0; i < 100000; ++i) words32[static_cast<std::size_t>(i)] = i + 1;
        SendWord32(100000);
        SendWords32(100000, words32.data());
        ReceiveWords32(100000, back32.data());
        finish(words32 == back32, "echo words32 failed");

        SendRequest("test *echotext ");
        const char* text = "hello korvsys";
        SendText(text);
        char received[256] = {};
        const int count = ReceiveText(256, received);
        // The count includes the terminating zero: 13 characters give 14.
        finish(count == static_cast<int>(std::strlen(text)) + 1 && std::strcmp(received, text) == 0,
               "echo text failed");
    });
}

void TServerInterface::EchoBigTest(int n) {
    Exchange(true, [&] {
        std::vector<std::int16_t> sent(static_cast<std::size_t>(std::max(n, 0))), back(sent.size());
        // The values run 1, 2, ... 999, 0 and then repeat, so they fit 16 bits for large n as
        // well.
        for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<std::int16_t>((i + 1) % 1000);
        SendRequest("test *echowords16 ");
        SendWord32(n);
        SendWords16(n, sent.data());
        ReceiveWords16(n, back.data());
        std::string answer;
        ReceiveAnswer(true, answer);
        // Compared after the answer has been read. The index reported counts from 1, so a
        // difference in the first word is reported as index 1.
        for (std::size_t i = 0; i < sent.size(); ++i) {
            if (sent[i] != back[i]) throw EServerInterface("echo words16 failed for index: " + std::to_string(i + 1));
        }
    });
}

}  // namespace Korvane
