/*
 * The digit helpers turn strings into images and back, so a test can state and compare pixels as
 * text, while the two references take an image and a mask and start from an all-zero image of the
 * source's size. Both visit only the origin positions whose whole mask window lies inside the
 * image and treat just the value 1 as object.
 */
#pragma once
// Binary fixtures of the morphology tests: images written as rows of digits, and direct
// references of the mask dilation and erosion that follow their definitions position by
// position (the dilation scatters from every mask position holding 1).

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "core/mask.h"

namespace korv_morph_test {

using IntImageClasses = ::testing::Types<QZ_Korvcore_V3::ByteImage, QZ_Korvcore_V3::Int8Image,
                                         QZ_Korvcore_V3::Int16Image, QZ_Korvcore_V3::Int32Image>;

// One string per row, one digit per pixel.
template <class Img>
Img FromRows(const std::vector<std::string>& rows) {
    // The width comes from the first row, so there must be at least one row and all rows must have
    // the same length.
    Img img(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            img.GetFirstPixelPtr()[r * rows[0].size() + c] = static_cast<typename Img::PixelType>(rows[r][c] - '0');
    return img;
}

template <class Img>
std::vector<std::string> ToRows(const Img& img) {
    std::vector<std::string> rows;
    for (int r = 0; r < img.GetHeight(); ++r) {
        std::string row;
        for (int c = 0; c < img.GetWidth(); ++c) {
            const int v = static_cast<int>(img.GetFirstPixelPtr()[r * img.GetWidth() + c]);
            // Anything outside 0 to 9 becomes '*', so each pixel stays one character wide and
            // columns line up in failure output.
            row += v >= 0 && v <= 9 ? static_cast<char>('0' + v) : '*';
        }
        rows.push_back(row);
    }
    return rows;
}

template <class Img>
Img Blank(int height, int width) {
    Img img(height, width);
    std::fill_n(img.GetFirstPixelPtr(), img.NrPixels(), typename Img::PixelType{0});
    return img;
}

// Mostly 0 and 1, with some 2 (neither object nor background to the mask forms).
template <class Img>
Img RandomBinary(int height, int width, unsigned seed, int onePercent = 45) {
    // The standard fixes the sequence of mt19937, and taking the remainder directly avoids
    // library-specific distributions, so a seed gives the same image everywhere.
    std::mt19937 gen(seed);
    Img img(height, width);
    for (std::int64_t i = 0; i < img.NrPixels(); ++i) {
        const int roll = static_cast<int>(gen() % 100);
        // With the default 45, rolls 0 to 44 give 1, 45 to 94 give 0 and 95 to 99 give 2.
        img.GetFirstPixelPtr()[i] = static_cast<typename Img::PixelType>(roll < onePercent ? 1 : roll < 95 ? 0 : 2);
    }
    return img;
}

template <class Img>
Img DirectDilation(const Img& src, const QZ_Korvcore_V3::Mask<int>& m) {
    using T = typename Img::PixelType;
    const int h = src.GetHeight(), w = src.GetWidth();
    // For a 3 wide mask with orgX 1 on 5 columns, c runs from 1 to 3. A mask larger than the image
    // leaves the loops empty and the result all 0.
    Img out = Blank<Img>(h, w);
    for (int r = m.orgY; r <= h - m.height + m.orgY; ++r)
        for (int c = m.orgX; c <= w - m.width + m.orgX; ++c) {
            if (src.GetFirstPixelPtr()[r * w + c] != T{1}) continue;
            // Any nonzero mask value scatters, not only 1. The writes can reach the border strip
            // that the origin itself never visits.
            for (int i = 0; i < m.height; ++i)
                for (int j = 0; j < m.width; ++j)
                    if (m.values[static_cast<std::size_t>(i * m.width + j)] != 0)
                        out.GetFirstPixelPtr()[(r + i - m.orgY) * w + c + j - m.orgX] = T{1};
        }
    return out;
}

template <class Img>
Img DirectErosion(const Img& src, const QZ_Korvcore_V3::Mask<int>& m) {
    using T = typename Img::PixelType;
    const int h = src.GetHeight(), w = src.GetWidth();
    Img out = Blank<Img>(h, w);
    for (int r = m.orgY; r <= h - m.height + m.orgY; ++r)
        for (int c = m.orgX; c <= w - m.width + m.orgX; ++c) {
            // A mask without nonzero cells never clears this, so each visited position becomes 1.
            bool all = true;
            for (int i = 0; i < m.height; ++i)
                for (int j = 0; j < m.width; ++j)
                    if (m.values[static_cast<std::size_t>(i * m.width + j)] != 0 &&
                        src.GetFirstPixelPtr()[(r + i - m.orgY) * w + c + j - m.orgX] != T{1})
                        all = false;
            out.GetFirstPixelPtr()[r * w + c] = all ? T{1} : T{0};
        }
    return out;
}

}  // namespace korv_morph_test
