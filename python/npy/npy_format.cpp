/*
 * Reads and writes arrays in NumPy's npy format. Loading runs from ReadNpyHeader, which takes the
 * raw header text, through ParseNpyHeader, which splits it into type, order and shape, to
 * OpenNpyData, which compares these with the wanted type and the file's size before any element
 * memory is reserved. ReadNpyElements then continues from where the header ended, so nothing may
 * move the stream in between. Saving builds the header in memory and passes it with the elements
 * to a single file write. Format problems raise NpyFormatError, while a bad number in the shape
 * raises a standard exception.
 */
#include "python/npy/npy_format.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>
#include <type_traits>
#include <utility>

#include "platform/file_write.h"

namespace QZ_Korvcore_V3 {

namespace {

constexpr char kMagic[] = "\x93NUMPY";
// Given separately because the array above also holds a terminating zero that is not part of the
// format.
constexpr std::size_t kMagicSize = 6;
// Version 1.0's 16-bit length field, kept below 255 x 255 as NumPy itself does.
constexpr std::size_t kVersion1Limit = 65025;

[[noreturn]] void Fail(const char* text) { throw NpyFormatError(text); }

// Bytes the stream could not deliver stay zero.
void ReadZeroFilled(std::istream& in, char* dest, std::size_t n) {
    std::memset(dest, 0, n);
    in.read(dest, static_cast<std::streamsize>(n));
}

// Starts at the last byte, the most significant one: the bytes 0x10 0x01 give 0x0110, which is
// 272.
std::uint64_t LittleEndian(const unsigned char* bytes, int n) {
    std::uint64_t value = 0;
    for (int i = n - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// The bytes from the stream's position to its end; 0 when the stream cannot tell.
std::uint64_t BytesLeft(std::istream& in) {
    const std::streampos here = in.tellg();
    if (here < 0) return 0;
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    // The position is restored because the elements are read from here next.
    in.seekg(here);
    return end > here ? static_cast<std::uint64_t>(end - here) : 0;
}

// Left undefined, so an element type without a specialization fails to compile. '|' marks single
// bytes, which have no byte order, and '<' marks little-endian values; elements are copied without
// swapping, so '<' presumes a little-endian host.
template <class T>
struct NpyElement;
template <> struct NpyElement<unsigned char> { static constexpr char order = '|', kind = 'u'; };
template <> struct NpyElement<char> { static constexpr char order = '|', kind = 'i'; };
template <> struct NpyElement<short> { static constexpr char order = '<', kind = 'i'; };
template <> struct NpyElement<int> { static constexpr char order = '<', kind = 'i'; };
template <> struct NpyElement<float> { static constexpr char order = '<', kind = 'f'; };
template <> struct NpyElement<double> { static constexpr char order = '<', kind = 'f'; };
// The char specialization writes kind 'i', signed, which would mislabel the data on a platform
// where char is unsigned.
static_assert(std::is_signed_v<char>, "Int8Image pixels are signed chars");

}  // namespace

// Returns the header text unparsed and leaves the stream at the first element byte. A file shorter
// than the eight bytes of magic and version fails at once.
std::string ReadNpyHeader(std::istream& in) {
    std::array<unsigned char, 8> start{};
    if (!in.read(reinterpret_cast<char*>(start.data()), start.size())) Fail("io error: failed reading file");
    if (std::memcmp(start.data(), kMagic, kMagicSize) != 0) Fail("this file does not have a valid npy format.");
    const int major = start[6], minor = start[7];
    int lengthBytes = 0;
    if (major == 1 && minor == 0) lengthBytes = 2;
    else if (major == 2 && minor == 0) lengthBytes = 4;
    else Fail("unsupported file format version");
    std::array<unsigned char, 4> length{};
    ReadZeroFilled(in, reinterpret_cast<char*>(length.data()), static_cast<std::size_t>(lengthBytes));
    // Length bytes the file lacks count as zero.
    const std::uint64_t size = LittleEndian(length.data(), lengthBytes);

    // Read in pieces through a buffer of its own, so the text never takes much more memory than
    // the file holds, whatever the length field says.
    std::string text;
    char piece[4096];
    while (text.size() < size) {
        const auto want = static_cast<std::streamsize>(std::min<std::uint64_t>(size - text.size(), sizeof piece));
        in.read(piece, want);
        text.append(piece, static_cast<std::size_t>(in.gcount()));
        if (in.gcount() < want) {
            // Where the file ends the header would read as zeros: one stands for them all.
            text.push_back('\0');
            break;
        }
    }
    // A text cut short ends in a zero byte instead of a newline, so ParseNpyHeader refuses it.
    return text;
}

// Removes spaces and tabs only; a newline stays, which is why ParseNpyHeader cuts it off first.
std::string TrimBlanks(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    const std::size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Not a general Python parser: it finds each wanted key in its quotes and takes the text up to the
// next wanted key as its value. A missing key throws.
std::map<std::string, std::string> ParsePyDict(const std::string& text, const std::vector<std::string>& keys) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.size() < 2 || trimmed.front() != '{' || trimmed.back() != '}') Fail("Not a Python dictionary.");
    const std::string inner = trimmed.substr(1, trimmed.size() - 2);

    std::vector<std::pair<std::size_t, std::string>> found;
    for (const std::string& key : keys) {
        const std::size_t at = inner.find("'" + key + "'");
        if (at == std::string::npos) throw NpyFormatError("Missing '" + key + "' key.");
        found.emplace_back(at, key);
    }
    // The file may list its keys in any order; sorted by position, each entry ends where the next
    // begins.
    std::sort(found.begin(), found.end());

    std::map<std::string, std::string> values;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const std::size_t from = found[i].first;
        const std::size_t to = i + 1 < found.size() ? found[i + 1].first : inner.size();
        // Blanks go first so that the separating comma is the last character and can be dropped.
        // The piece "'shape': (2, 3), " becomes "'shape': (2, 3)", and the text after its colon is
        // "(2, 3)".
        std::string item = TrimBlanks(inner.substr(from, to - from));
        if (!item.empty() && item.back() == ',') item.pop_back();
        const std::size_t colon = item.find(':');
        values[found[i].second] = colon == std::string::npos ? "" : TrimBlanks(item.substr(colon + 1));
    }
    return values;
}

// Pieces keep their blanks: "(2, 3)" gives "2" and " 3", and "(3,)" gives just "3". ParseNpyExtent
// skips the leading blanks later.
std::vector<std::string> ParsePyTuple(const std::string& text) {
    const std::string trimmed = TrimBlanks(text);
    if (trimmed.size() < 2 || trimmed.front() != '(' || trimmed.back() != ')') Fail("Invalid Python tuple.");
    const std::string inner = trimmed.substr(1, trimmed.size() - 2);
    std::vector<std::string> pieces;
    if (inner.empty()) return pieces;
    std::size_t from = 0;
    for (;;) {
        const std::size_t comma = inner.find(',', from);
        if (comma == std::string::npos) {
            if (from < inner.size()) pieces.push_back(inner.substr(from));  // no empty piece after a last comma
            return pieces;
        }
        pieces.push_back(inner.substr(from, comma - from));
        from = comma + 1;
    }
}

void CheckTypestring(const std::string& text) {
    const std::size_t n = text.size();
    // Five characters are the minimum: two quotes, order, kind and one digit, as in '<f4'. The
    // length test comes first to keep the indexing in range, and the zero tests are needed because
    // strchr also finds the terminator of its string.
    bool valid = n >= 5 && text[0] == '\'' && text[n - 1] == '\'' && std::strchr("<>|", text[1]) != nullptr &&
                 std::strchr("ifuc", text[2]) != nullptr && text[1] != '\0' && text[2] != '\0';
    // Everything between the kind and the closing quote must be a digit.
    for (std::size_t i = 3; valid && i + 1 < n; ++i) valid = text[i] >= '0' && text[i] <= '9';
    if (!valid) Fail("invalid typestring");
}

// Reads like stoul but takes no sign, so "-1" is refused instead of wrapping. Text after the
// digits is ignored.
std::uint32_t ParseNpyExtent(const std::string& piece) {
    std::size_t i = 0;
    while (i < piece.size() && std::isspace(static_cast<unsigned char>(piece[i]))) ++i;
    if (i == piece.size() || piece[i] < '0' || piece[i] > '9') throw std::invalid_argument("invalid stoul argument");
    std::uint64_t value = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(piece[i] - '0');
        // Tested after every digit, so the 64-bit value cannot overflow before the limit is
        // noticed; 4294967295 passes and 4294967296 throws.
        if (value > 0xFFFFFFFFu) throw std::out_of_range("stoul argument out of range");
    }
    return static_cast<std::uint32_t>(value);
}

