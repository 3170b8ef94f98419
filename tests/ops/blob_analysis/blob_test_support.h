#pragma once
// Fixtures of the blob analysis tests: labelled images drawn as text, one string per row,
// '.' for background and a digit or letter for a label (1-9, then a = 10, b = 11, ...).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/image_classes.h"
#include "ops/blob_analysis/blob_features.h"

namespace korv_test {

using IntImageClasses = ::testing::Types<QZ_Korvcore_V3::ByteImage, QZ_Korvcore_V3::Int8Image,
                                         QZ_Korvcore_V3::Int16Image, QZ_Korvcore_V3::Int32Image>;

inline int BlobLabelOf(char c) {
    if (c == '.') return 0;
    if (c >= '0' && c <= '9') return c - '0';
    return c - 'a' + 10;
}

template <class Img>
Img DrawnLabels(const std::vector<std::string>& rows,
                QZ_Korvcore_V3::Connected connected = QZ_Korvcore_V3::Connected::EightConnected) {
    Img image(static_cast<std::int32_t>(rows.size()), static_cast<std::int32_t>(rows.front().size()));
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            image.PixelAt(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)) =
                static_cast<typename Img::PixelType>(BlobLabelOf(rows[y][x]));
    image.SetConnected(connected);
    return image;
}

// A record whose sums are those of the given pixels, as the analysis accumulates them.
inline QZ_Korvcore_V3::BlobAnalyseResult RecordOfPixels(const std::vector<QZ_Korvcore_V3::XYCoord>& pixels) {
    QZ_Korvcore_V3::BlobAnalyseResult r(1);
    for (const auto& p : pixels) {
        ++r.area;
        r.sumX += p.x;
        r.sumY += p.y;
        r.sumXX += double(p.x) * p.x;
        r.sumYY += double(p.y) * p.y;
        r.sumXY += double(p.x) * p.y;
    }
    return r;
}

// The twelve moment sums of a blob record, one pixel at a time: the plain rule the scans'
// sums are held against.
inline void AddPixelMoments(QZ_Korvcore_V3::BlobAnalyseResult& r, double x, double y) {
    r.sumX += x;
    r.sumY += y;
    r.sumXY += x * y;
    r.sumXX += x * x;
    r.sumYY += y * y;
    r.sumXXX += x * x * x;
    r.sumYYY += y * y * y;
    r.sumXXY += x * x * y;
    r.sumXYY += x * y * y;
    r.sumXYYY += x * y * y * y;
    r.sumXXYY += x * x * y * y;
    r.sumXXYYY += x * x * y * y * y;
}

}  // namespace korv_test
