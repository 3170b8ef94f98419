#pragma once
// Font images built in the test: a cell block and 94 glyph blocks in one row, written with a
// list file into a folder of their own, and the installer run on that list quietly.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "core/library_init.h"

namespace korv_test {

// One dark rectangle of a font image.
struct FontBlock {
    std::int32_t left, top, height, width;
    unsigned char value = 0;
};

// The blocks of a font: the cell block at column 12 and glyph g (1 to 94) of width glyphWidth
// at column 12 + g * pitch, both from row 12; every glyph of height cellHeight - 1.
inline std::vector<FontBlock> RegularFontBlocks(std::int32_t cellHeight, std::int32_t cellWidth,
                                                std::int32_t glyphWidth, std::int32_t pitch) {
    std::vector<FontBlock> blocks{{12, 12, cellHeight, cellWidth, 0}};
    for (std::int32_t g = 1; g <= 94; ++g) blocks.push_back({12 + g * pitch, 12, cellHeight - 1, glyphWidth, 0});
    return blocks;
}

// A light (255) image just large enough for the blocks and a margin of 12 around them.
inline QZ_Korvcore_V3::ByteImage FontImageOf(const std::vector<FontBlock>& blocks) {
    std::int32_t right = 0, bottom = 0;
    for (const FontBlock& b : blocks) {
        right = std::max(right, b.left + b.width);
        bottom = std::max(bottom, b.top + b.height);
    }
    QZ_Korvcore_V3::ByteImage image(bottom + 12, right + 12);
    std::fill_n(image.GetFirstPixelPtr(), image.NrPixels(), static_cast<unsigned char>(255));
    for (const FontBlock& b : blocks)
        for (std::int32_t y = b.top; y < b.top + b.height; ++y)
            for (std::int32_t x = b.left; x < b.left + b.width; ++x) image.PixelAt(x, y) = b.value;
    return image;
}

// A scratch folder for font images and list files, removed afterwards.
class FontFolder {
public:
    explicit FontFolder(const std::string& tag)
        : dir(std::filesystem::temp_directory_path() / ("korv_fonts_" + tag + "_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(dir);
    }
    ~FontFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    FontFolder(const FontFolder&) = delete;
    FontFolder& operator=(const FontFolder&) = delete;

    std::string Path(const std::string& name) const { return (dir / name).string(); }
    std::string Write(const std::string& name, const QZ_Korvcore_V3::Image& image) const {
        image.WriteToFile(Path(name), QZ_Korvcore_V3::IOType::BinIO);
        return Path(name);
    }
    std::string WriteText(const std::string& name, const std::string& text) const {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }

private:
    std::filesystem::path dir;
};

// Runs f with standard output captured; returns what was written. The library is started
// first, so its start-up lines stay out of the text.
template <class F>
std::string Captured(F&& f) {
    if (!QZ_Korvcore_V3::LibraryInitialised()) {
        std::ostringstream startUp;
        std::streambuf* old = std::cout.rdbuf(startUp.rdbuf());
        QZ_Korvcore_V3::InitLibrary();
        std::cout.rdbuf(old);
    }
    std::ostringstream text;
    std::streambuf* old = std::cout.rdbuf(text.rdbuf());
    try {
        f();
    } catch (...) {
        std::cout.rdbuf(old);
        throw;
    }
    std::cout.rdbuf(old);
    return text.str();
}

}  // namespace korv_test
