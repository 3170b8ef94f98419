// Whole images and script arrays between the client and the workspace: the image stream format
// in its binary and text forms, a bitmap of 32-bit pixels, pixels as typed arrays, and arrays
// as text. Every check comes before any data moves.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "core/base/error.h"
#include "core/base/word_reader.h"
#include "core/display/display_lut.h"
#include "core/image_dispatch.h"
#include "core/image_size.h"
#include "ops/ordinal/ord_image_conversion.h"
#include "server/korvsys_server.h"
#include "server/server_commands.h"

namespace QZ_Korvcore_V3 {

namespace {

std::string ReadImageName(std::istream& args, const char* operation) {
    std::string name;
    if (!QZ_Util::ReadWord(args, name)) throw Error(std::string("[") + operation + "] input error");
    return name;
}

// A peer's byte count: the buffer grows only as the bytes arrive, so a count the peer never
// delivers costs no memory.
std::string ReceiveImageBytes(KorvsysServer& server, const char* operation) {
    const std::int64_t n = static_cast<std::int32_t>(server.ReceiveWord32());
    if (n <= 0) throw Error(operation, "byte count must be > 0: " + std::to_string(n));
    constexpr std::int64_t kChunk = std::int64_t{1} << 24;
    std::string bytes;
    for (std::int64_t received = 0; received < n;) {
        const std::int64_t chunk = std::min(kChunk, n - received);
        bytes.resize(static_cast<std::size_t>(received + chunk));
        server.ReceiveBytes(chunk, bytes.data() + received);
        received += chunk;
    }
    return bytes;
}

void InsertReceived(KorvsysCmdInt& ws, const std::string& name, std::istream& stream, IOType ioType,
                    const std::string& history) {
    std::unique_ptr<Image> image(Image::ReadFromStream(stream, ioType));
    const DisplayLUT lut = DefaultLUTForImage(*image);
    ws.InsertImage(name, std::move(image), lut, history, true);
}

// A count word of the wire: it must fit 32 bits.
std::uint32_t CountWord(std::int64_t count, const char* operation) {
    if (count > std::numeric_limits<std::int32_t>::max()) throw Error(operation, "image too large for the transfer");
    return static_cast<std::uint32_t>(count);
}

// "&$name": the name; anything else is refused.
std::string ArrayReference(std::istream& args, const char* operation) {
    std::string word;
    if (!(args >> word)) throw Error(operation, "input error");
    if (word.size() < 3 || !word.starts_with("&$")) {
        throw Error(operation, "expected a reference to a var (starts with &$)");
    }
    return word.substr(2);
}

}  // namespace

void ClientRead(std::istream& args, std::ostream&, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "ClientRead");
    std::istringstream stream(ReceiveImageBytes(*server, "ClientRead"));
    KorvsysCmdInt& ws = *server->GetWorkspace();
    InsertReceived(ws, name, stream, IOType::BinIO, name);
    ws.AddToHistory(name);
}

void ClientReadFromAscii(std::istream& args, std::ostream&, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "ClientReadFromAscii");
    std::istringstream stream(server->ReceiveString());
    KorvsysCmdInt& ws = *server->GetWorkspace();
    InsertReceived(ws, name, stream, IOType::AsciiIO, name);
    ws.AddToHistory(name);
}

