/*
 * Supplies the tests with a private directory, whole-file byte access and builders for PNG and BMP
 * files. The builders work from the spec alone, without libpng or the image code, and do not
 * validate it, so a test can ask for headers that contradict the data. PNG rows get their filter
 * bytes, pass through StoredZlib and end up in an IDAT chunk, for which PutChunk adds length and
 * checksum.
 */
#include "test_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>

namespace korv_test {

ScratchDir::ScratchDir() {
    // current_test_info() is null when no test runs, so a ScratchDir has to be created inside a
    // test. The path comes from process id and test name; a second one in the same test would
    // empty the first.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("korv_files_") + std::to_string(::getpid()) + "_" + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    dir_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload reports a failed removal instead of throwing, which would end the
    // program from a destructor.
    std::filesystem::remove_all(dir_, ec);
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {
void PutBE32(Bytes& out, std::uint32_t v) {
    // shift must be signed, because the loop ends when it reaches -8.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void PutLE32(Bytes& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void PutLE16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when a 1 is shifted out.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::uint32_t Adler32(const Bytes& data) {
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutChunk(Bytes& out, const char type[5], const Bytes& data) {
    PutBE32(out, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    // The checksum covers type and data but not the length.
    PutBE32(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of uncompressed (stored) deflate blocks.
Bytes StoredZlib(const Bytes& data) {
    Bytes out = {0x78, 0x01};
    std::size_t pos = 0;
    // A do loop, because empty input still needs one final block. A stored block's length has 16
    // bits, so 70000 bytes become blocks of 65535 and 4465, flagged 0 and then 1.
    do {
        const std::size_t n = std::min<std::size_t>(data.size() - pos, 65535);
        out.push_back(pos + n == data.size() ? 1 : 0);
        PutLE16(out, static_cast<std::uint16_t>(n));
        PutLE16(out, static_cast<std::uint16_t>(~n));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                   data.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < data.size());
    PutBE32(out, Adler32(data));
    return out;
}

int ChannelsOf(int colorType) {
    switch (colorType) {
        case 2: return 3;
        case 4: return 2;
        case 6: return 4;
        default: return 1;
    }
}
}  // namespace

Bytes CraftPng(const PngSpec& spec) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    PutBE32(ihdr, spec.width);
    PutBE32(ihdr, spec.height);
    ihdr.insert(ihdr.end(), {static_cast<std::uint8_t>(spec.bitDepth), static_cast<std::uint8_t>(spec.colorType), 0, 0, 0});
    PutChunk(out, "IHDR", ihdr);
    if (!spec.palette.empty()) PutChunk(out, "PLTE", spec.palette);

    // Filter byte 0 (none) before each row of the given bytes; short input is padded with zeros.
    const std::size_t rowBytes = (std::size_t{spec.width} * ChannelsOf(spec.colorType) * spec.bitDepth + 7) / 8;
    Bytes raw;
    // rawLimit counts filter bytes too and stops both loops, so a header may promise a huge image
    // while the file stays tiny.
    for (std::uint32_t y = 0; y < spec.height && raw.size() < spec.rawLimit; ++y) {
        raw.push_back(0);
        for (std::size_t i = 0; i < rowBytes && raw.size() < spec.rawLimit; ++i) {
            const std::size_t at = y * rowBytes + i;
            raw.push_back(at < spec.rows.size() ? spec.rows[at] : 0);
        }
    }
    PutChunk(out, "IDAT", StoredZlib(raw));
    PutChunk(out, "IEND", {});
    return out;
}

// The headers take 54 bytes whatever the spec says; spec.offset is written as given and moves
// nothing. Pixels must arrive with row padding and in file order.
Bytes CraftBmp(const BmpSpec& spec) {
    Bytes out = {'B', 'M'};
    PutLE32(out, static_cast<std::uint32_t>(54 + spec.pixels.size()));
    PutLE32(out, 0);
    PutLE32(out, spec.offset);
    PutLE32(out, 40);
    PutLE32(out, static_cast<std::uint32_t>(spec.width));
    // The cast keeps the two's complement bits, so height -2 is stored as FE FF FF FF.
    PutLE32(out, static_cast<std::uint32_t>(spec.height));
    PutLE16(out, 1);
    PutLE16(out, static_cast<std::uint16_t>(spec.bitCount));
    PutLE32(out, spec.compression);
    PutLE32(out, static_cast<std::uint32_t>(spec.pixels.size()));
    for (int i = 0; i < 4; ++i) PutLE32(out, 0);
    out.insert(out.end(), spec.pixels.begin(), spec.pixels.end());
    return out;
}

}  // namespace korv_test
