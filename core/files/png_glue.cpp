/*
 * Reads and writes PNG files through libpng on C streams. Both readers start with openPNGForRead,
 * which stops once the header is read: readPNGInfo copies out four header values and closes, while
 * readRawPNG opens the file afresh, compares the header with what its caller expects and decodes
 * into the caller's rows. No sample transformation is requested in either direction, so 16-bit
 * samples stay big-endian in the rows and the callers must convert them.
 */
#include "core/files/png_glue.h"

#include <csetjmp>

namespace QZ_Korvcore_V3 {

namespace {
// The largest images libpng may describe to us: a row of up to 8 bytes per pixel (16-bit
// RGBA) stays within a signed 32-bit byte count, and ancillary chunks stay small. Larger
// headers are refused by libpng itself before anything is allocated.
constexpr png_uint_32 kMaxWidth = 0x7FFFFFFFu / 8;
constexpr png_uint_32 kMaxHeight = 0x7FFFFFFFu;
constexpr png_alloc_size_t kMaxChunkBytes = 8u * 1024 * 1024;
constexpr png_uint_32 kMaxAncillaryChunks = 1000;

// Must run before the header is read or set, because that is when libpng compares the dimensions
// with these limits.
void LimitSizes(png_structp png) {
    png_set_user_limits(png, kMaxWidth, kMaxHeight);
    png_set_chunk_cache_max(png, kMaxAncillaryChunks);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
}

// The file pointer comes by value, so a caller that hands it out must null its own copy
// afterwards.
void CloseRead(png_structp* png, png_infop* info, std::FILE* file) {
    png_destroy_read_struct(png, info, nullptr);
    std::fclose(file);
}
}  // namespace

int openPNGForRead(const char* fileName, png_structp& png, png_infop& info, std::FILE*& file) {
    png = nullptr;
    info = nullptr;
    file = std::fopen(fileName, "rb");
    if (file == nullptr) return 1;

    png_byte signature[8];
    // Checked before any libpng structure exists, so only the file needs closing. A file shorter
    // than eight bytes also ends here.
    if (std::fread(signature, 1, sizeof signature, file) != sizeof signature ||
        png_sig_cmp(signature, 0, sizeof signature) != 0) {
        std::fclose(file);
        file = nullptr;
        return 2;
    }
    png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        std::fclose(file);
        file = nullptr;
        return 3;
    }
    info = png_create_info_struct(png);
    if (info == nullptr) {
        CloseRead(&png, nullptr, file);
        file = nullptr;
        return 4;
    }
    LimitSizes(png);
    // A libpng error in the calls below resumes here with a nonzero value. None of png, info and
    // file is assigned after this point, so they can still be used for the clean-up.
    if (setjmp(png_jmpbuf(png))) {
        CloseRead(&png, &info, file);
        file = nullptr;
        return 5;
    }
    png_init_io(png, file);
    // The signature is already consumed; without this call libpng would look for it where the
    // first chunk starts.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);
    return 0;
}

int readPNGInfo(std::int32_t& height, std::int32_t& width, int& colorType, int& bitDepth,
                const char* fileName) {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    const int code = openPNGForRead(fileName, png, info, file);
    if (code != 0) return code;
    // Within the user limits set above, so both fit a signed 32-bit value.
    width = static_cast<std::int32_t>(png_get_image_width(png, info));
    height = static_cast<std::int32_t>(png_get_image_height(png, info));
    colorType = png_get_color_type(png, info);
    bitDepth = png_get_bit_depth(png, info);
    CloseRead(&png, &info, file);
    return 0;
}

int readRawPNG(png_bytepp rows, const char* fileName, std::int32_t height, std::int32_t width,
               int colorType, int bitDepth) {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::FILE* file = nullptr;
    const int code = openPNGForRead(fileName, png, info, file);
    if (code != 0) return code;
    // The file may have changed since its header was read: never read more than the rows hold.
    if (png_get_image_width(png, info) != static_cast<png_uint_32>(width) ||
        png_get_image_height(png, info) != static_cast<png_uint_32>(height) ||
        png_get_color_type(png, info) != colorType || png_get_bit_depth(png, info) != bitDepth) {
        CloseRead(&png, &info, file);
        return 7;
    }
    // The jump target set in openPNGForRead ended when that function returned, so decoding needs
    // one in this frame.
    if (setjmp(png_jmpbuf(png))) {
        CloseRead(&png, &info, file);
        return 6;
    }
    // An interlaced file is decoded in several passes over the same rows, so all of them must be
    // allocated beforehand.
    png_read_image(png, rows);
    CloseRead(&png, &info, file);
    return 0;
}

int writeRawPNG(png_bytepp rows, std::int32_t height, std::int32_t width, int colorType,
                int bitDepth, const char* fileName) {
    std::FILE* file = std::fopen(fileName, "wb");
    if (file == nullptr) return 1;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (png == nullptr) {
        std::fclose(file);
        return 3;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return 4;
    }
    // One jump target for every step; the code names the step that failed.
    volatile int failCode = 5;
    // failCode changes between setjmp and a possible jump, and only volatile keeps its value
    // defined afterwards. An error in png_write_info thus returns 8 and one in png_write_image 9;
    // the partly written file stays on disk.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return failCode;
    }
    png_init_io(png, file);
    failCode = 8;
    // The limits bind the writer too: a width above 268435455 makes png_set_IHDR fail, with code
    // 8.
    LimitSizes(png);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth,
                 colorType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, 4);
    // One fixed filter spares libpng the choice for each row.
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_write_info(png, info);
    failCode = 9;
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 ? 0 : 10;
}

}  // namespace QZ_Korvcore_V3
