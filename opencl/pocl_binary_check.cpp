#include "opencl/pocl_binary_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace QZ_OpenCL {

namespace {
// Mark, device id, format version, kernel count, flags, root entry count, build hash.
constexpr std::size_t kPoclHashSize = 41;
constexpr std::size_t kPoclHeaderSize = 8 + 8 + 4 + 4 + 8 + 4 + kPoclHashSize;
constexpr unsigned char kPoclMark[8] = {'p', 'o', 'c', 'l', 'b', 'i', 'n', '\0'};
// The first format of this layout; PoCL refuses older ones itself.
constexpr std::uint64_t kPoclFirstVersion = 9;
// PoCL reserves stack room for every argument of a kernel before it reads them.
constexpr std::uint64_t kPoclMaxArguments = 4096;
// A file's path is appended to the cache folder's in a buffer of PoCL's fixed size.
constexpr std::size_t kPoclMaxPathLength = 255;

// PoCL's records, little-endian, read within bounds.
class PoclRecords {
public:
    PoclRecords() = default;
    PoclRecords(const unsigned char* at, std::size_t size) : at_(at), left_(size) {}

    bool Empty() const { return left_ == 0; }
    bool Skip(std::uint64_t n) {
        if (n > left_) return false;
        at_ += n;
        left_ -= static_cast<std::size_t>(n);
        return true;
    }
    bool Number(std::uint64_t& value, std::size_t width) {
        if (width > left_) return false;
        value = 0;
        for (std::size_t i = 0; i < width; ++i) value |= std::uint64_t{at_[i]} << (8 * i);
        return Skip(width);
    }
    bool U32(std::uint64_t& value) { return Number(value, 4); }
    bool U64(std::uint64_t& value) { return Number(value, 8); }
    // A 32-bit length, then that many bytes.
    bool Text(std::string_view& text) {
        std::uint64_t length = 0;
        if (!U32(length) || length > left_) return false;
        text = std::string_view(reinterpret_cast<const char*>(at_), static_cast<std::size_t>(length));
        return Skip(length);
    }
    // The next n bytes, as records of their own.
    bool Split(std::uint64_t n, PoclRecords& part) {
        if (n > left_) return false;
        part = PoclRecords(at_, static_cast<std::size_t>(n));
        return Skip(n);
    }

private:
    const unsigned char* at_ = nullptr;
    std::size_t left_ = 0;
};

// Relative to the program's cache folder: "/" and parts that are neither empty, "." nor "..".
bool InsidePoclCache(std::string_view path) {
    if (path.empty() || path.size() > kPoclMaxPathLength || path.front() != '/') return false;
    if (path.find('\0') != std::string_view::npos) return false;
    for (std::size_t start = 1; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

// The build hash names the program's cache folder: two letters from 'A' to 'P', '/', 37 more, a NUL.
bool IsPoclHash(const unsigned char* hash) {
    for (std::size_t i = 0; i + 1 < kPoclHashSize; ++i) {
        if (i == 2 ? hash[i] != '/' : (hash[i] < 'A' || hash[i] > 'P')) return false;
    }
    return hash[kPoclHashSize - 1] == '\0';
}

bool IsLlvmCode(std::string_view contents) {
    return contents.starts_with("BC\xC0\xDE") || contents.starts_with("\xDE\xC0\x17\x0B");
}

bool IsOpenCLName(std::string_view name) {
    const auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
    if (name.empty() || !letter(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [&](char c) { return letter(c) || (c >= '0' && c <= '9'); });
}

// Files, each a path and its contents, filling the records exactly. PoCL parses a program.bc
// as LLVM code and stops when it is none; `needCode`: one must be there.
bool PoclFiles(PoclRecords files, bool needCode) {
    bool code = false;
    while (!files.Empty()) {
        std::string_view path, contents;
        if (!files.Text(path) || !files.Text(contents) || !InsidePoclCache(path)) return false;
        if (path == "/program.bc") {
            if (!IsLlvmCode(contents)) return false;
            code = true;
        }
    }
    return code || !needCode;
}

// A kernel: its sizes, its name and argument descriptions, then its cache folder's files.
bool PoclKernel(PoclRecords& binary) {
    PoclRecords peek = binary, record;
    std::uint64_t recordSize = 0, filesSize = 0, word = 0;
    if (!peek.U64(recordSize) || !binary.Split(recordSize, record)) return false;
    if (!record.Skip(8) || !record.U64(filesSize) || !record.U32(word)) return false;
    // The files end the record.
    const std::uint64_t rest = recordSize - 20;
    PoclRecords metadata, files;
    if (filesSize > rest || !record.Split(rest - filesSize, metadata) || !record.Split(filesSize, files)) return false;
    std::string_view name, text;
    std::uint64_t arguments = 0, locals = 0;
    if (!metadata.Text(name) || !IsOpenCLName(name) || !metadata.U32(arguments) || arguments > kPoclMaxArguments ||
        !metadata.U32(locals))
        return false;
    // Required work-group size, local sizes, attributes, argument metadata flags.
    if (!metadata.Skip(3 * 8) || !metadata.Skip(locals * 8) || !metadata.Text(text) || !metadata.U64(word))
        return false;
    for (std::uint64_t i = 0; i < arguments; ++i) {
        // Access, address and type qualifiers, type and its size; name and type name.
        if (!metadata.Skip(4 + 4 + 8 + 4 + 4) || !metadata.Text(text) || !metadata.Text(text)) return false;
    }
    return PoclFiles(files, false);
}
}  // namespace

bool PoclCanTake(const unsigned char* bytes, std::size_t size, bool cpuDevice) {
    if (size < kPoclHeaderSize) return false;
    if (std::memcmp(bytes, kPoclMark, sizeof kPoclMark) != 0) return true;
    PoclRecords binary(bytes, size);
    std::uint64_t version = 0, kernels = 0, roots = 0;
    binary.Skip(8 + 8);
    binary.U32(version);
    binary.U32(kernels);
    binary.Skip(8);
    binary.U32(roots);
    binary.Skip(kPoclHashSize);
    if (version < kPoclFirstVersion) return true;
    if (!IsPoclHash(bytes + kPoclHeaderSize - kPoclHashSize)) return false;
    // The CPU devices write one root entry, the program's code.
    if (roots == 0 || (cpuDevice && roots != 1)) return false;
    for (std::uint64_t i = 0; i < roots; ++i) {
        std::uint64_t entrySize = 0;
        PoclRecords entry;
        if (!binary.U64(entrySize) || entrySize == 0 || !binary.Split(entrySize, entry) || !PoclFiles(entry, cpuDevice))
            return false;
    }
    for (std::uint64_t i = 0; i < kernels; ++i) {
        if (!PoclKernel(binary)) return false;
    }
    return true;
}

}  // namespace QZ_OpenCL
