#pragma once
// NumPy's .npy file format, versions 1.0 and 2.0, for six element types: the header text and its
// parser, and the typed array reader and writer. No Python is involved.
//
// Errors are bare texts without an operation prefix: NpyFormatError for the format, and the
// standard invalid-argument and out-of-range errors ("invalid stoul argument", "stoul argument
// out of range") for an extent that is no unsigned 32-bit number. The image readers tell them
// apart (npy_image_files.h).

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace QZ_Korvcore_V3 {

class NpyFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct NpyHeader {
    std::string typestring;  // such as "<f8", without quotes
    bool fortranOrder = false;
    std::vector<std::uint32_t> shape;
};

// The magic, the version and the header text (its blanks and final newline included). A file
// that ends inside the header text gives the bytes there are and one zero byte, which no valid
// header ends with.
std::string ReadNpyHeader(std::istream& in);
NpyHeader ParseNpyHeader(const std::string& text);

// The value texts of the keys of a Python dictionary literal, found in the order they stand.
std::map<std::string, std::string> ParsePyDict(const std::string& text, const std::vector<std::string>& keys);
// The pieces between the commas of a Python tuple literal, untrimmed.
std::vector<std::string> ParsePyTuple(const std::string& text);
// A quoted typestring: byte order, kind and a decimal size, as in '<f8'.
void CheckTypestring(const std::string& text);
// Without blanks and tabs at both ends.
std::string TrimBlanks(const std::string& text);
// An extent: white space, then decimal digits up to the first other character.
std::uint32_t ParseNpyExtent(const std::string& piece);

std::string ReadNpyTypestring(const std::string& fileName);

// The typestring of the element types the format layer reads and writes.
template <class T>
std::string NpyTypestring();

template <class T>
struct NpyArray {
    std::vector<std::uint32_t> shape;
    std::vector<T> elements;
};

// The whole array, for T one of unsigned char, char, short, int, float and double. Elements
// missing at the end of a cut file read as zero.
template <class T>
NpyArray<T> LoadNpyArray(const std::string& fileName);

std::string NpyShapeTuple(std::span<const std::uint32_t> shape);
std::string NpyHeaderDict(const std::string& typestring, bool fortranOrder, std::span<const std::uint32_t> shape);
void WriteNpyHeader(std::ostream& out, const std::string& typestring, bool fortranOrder,
                    std::span<const std::uint32_t> shape);

template <class T>
void SaveNpyArray(const std::string& fileName, bool fortranOrder, std::span<const std::uint32_t> shape,
                  const T* elements);

// The steps of LoadNpyArray and SaveNpyArray for readers and writers that move the elements
// straight between the file and their own memory.
//
// An opened file, positioned at its elements: the header is parsed, its typestring is the one
// asked for, and its elements fit the file (at most twice the bytes that follow the header, so a
// cut file can still be read, but a header cannot make the reader allocate what no file holds).
struct NpyDataFile {
    std::ifstream stream;
    NpyHeader header;
    std::uint64_t count = 0;  // elements, the product of the extents
};
void OpenNpyData(const std::string& fileName, const std::string& typestring, std::size_t elementSize,
                 NpyDataFile& file);
// Reads `bytes` bytes of elements; what the file does not hold any more is zero.
void ReadNpyElements(NpyDataFile& file, void* dest, std::uint64_t bytes);
// Header and elements in one file; a file that cannot be opened or written fails.
void WriteNpyFile(const std::string& fileName, const std::string& typestring, std::span<const std::uint32_t> shape,
                  const void* elements, std::uint64_t bytes);

}  // namespace QZ_Korvcore_V3