namespace {
// An output stream into one string reserved up front: a growing string stream would move a
// large image several times on its way.
class StringSink : public std::streambuf {
public:
    explicit StringSink(std::size_t expected) { text.reserve(expected); }
    std::string text;

protected:
    int_type overflow(int_type c) override {
        if (!traits_type::eq_int_type(c, traits_type::eof())) text.push_back(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        text.append(s, static_cast<std::size_t>(n));
        return n;
    }
};

std::string WrittenImage(KorvsysServer& server, const std::string& name, IOType ioType, const char* operation) {
    KorvsysCmdInt& ws = *server.GetWorkspace();
    if (!ws.IsImage(name)) throw Error(std::string("[") + operation + "] unknown image:" + name);
    const Image& image = *ws.GetImage(name);
    constexpr std::size_t kHeaderAndTrailer = 128;
    StringSink sink(ioType == IOType::BinIO ? static_cast<std::size_t>(image.GetBufSize()) + kHeaderAndTrailer : 0);
    std::ostream stream(&sink);
    image.WriteToStream(stream, ioType);
    return std::move(sink.text);
}
}  // namespace

void ClientWrite(std::istream& args, std::ostream&, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "ClientWrite");
    const std::string bytes = WrittenImage(*server, name, IOType::BinIO, "ClientWrite");
    const std::int64_t n = static_cast<std::int64_t>(bytes.size());
    server->SendWord32(CountWord(n, "ClientWrite"));
    server->SendBytes(n, bytes.data());
    server->GetWorkspace()->AddToHistory(name);
}

void ClientWriteToAscii(std::istream& args, std::ostream&, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "ClientWriteToAscii");
    const std::string text = WrittenImage(*server, name, IOType::AsciiIO, "ClientWriteToAscii");
    if (text.size() >= QZ_Sockets::kMaxStringLength) throw Error("ClientWriteToAscii", "image too large for the transfer");
    server->SendString(text);
    server->GetWorkspace()->AddToHistory(name);
}

void SetRGB888Image(std::istream& args, std::ostream&, KorvsysServer* server) {
    std::string name;
    std::string source;
    QZ_Util::ReadWord(args, name);
    QZ_Util::ReadWord(args, source);
    if (!args) throw Error("[SetRGB888Image] input error");
    const std::int64_t h = static_cast<std::int32_t>(server->ReceiveWord32());
    const std::int64_t w = static_cast<std::int32_t>(server->ReceiveWord32());
    if (h < 1 || w < 1) throw Error("SetRGB888Image", "height and width must be > 0");
    if (!ImageSizeAllowed(h, w, sizeof(RGB888Pixel))) throw Error("SetRGB888Image", ImageTooLargeMessage(h, w));
    auto image = std::make_unique<RGB888Image>(static_cast<std::int32_t>(h), static_cast<std::int32_t>(w));
    server->ReceiveWords32(h * w, reinterpret_cast<std::uint32_t*>(image->GetFirstPixelPtr()));
    const DisplayLUT lut = DefaultLUTForImage(*image);
    server->GetWorkspace()->InsertImage(name, std::move(image), lut, source, true);
}

void GetAsInt32(std::istream& args, std::ostream& reply, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "GetAsInt32");
    KorvsysCmdInt& ws = *server->GetWorkspace();
    if (!ws.IsImage(name)) throw Error("[GetAsInt32] unknown image:" + name);
    Image& image = *ws.GetImage(name);
    if (image.GetType() > ImageType::Int32) {
        reply << "[GetAsInt32] does not support image type " << ImageTypeName(image.GetType());
        return;
    }
    Int32Image values;
    DispatchImage(IntImages{}, image, "GetAsInt32", [&](const auto& img) { OrdImageTConversion(img, values); });
    const std::int64_t n = values.NrPixels();
    server->SendWord32(CountWord(n, "GetAsInt32"));
    server->SendWords32(n, reinterpret_cast<const std::uint32_t*>(values.GetFirstPixelPtr()));
}

namespace {
// The colour image under `name` when it is one of Images; the pixels go out as they lie.
template <class... Images>
const Image& ColourImageOf(KorvsysServer& server, const std::string& name, const char* operation,
                           const char* typeList, ImageList<Images...>) {
    KorvsysCmdInt& ws = *server.GetWorkspace();
    if (!ws.IsImage(name)) throw Error(std::string("[") + operation + "] no image with name: " + name);
    const Image& image = *ws.GetImage(name);
    if (((image.GetType() != kImageTypeOfClass<Images>) && ...)) {
        throw Error(std::string("[") + operation + "] not a " + typeList + ":" + name);
    }
    return image;
}

// The image under `name` when it is of class Img, else "[operation] not a <Img>:<name>".
template <class Img>
const Img& TypedImage(KorvsysServer& server, const std::string& name, const char* operation) {
    KorvsysCmdInt& ws = *server.GetWorkspace();
    if (!ws.IsImage(name) || ws.GetImage(name)->GetType() != kImageTypeOfClass<Img>) {
        throw Error(std::string("[") + operation + "] not a " + std::string(ImageTypeName(kImageTypeOfClass<Img>)) +
                    ":" + name);
    }
    return static_cast<const Img&>(*ws.GetImage(name));
}
}  // namespace

