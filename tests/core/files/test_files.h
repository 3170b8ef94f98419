#pragma once
// Helpers of the file tests: a scratch folder per test and hand-built PNG and BMP bytes, so
// tests can craft exactly the (possibly corrupt) files they need.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace korv_test {

using Bytes = std::vector<std::uint8_t>;

// A fresh folder removed at the end of the test.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

void WriteBytes(const std::string& path, const Bytes& bytes);
Bytes ReadBytes(const std::string& path);

// A PNG file: IHDR with the given fields, PLTE when `palette` is not empty, one IDAT holding
// `rows` (unfiltered row bytes, concatenated) as stored deflate blocks, IEND.
struct PngSpec {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int bitDepth = 8;
    int colorType = 0;
    Bytes rows;
    Bytes palette;
    std::size_t rawLimit = SIZE_MAX;  // stop the pixel stream after this many bytes
};
Bytes CraftPng(const PngSpec& spec);

// A BMP file: the 54 header bytes with the given fields, then `pixels` at byte 54.
struct BmpSpec {
    std::int32_t width = 1;
    std::int32_t height = 1;
    int bitCount = 32;
    std::uint32_t compression = 0;
    std::uint32_t offset = 54;
    Bytes pixels;
};
Bytes CraftBmp(const BmpSpec& spec);

}  // namespace korv_test