NpyHeader ParseNpyHeader(const std::string& text) {
    if (text.empty() || text.back() != '\n') Fail("invalid header");
    const std::map<std::string, std::string> values =
        ParsePyDict(text.substr(0, text.size() - 1), {"descr", "fortran_order", "shape"});
    NpyHeader header;
    const std::string& descr = values.at("descr");
    CheckTypestring(descr);
    header.typestring = descr.substr(1, descr.size() - 2);
    const std::string& fortran = values.at("fortran_order");
    // Only these exact spellings count; a key without a value arrives as an empty string and
    // fails.
    if (fortran == "True") header.fortranOrder = true;
    else if (fortran == "False") header.fortranOrder = false;
    else Fail("Invalid python boolan.");
    const std::vector<std::string> pieces = ParsePyTuple(values.at("shape"));
    // An empty tuple, NumPy's form for a single scalar, is not accepted.
    if (pieces.empty()) Fail("invalid shape tuple in header");
    for (const std::string& piece : pieces) header.shape.push_back(ParseNpyExtent(piece));
    return header;
}

// Needs no element type and reads only the header, so the answer can decide which T to load with.
std::string ReadNpyTypestring(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) Fail("io error: failed to open a file.");
    return ParseNpyHeader(ReadNpyHeader(in)).typestring;
}

