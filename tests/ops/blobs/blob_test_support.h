#pragma once
// Fixtures of the blob tests: images drawn as text, images read back as text, a flood-fill
// labelling to compare against, and a scoped OpenMP thread count.

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/image_classes.h"

namespace korv_test {

using BlobImageClasses = ::testing::Types<QZ_Korvcore_V3::ByteImage, QZ_Korvcore_V3::Int8Image,
                                          QZ_Korvcore_V3::Int16Image, QZ_Korvcore_V3::Int32Image>;

// '.' is 0, '#' is 1, a digit its value, a letter a to z the values 10 to 35.
template <class Img>
Img Drawn(const std::vector<std::string>& rows) {
    Img img(static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(rows[0].size()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x) {
            const char c = rows[y][x];
            const int v = c == '.' ? 0 : c == '#' ? 1 : (c >= 'a' && c <= 'z') ? c - 'a' + 10 : c - '0';
            img.PixelAt(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) =
                static_cast<typename Img::PixelType>(v);
        }
    return img;
}

// The inverse of Drawn for values 0 ... 35 ('.' for 0, '?' for anything else).
template <class Img>
std::vector<std::string> Drawing(const Img& img) {
    std::vector<std::string> rows;
    for (std::int32_t y = 0; y < img.GetHeight(); ++y) {
        std::string row;
        for (std::int32_t x = 0; x < img.GetWidth(); ++x) {
            const long long v = static_cast<long long>(img.PixelAt(x, y));
            row += v == 0 ? '.' : v < 10 && v > 0 ? static_cast<char>('0' + v) : v < 36 && v > 0 ? static_cast<char>('a' + v - 10) : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

// Object pixels with probability `density`, values 1 (or -1 on signed types, to show that every
// non-zero value counts).
template <class Img>
Img RandomBinary(std::int32_t height, std::int32_t width, double density, std::uint32_t seed) {
    Img img(height, width);
    std::mt19937 gen(seed);
    std::bernoulli_distribution on(density), sign(0.5);
    using T = typename Img::PixelType;
    for (std::int64_t i = 0; i < img.NrPixels(); ++i)
        img.GetFirstPixelPtr()[i] = on(gen) ? static_cast<T>(std::is_signed_v<T> && sign(gen) ? -1 : 1) : T(0);
    return img;
}

// Flood-fill labels in raster order of first pixels, as plain ints.
template <class Img>
std::vector<int> FloodLabels(const Img& img, bool eight, int& count) {
    const int h = img.GetHeight(), w = img.GetWidth();
    std::vector<int> labels(static_cast<std::size_t>(h) * w, 0);
    std::vector<int> stack;
    count = 0;
    for (int start = 0; start < h * w; ++start) {
        if (img.GetFirstPixelPtr()[start] == 0 || labels[start] != 0) continue;
        labels[start] = ++count;
        stack.push_back(start);
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            const int px = p % w, py = p / w;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if ((dx == 0 && dy == 0) || (!eight && dx != 0 && dy != 0)) continue;
                    const int x = px + dx, y = py + dy;
                    if (x < 0 || y < 0 || x >= w || y >= h) continue;
                    const int q = y * w + x;
                    if (img.GetFirstPixelPtr()[q] == 0 || labels[q] != 0) continue;
                    labels[q] = count;
                    stack.push_back(q);
                }
        }
    }
    return labels;
}

template <class Img>
std::vector<int> PixelsAsInts(const Img& img) {
    return {img.GetFirstPixelPtr(), img.GetFirstPixelPtr() + img.NrPixels()};
}

// Sets the OpenMP thread count for the life of the object.
class ThreadCount {
public:
    explicit ThreadCount(int n) : saved_(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~ThreadCount() { omp_set_num_threads(saved_); }
    ThreadCount(const ThreadCount&) = delete;
    ThreadCount& operator=(const ThreadCount&) = delete;

private:
    int saved_;
};

}  // namespace korv_test
