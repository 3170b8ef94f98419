// The look-up forms of the per-value operations (a table of the 256 byte values, or of the
// 65536 values of a large 16-bit image) give what the rule gives pixel by pixel.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ops/ordinal/pixel_loops.h"
#include "ops/ordinal/point_operations.h"
#include "ops/ordinal/powers.h"

using namespace QZ_Korvcore_V3;

TEST(LookUpBytes, EveryValueAtEveryAlignmentAndLength) {
    unsigned char table[256];
    for (int u = 0; u < 256; ++u) table[u] = static_cast<unsigned char>(u * 37 + 11);
    std::vector<unsigned char> data(1000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 151 + i / 256);
    for (std::int64_t offset : {0, 1, 63}) {
        for (std::int64_t length : {0, 1, 63, 64, 65, 300, 937}) {
            std::vector<unsigned char> looked = data;
            ordinal_detail::LookUpBytes(table, looked.data() + offset, length);
            for (std::size_t i = 0; i < data.size(); ++i) {
                const bool inside = static_cast<std::int64_t>(i) >= offset && static_cast<std::int64_t>(i) < offset + length;
                ASSERT_EQ(looked[i], inside ? table[data[i]] : data[i]) << offset << " " << length << " " << i;
            }
        }
    }
}

TEST(ValueTables, LargeInt16ImagesMapAsSmallOnesDo) {
    // 65536 pixels stay below the table's threshold; four times that and more use the table.
    Int16Image small(1, 65536), large(5, 65536);
    for (std::int64_t i = 0; i < large.NrPixels(); ++i) {
        const auto v = static_cast<short>(static_cast<std::uint16_t>(i * 7));
        large.GetFirstPixelPtr()[i] = v;
        if (i < small.NrPixels()) small.GetFirstPixelPtr()[i] = v;
    }
    const std::vector<std::pair<const char*, void (*)(Int16Image&)>> ops = {
        {"PowPixel", [](Int16Image& img) { PowPixel(img, short(3)); }},
        {"Gamma", [](Int16Image& img) { Gamma(img, 0.4); }},
        {"ContrastStretch", [](Int16Image& img) { ContrastStretch(img, short(-5), short(300)); }},
    };
    for (const auto& [name, op] : ops) {
        Int16Image s(small), l(large);
        op(s);
        op(l);
        for (std::int64_t i = 0; i < l.NrPixels(); ++i)
            ASSERT_EQ(l.GetFirstPixelPtr()[i], s.GetFirstPixelPtr()[i % 65536]) << name << " pixel " << i;
    }
}

TEST(ValueTables, BytePowersAsOnePixelAtATime) {
    ByteImage all(1, 256);
    for (int u = 0; u < 256; ++u) all.GetFirstPixelPtr()[u] = static_cast<unsigned char>(u);
    PowPixel(all, static_cast<unsigned char>(3));
    for (int u = 0; u < 256; ++u) {
        ByteImage one(1, 1);
        one.PixelAt(0, 0) = static_cast<unsigned char>(u);
        PowPixel(one, static_cast<unsigned char>(3));
        ASSERT_EQ(all.GetFirstPixelPtr()[u], one.PixelAt(0, 0)) << u;
    }
}

// The 16-bit look-up against the table read one value at a time: tables up to and past the
// vector form's 256 entries, ranges that start at the type's lowest value or wrap past 0, at
// every alignment and at lengths around a vector.
TEST(LookUpWords, EveryValueOfTheRangeAtEveryAlignmentAndLength) {
    struct Case {
        std::int64_t count;
        std::uint16_t first;  // the range's first value as stored
    };
    const Case cases[] = {{1, 7}, {64, 0}, {65, 0x8000}, {200, 0xFFB0}, {256, 0x7F80}, {257, 3}, {4000, 0xF000}};
    for (const Case& c : cases) {
        std::vector<std::uint16_t> table(static_cast<std::size_t>(c.count));
        for (std::size_t k = 0; k < table.size(); ++k) table[k] = static_cast<std::uint16_t>(k * 40503u + 17);
        std::vector<std::uint16_t> data(1200);
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<std::uint16_t>(c.first + (i * 7919 + i / 13) % static_cast<std::size_t>(c.count));
        for (std::int64_t offset : {0, 1, 31}) {
            for (std::int64_t length : {0, 1, 31, 32, 33, 257, 1100}) {
                std::vector<std::uint16_t> looked = data;
                ordinal_detail::LookUpWords(table.data(), c.count, c.first, looked.data() + offset, length);
                for (std::size_t i = 0; i < data.size(); ++i) {
                    const auto k = static_cast<std::int64_t>(i);
                    const bool inside = k >= offset && k < offset + length;
                    const std::uint16_t index = static_cast<std::uint16_t>(data[i] - c.first);
                    ASSERT_EQ(looked[i], inside ? table[index] : data[i])
                        << c.count << " " << offset << " " << length << " " << i;
                }
            }
        }
    }
}