// Gives "<f4" for float and "|u1" for unsigned char.
template <class T>
std::string NpyTypestring() {
    char text[16];
    std::snprintf(text, sizeof text, "%c%c%u", NpyElement<T>::order, NpyElement<T>::kind,
                  static_cast<unsigned>(sizeof(T)));
    return text;
}

void OpenNpyData(const std::string& fileName, const std::string& typestring, std::size_t elementSize,
                 NpyDataFile& file) {
    file.stream.open(fileName, std::ios::binary);
    if (!file.stream) Fail("io error: failed to open a file.");
    file.header = ParseNpyHeader(ReadNpyHeader(file.stream));
    // The match is exact, so a big-endian ">f4" file is refused for float rather than converted.
    if (file.header.typestring != typestring) Fail("formatting error: typestrings not matching");

    std::uint64_t count = 1;
    bool fits = true;
    // Once a product overflows, the short circuit stops further multiplication and the shape is
    // refused below.
    for (const std::uint32_t extent : file.header.shape) fits = fits && !__builtin_mul_overflow(count, extent, &count);
    std::uint64_t bytes = 0;
    fits = fits && !__builtin_mul_overflow(count, elementSize, &bytes);
    const std::uint64_t left = BytesLeft(file.stream);
    // Up to about half of the elements may be missing: with 100 bytes left, a shape needing 201
    // passes and one needing 202 fails. This ties the memory reserved later to the file's real
    // size, and ReadNpyElements zeroes the missing part.
    if (!fits || bytes / 2 > left) Fail("shape too large for file");
    file.count = count;
}

// The caller must provide room for all the bytes; those the file does not deliver are set to zero,
// without an error.
void ReadNpyElements(NpyDataFile& file, void* dest, std::uint64_t bytes) {
    auto* out = static_cast<char*>(dest);
    file.stream.read(out, static_cast<std::streamsize>(bytes));
    const auto got = static_cast<std::uint64_t>(std::max<std::streamsize>(file.stream.gcount(), 0));
    if (got < bytes) std::memset(out + got, 0, static_cast<std::size_t>(bytes - got));
}

template <class T>
NpyArray<T> LoadNpyArray(const std::string& fileName) {
    NpyDataFile file;
    OpenNpyData(fileName, NpyTypestring<T>(), sizeof(T), file);
    NpyArray<T> array;
    array.elements.resize(static_cast<std::size_t>(file.count));
    // This product cannot overflow, because OpenNpyData has already checked it with the same
    // element size.
    ReadNpyElements(file, array.elements.data(), file.count * sizeof(T));
    array.shape = std::move(file.header.shape);
    return array;
}

std::string NpyShapeTuple(std::span<const std::uint32_t> shape) {
    if (shape.empty()) return "";
    // Python needs the comma here, since "(3)" would be a number and not a tuple.
    if (shape.size() == 1) return "(" + std::to_string(shape[0]) + ",)";
    std::string text = "(";
    for (std::size_t i = 0; i < shape.size(); ++i) {
        if (i > 0) text += ", ";
        text += std::to_string(shape[i]);
    }
    return text + ")";
}