void GetAs888(std::istream& args, std::ostream&, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "GetAs888");
    const Image& image = ColourImageOf(*server, name, "GetAs888", "RGB888Image, HSV888Image or YUV888Image",
                                       ImageList<RGB888Image, HSV888Image, YUV888Image>{});
    const std::int64_t n = image.NrPixels();
    server->SendWord32(CountWord(n, "GetAs888"));
    server->SendWords32(n, static_cast<const std::uint32_t*>(image.GetBuf()));
}

void GetAs161616(std::istream& args, std::ostream&, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "GetAs161616");
    const Image& image =
        ColourImageOf(*server, name, "GetAs161616", "RGB161616Image, HSV161616Image or YUV161616Image",
                      ImageList<RGB161616Image, HSV161616Image, YUV161616Image>{});
    const std::int64_t n = 3 * image.NrPixels();
    server->SendWord32(CountWord(n, "GetAs161616"));
    server->SendWords16(n, static_cast<const std::uint16_t*>(image.GetBuf()));
}

void GetAsFloat(std::istream& args, std::ostream&, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "GetAsFloat");
    const auto& image = TypedImage<FloatImage>(*server, name, "GetAsFloat");
    const std::int64_t n = image.NrPixels();
    server->SendWord32(CountWord(4 * n, "GetAsFloat"));
    server->SendWords32(n, static_cast<const std::uint32_t*>(image.GetBuf()));
}

void GetAsDouble(std::istream& args, std::ostream&, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "GetAsDouble");
    const auto& image = TypedImage<DoubleImage>(*server, name, "GetAsDouble");
    const std::int64_t n = image.NrPixels();
    server->SendWord32(CountWord(8 * n, "GetAsDouble"));
    server->SendDoubles(n, image.GetFirstPixelPtr());
}

void GetAsComplexFloat(std::istream& args, std::ostream&, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "GetAsComplexFloat");
    const auto& image = TypedImage<ComplexFloatImage>(*server, name, "GetAsComplexFloat");
    const std::int64_t n = image.NrPixels();
    server->SendWord32(CountWord(8 * n, "GetAsComplexFloat"));
    server->SendWords32(2 * n, static_cast<const std::uint32_t*>(image.GetBuf()));
}

void GetAsComplexDouble(std::istream& args, std::ostream&, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "GetAsComplexDouble");
    const auto& image = TypedImage<ComplexDoubleImage>(*server, name, "GetAsComplexDouble");
    const std::int64_t n = image.NrPixels();
    server->SendWord32(CountWord(16 * n, "GetAsComplexDouble"));
    server->SendDoubles(2 * n, static_cast<const double*>(image.GetBuf()));
}

void LArrayToFile(std::istream& args, std::ostream& reply, KorvsysServer* server) {
    const std::string name = ArrayReference(args, "LArrayToFile");
    std::vector<std::string> elements;
    server->GetWorkspace()->GetArray(name, elements);
    for (const std::string& element : elements) reply << element << "\n";
}

void LArrayFromFile(std::istream& args, std::ostream& reply, KorvsysServer* server) {
    const std::string name = ArrayReference(args, "LArrayFromFile");
    const std::string text = server->ReceiveString();
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    server->GetWorkspace()->SetArray(name, lines);
    reply << lines.size();
}

}  // namespace QZ_Korvcore_V3
