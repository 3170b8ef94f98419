#include "ops/spectral/envi_reader.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>

#include "base/error.h"
#include "base/number_text.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "ops/spectral/band_interleave.h"
#include "simd/streaming_store.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kName = "ReadENVI";
// Far beyond any real header (wavelength lists included); bounds what a hostile file costs.
constexpr std::int64_t kMaxHeaderBytes = std::int64_t{16} << 20;
constexpr std::int64_t kMaxBlockBytes = std::int64_t{1} << 31;
// Lines read at once: as many as fit this many bytes, at least one.
constexpr std::size_t kReadBytes = std::size_t{256} << 10;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// A read lands in a buffer that starts on a cache line: the kernel copies it from the file's
// pages (which start on one) with the processor's string move, which on some processors is
// far slower into a destination off the source's place in a line, as malloc's blocks are (16
// bytes into one).
constexpr std::align_val_t kReadAlignment{64};
struct AlignedFree {
    void operator()(void* p) const { ::operator delete(p, kReadAlignment); }
};
template <class T>
std::unique_ptr<T, AlignedFree> AlignedBuffer(std::size_t count) {
    return std::unique_ptr<T, AlignedFree>(static_cast<T*>(::operator new(count * sizeof(T), kReadAlignment)));
}

std::string::size_type ValueStart(const std::string& header, const std::string& key) {
    const auto at = header.find(key);
    if (at == std::string::npos) throw Error("ReadEnvi", "can not find key " + key);
    return at + key.size();
}

std::string ReadHeaderText(const std::string& headerName) {
    std::ifstream in(headerName);
    if (!in) throw Error(kName, "unable to open file " + headerName);
    std::string text, line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line;
        text += '\n';
        if (static_cast<std::int64_t>(text.size()) > kMaxHeaderBytes)
            throw Error(kName, "header too large in file " + headerName);
    }
    return text;
}

// Length of an open file; -1 when it cannot be told (a pipe, a device).
std::int64_t FileLength(std::FILE* f) {
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    const long length = std::ftell(f);
    if (length < 0 || std::fseek(f, 0, SEEK_SET) != 0) return -1;
    return length;
}

// Reads the block a few lines at a time into a buffer that stays in the cache (large reads cost
// fewer calls), then each line out interleaved by pixel into that line of the result.
template <class T>
std::unique_ptr<Image> ReadBlock(std::FILE* data, const std::string& dataName, std::int32_t samples,
                                 std::int32_t lines, std::int32_t bands) {
    // Every value is written below, so the buffer need not be cleared first.
    auto result = std::make_unique<IntImage<T>>();
    result->ResizeUninitialised(HeightWidth(lines, samples * bands));
    if (!result->IsInitialised()) throw Error(kName, "out of memory reading " + dataName);
    result->SetNrChans(bands);
    const std::size_t lineCount = static_cast<std::size_t>(samples) * static_cast<std::size_t>(bands);
    const std::int32_t linesPerRead = static_cast<std::int32_t>(
        std::clamp<std::size_t>(kReadBytes / (lineCount * sizeof(T)), 1, static_cast<std::size_t>(lines)));
    T* out = result->GetFirstPixelPtr();
    // A single band is already interleaved by pixel: the block goes straight into the result.
    if (bands == 1) {
        const std::size_t count = lineCount * static_cast<std::size_t>(lines);
        if (std::fread(out, sizeof(T), count, data) != count) throw Error(kName, "read error in file " + dataName);
        return result;
    }
    const bool stream = static_cast<std::int64_t>(lineCount * sizeof(T)) * lines >= kStreamingBytes;
    // Each read fills what it uses, so the buffer is not cleared either.
    const auto staging = AlignedBuffer<T>(lineCount * static_cast<std::size_t>(linesPerRead));
    for (std::int32_t y = 0; y < lines; y += linesPerRead) {
        const std::int32_t n = std::min(linesPerRead, lines - y);
        const std::size_t count = lineCount * static_cast<std::size_t>(n);
        if (std::fread(staging.get(), sizeof(T), count, data) != count)
            throw Error(kName, "read error in file " + dataName);
        for (std::int32_t i = 0; i < n; ++i) {
            InterleaveLine(staging.get() + lineCount * static_cast<std::size_t>(i), out, samples, bands, stream);
            out += lineCount;
        }
    }
    if (stream) FinishStreamedLines();
    return result;
}
}  // namespace

int GetEnviInt(const std::string& header, const std::string& key) {
    const auto start = ValueStart(header, key);
    return QZ_Util::StrToInt(header.substr(start, header.find('\n', start) - start));
}

std::string GetEnviString(const std::string& header, const std::string& key) {
    const auto start = ValueStart(header, key);
    return header.substr(start, header.find('\n', start) - start);
}

std::unique_ptr<Image> ReadENVI(const std::string& fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string::npos) throw Error(kName, "can not find extension for file " + fileName);
    const std::string stem = fileName.substr(0, dot + 1);
    const std::string headerName = stem + "hdr";
    const std::string dataName = stem + "raw";

    const std::string header = ReadHeaderText(headerName);
    if (header.compare(0, 4, "ENVI") != 0) throw Error(kName, "is not a valid ENVI file: " + headerName);
    const int samples = GetEnviInt(header, "samples = ");
    const int bands = GetEnviInt(header, "bands = ");
    const int lines = GetEnviInt(header, "lines = ");
    const int dataType = GetEnviInt(header, "data type = ");
    if (GetEnviString(header, "interleave = ") != "bil")
        throw Error(kName, "interleave parameter is not supported for file " + headerName);

    const FilePtr data(std::fopen(dataName.c_str(), "rb"));
    if (!data) throw Error(kName, "unable to open file " + dataName);
    if (dataType > 32) throw Error(kName, "data type not supported for file " + fileName);
    const std::int64_t sampleSize = dataType <= 8 ? 1 : dataType <= 16 ? 2 : 4;

    // Every size is checked in 64-bit arithmetic, and against the file, before allocating.
    if (samples < 1 || lines < 1 || bands < 1)
        throw Error(kName, "samples, lines and bands must be positive in file " + headerName);
    // samples x bands fits 64 bits; the image rule bounds it and lines before they multiply.
    if (!ImageSizeAllowed(lines, std::int64_t{samples} * bands, sampleSize))
        throw Error(kName, "image too large in file " + headerName);
    const std::int64_t blockBytes = std::int64_t{samples} * bands * lines * sampleSize;
    if (blockBytes >= kMaxBlockBytes) throw Error(kName, "image too large in file " + headerName);
    const std::int64_t length = FileLength(data.get());
    if (length >= 0 && length < blockBytes) throw Error(kName, "read error in file " + dataName);

    if (sampleSize == 1) return ReadBlock<unsigned char>(data.get(), dataName, samples, lines, bands);
    if (sampleSize == 2) return ReadBlock<short>(data.get(), dataName, samples, lines, bands);
    return ReadBlock<int>(data.get(), dataName, samples, lines, bands);
}

}  // namespace QZ_Korvcore_V3