std::string NpyHeaderDict(const std::string& typestring, bool fortranOrder, std::span<const std::uint32_t> shape) {
    return "{'descr': '" + typestring + "', 'fortran_order': " + (fortranOrder ? "True" : "False") +
           ", 'shape': " + NpyShapeTuple(shape) + ", }";
}

void WriteNpyHeader(std::ostream& out, const std::string& typestring, bool fortranOrder,
                    std::span<const std::uint32_t> shape) {
    const std::string dict = NpyHeaderDict(typestring, fortranOrder, shape);
    std::size_t used = dict.size() + 11;  // magic, version, 2-byte length, newline
    int major = 1;
    // The longer form spends four bytes on the length instead of two, hence 13 fixed bytes in
    // place of 11.
    if (used >= kVersion1Limit) {
        major = 2;
        used = dict.size() + 13;
    }
    // Pads the whole header to a multiple of 16. A 59-byte dictionary uses 70 bytes, gets 10
    // blanks and makes 80; when the size already fits, 16 blanks are added, not none.
    const std::size_t pad = 16 - used % 16;
    // Counts what follows the length field: dictionary, blanks and newline, so 70 in that example.
    const std::uint64_t length = dict.size() + pad + 1;
    std::string bytes(kMagic, kMagicSize);
    bytes += static_cast<char>(major);
    bytes += '\0';
    // The low byte goes first, the order in which LittleEndian reads it back.
    for (int i = 0; i < (major == 1 ? 2 : 4); ++i) bytes += static_cast<char>(length >> (8 * i) & 0xFF);
    bytes += dict;
    bytes.append(pad, ' ');
    bytes += '\n';
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {
void WriteNpy(const std::string& fileName, const std::string& typestring, bool fortranOrder,
              std::span<const std::uint32_t> shape, const void* elements, std::uint64_t bytes) {
    std::ostringstream header;
    WriteNpyHeader(header, typestring, fortranOrder, shape);
    const std::string head = header.str();
    using QZ_OS_Specific::FileWriteResult;
    // Header and elements go out in one call, in this order, without first being joined in memory.
    const FileWriteResult result = QZ_OS_Specific::WriteWholeFile(
        fileName, {{head.data(), head.size()}, {elements, static_cast<std::size_t>(bytes)}});
    if (result == FileWriteResult::NotOpened) Fail("io error: failed to open a file.");
    // A full disk must not pass for a written file.
    if (result == FileWriteResult::NotWritten) Fail("io error: failed writing file.");
}
}  // namespace

// Marks the data as row-major. The byte count is taken as given, so it must agree with the shape
// and the typestring.
void WriteNpyFile(const std::string& fileName, const std::string& typestring, std::span<const std::uint32_t> shape,
                  const void* elements, std::uint64_t bytes) {
    WriteNpy(fileName, typestring, false, shape, elements, bytes);
}

template <class T>
void SaveNpyArray(const std::string& fileName, bool fortranOrder, std::span<const std::uint32_t> shape,
                  const T* elements) {
    std::uint64_t count = 1;
    // The elements pointer must cover the full product of the extents, since the byte count
    // written is derived from the shape alone.
    for (const std::uint32_t extent : shape) count *= extent;
    WriteNpy(fileName, NpyTypestring<T>(), fortranOrder, shape, elements, count * sizeof(T));
}

// The template bodies live in this source file, so other files can link only against the types
// instantiated here. A new type needs a line below and an NpyElement specialization.
#define KORV_NPY_ELEMENT(T)                                                                                      \
    template std::string NpyTypestring<T>();                                                                     \
    template NpyArray<T> LoadNpyArray<T>(const std::string&);                                                    \
    template void SaveNpyArray<T>(const std::string&, bool, std::span<const std::uint32_t>, const T*);
KORV_NPY_ELEMENT(unsigned char)
KORV_NPY_ELEMENT(char)
KORV_NPY_ELEMENT(short)
KORV_NPY_ELEMENT(int)
KORV_NPY_ELEMENT(float)
KORV_NPY_ELEMENT(double)
#undef KORV_NPY_ELEMENT

}  // namespace QZ_Korvcore_V3
