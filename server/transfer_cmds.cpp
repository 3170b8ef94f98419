// Whole images and script arrays between the client and the workspace: the image stream format
// in its binary and text forms, a bitmap of 32-bit pixels, pixels as typed arrays, and arrays
// as text. Every check comes before any data moves.

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/error.h"
#include "core/display_lut.h"
#include "core/image_dispatch.h"
#include "core/image_size.h"
#include "core/image_stream.h"
#include "interpreter/command_args.h"
#include "net/socket_streams.h"
#include "server/korvsys_server.h"
#include "server/server_commands.h"

namespace QZ_Korvcore_V3 {

namespace {

// Pixels converted or swapped on their way out pass through a buffer of this many bytes.
constexpr std::int64_t kStagingBytes = std::int64_t{1} << 20;

std::string ReadImageName(std::istream& args, const char* operation) {
    std::string name;
    ReadNameWord(args, name);
    CheckInput(args, operation);
    return name;
}

// One image of the binary stream form, read as its announced bytes arrive: the reader
// allocates the image once its size checks have passed, and the pixel block lands straight
// in the image's buffer.
std::unique_ptr<Image> ReceiveImage(KorvsysServer& server, const char* operation) {
    const std::int64_t n = static_cast<std::int32_t>(server.ReceiveWord32());
    if (n <= 0) throw Error(operation, "byte count must be > 0: " + std::to_string(n));
    QZ_Sockets::ReceiveStreamBuf bytes(server, n);
    std::istream stream(&bytes);
    std::unique_ptr<Image> image;
    try {
        image.reset(Image::ReadFromStream(stream, IOType::BinIO));
    } catch (...) {
        // A failed transfer wins over what the reader made of it. Otherwise the rest of the
        // announced bytes is taken first, so the answer finds the connection past them.
        bytes.RethrowFailure();
        bytes.Drain();
        throw;
    }
    bytes.RethrowFailure();
    bytes.Drain();
    return image;
}

void InsertReceived(KorvsysCmdInt& ws, const std::string& name, std::unique_ptr<Image> image,
                    const std::string& history) {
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
    KorvsysCmdInt& ws = *server->GetWorkspace();
    InsertReceived(ws, name, ReceiveImage(*server, "ClientRead"), name);
    ws.AddToHistory(name);
}

void ClientReadFromAscii(std::istream& args, std::ostream&, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "ClientReadFromAscii");
    std::istringstream stream(server->ReceiveString());
    KorvsysCmdInt& ws = *server->GetWorkspace();
    InsertReceived(ws, name, std::unique_ptr<Image>(Image::ReadFromStream(stream, IOType::AsciiIO)), name);
    ws.AddToHistory(name);
}

namespace {
const Image& ExistingImage(KorvsysServer& server, const std::string& name, const char* operation) {
    KorvsysCmdInt& ws = *server.GetWorkspace();
    if (!ws.IsImage(name)) throw Error(std::string("[") + operation + "] unknown image:" + name);
    return *ws.GetImage(name);
}

std::string WrittenText(const Image& image) {
    std::ostringstream stream;
    image.WriteToStream(stream, IOType::AsciiIO);
    return std::move(stream).str();
}
}  // namespace

// The byte count first, found without writing; then the stream straight into the connection,
// the pixel block from the image's own buffer.
void ClientWrite(std::istream& args, std::ostream&, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "ClientWrite");
    const Image& image = ExistingImage(*server, name, "ClientWrite");
    server->SendWord32(CountWord(BinaryStreamSize(image), "ClientWrite"));
    QZ_Sockets::SendStreamBuf bytes(*server);
    std::ostream stream(&bytes);
    try {
        image.WriteToStream(stream, IOType::BinIO);
    } catch (...) {
        bytes.RethrowFailure();  // a failed transfer wins over the writer's own error
        throw;
    }
    bytes.Finish();
    server->GetWorkspace()->AddToHistory(name);
}

void ClientWriteToAscii(std::istream& args, std::ostream&, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "ClientWriteToAscii");
    const std::string text = WrittenText(ExistingImage(*server, name, "ClientWriteToAscii"));
    if (text.size() >= QZ_Sockets::kMaxStringLength) throw Error("ClientWriteToAscii", "image too large for the transfer");
    server->SendString(text);
    server->GetWorkspace()->AddToHistory(name);
}

void SetRGB888Image(std::istream& args, std::ostream&, KorvsysServer* server) {
    std::string name;
    std::string source;
    ReadNameWord(args, name);
    ReadNameWord(args, source);
    CheckInput(args, "SetRGB888Image");
    const std::int64_t h = static_cast<std::int32_t>(server->ReceiveWord32());
    const std::int64_t w = static_cast<std::int32_t>(server->ReceiveWord32());
    if (h < 1 || w < 1) throw Error("SetRGB888Image", "height and width must be > 0");
    if (!ImageSizeAllowed(h, w, sizeof(RGB888Pixel))) throw Error("SetRGB888Image", ImageTooLargeMessage(h, w));
    auto image = std::make_unique<RGB888Image>(static_cast<std::int32_t>(h), static_cast<std::int32_t>(w));
    server->ReceiveWords32(h * w, reinterpret_cast<std::uint32_t*>(image->GetFirstPixelPtr()));
    const DisplayLUT lut = DefaultLUTForImage(*image);
    server->GetWorkspace()->InsertImage(name, std::move(image), lut, source, true);
}

namespace {
// Each pixel as a 32-bit word by the plain cast of OrdImageTConversion; a pixel type of
// another size goes through a bounded buffer instead of a converted copy of the image.
template <class T>
void SendAsInt32(KorvsysServer& server, const NumImage<T>& image) {
    const std::int64_t n = image.NrPixels();
    server.SendWord32(CountWord(n, "GetAsInt32"));
    const T* pixels = image.GetFirstPixelPtr();
    if constexpr (sizeof(T) == sizeof(std::int32_t)) {
        server.SendWords32(n, reinterpret_cast<const std::uint32_t*>(pixels));
    } else {
        constexpr std::int64_t kWords = kStagingBytes / sizeof(std::uint32_t);
        std::vector<std::uint32_t> words(static_cast<std::size_t>(std::min(n, kWords)));
        for (std::int64_t done = 0; done < n; done += kWords) {
            const std::int64_t count = std::min(kWords, n - done);
            for (std::int64_t i = 0; i < count; ++i) {
                words[i] = static_cast<std::uint32_t>(static_cast<std::int32_t>(pixels[done + i]));
            }
            server.SendWords32(count, words.data());
        }
    }
}
}  // namespace

void GetAsInt32(std::istream& args, std::ostream& reply, KorvsysServer* server) {
    const std::string name = ReadImageName(args, "GetAsInt32");
    KorvsysCmdInt& ws = *server->GetWorkspace();
    if (!ws.IsImage(name)) throw Error("[GetAsInt32] unknown image:" + name);
    const Image& image = *ws.GetImage(name);
    if (image.GetType() > ImageType::Int32) {
        reply << "[GetAsInt32] does not support image type " << ImageTypeName(image.GetType());
        return;
    }
    DispatchImage(IntImages{}, image, "GetAsInt32", [&](const auto& img) { SendAsInt32(*server, img); });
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
