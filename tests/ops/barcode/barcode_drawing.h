#pragma once
// Synthetic barcodes for the reader's tests: encoders that turn data into element widths in
// modules (bar first) from the symbologies' own tables, written here independently of the
// reader, and a painter that draws widths as a 0/1 image with quiet zones, a module width in
// pixels, either direction, scattered noise rows and a blurred, thresholded edge.

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/image_classes.h"

namespace barcode_test {

using Widths = std::vector<double>;  // element widths in modules, bar first

// Code 39 in value order (0-9, A-Z, - . blank $ / + %, then *), each character's nine elements
// as a bit mask, bit 8 the first element: 1 wide.
inline constexpr std::array<std::uint16_t, 44> kCode39Wide = {
    0x034, 0x121, 0x061, 0x160, 0x031, 0x130, 0x070, 0x025, 0x124, 0x064, 0x109, 0x049, 0x148, 0x019, 0x118,
    0x058, 0x00D, 0x10C, 0x04C, 0x01C, 0x103, 0x043, 0x142, 0x013, 0x112, 0x052, 0x007, 0x106, 0x046, 0x016,
    0x181, 0x0C1, 0x1C0, 0x091, 0x190, 0x0D0, 0x085, 0x184, 0x0C4, 0x0A8, 0x0A2, 0x08A, 0x02A, 0x094};
inline constexpr std::string_view kCode39Chars = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";

inline int Code39Value(char c) { return static_cast<int>(kCode39Chars.find(c)); }

// '*' data '*' with one-narrow gaps; wide elements `ratio` narrow widths.
inline Widths EncodeCode39(const std::string& data, double ratio = 2.0, double gap = 1.0) {
    Widths w;
    const std::string all = "*" + data + "*";
    for (std::size_t i = 0; i < all.size(); ++i) {
        const std::uint16_t mask = kCode39Wide[static_cast<std::size_t>(Code39Value(all[i]))];
        for (int e = 8; e >= 0; --e) w.push_back((mask >> e) & 1 ? ratio : 1.0);
        if (i + 1 < all.size()) w.push_back(gap);
    }
    return w;
}

// The modulo-43 check character of data.
inline char Code39CheckChar(const std::string& data) {
    int sum = 0;
    for (char c : data) sum += Code39Value(c);
    return kCode39Chars[static_cast<std::size_t>(sum % 43)];
}

// Code 128 symbol characters 0..105 as six element widths, and the stop.
inline constexpr std::array<std::string_view, 106> kCode128 = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232"};
inline constexpr std::string_view kCode128Stop = "2331112";

inline int Code128CheckValue(const std::vector<int>& values) {
    std::int64_t sum = values.empty() ? 0 : values[0];
    for (std::size_t i = 1; i < values.size(); ++i) sum += static_cast<std::int64_t>(i) * values[i];
    return static_cast<int>(sum % 103);
}

// values: the start character and the data characters; the check character is appended unless
// `check` names another one.
inline Widths EncodeCode128(const std::vector<int>& values, int check = -1) {
    Widths w;
    std::vector<int> all = values;
    all.push_back(check >= 0 ? check : Code128CheckValue(values));
    for (int v : all)
        for (char c : kCode128[static_cast<std::size_t>(v)]) w.push_back(c - '0');
    for (char c : kCode128Stop) w.push_back(c - '0');
    return w;
}

// EAN/UPC number set A (odd parity) as element widths space-bar-space-bar; set C has the same
// widths starting with a bar, set B the widths of set C reversed.
inline constexpr std::array<std::string_view, 10> kEanSetA = {"3211", "2221", "2122", "1411", "1132",
                                                              "1231", "1114", "1312", "1213", "3112"};
inline constexpr std::array<std::string_view, 10> kEanLeading = {"AAAAAA", "AABABB", "AABBAB", "AABBBA", "ABAABB",
                                                                 "ABBAAB", "ABBBAA", "ABABAB", "ABABBA", "ABBABA"};
inline constexpr std::array<std::string_view, 10> kUpcEParity0 = {"BBBAAA", "BBABAA", "BBAABA", "BBAAAB", "BABBAA",
                                                                  "BAABBA", "BAAABB", "BABABA", "BABAAB", "BAABAB"};

inline void AppendDigit(Widths& w, char digit, char set) {
    const std::string_view a = kEanSetA[static_cast<std::size_t>(digit - '0')];
    if (set == 'B')
        for (auto it = a.rbegin(); it != a.rend(); ++it) w.push_back(*it - '0');
    else
        for (char c : a) w.push_back(c - '0');
}
inline void AppendGuard(Widths& w, int n) { w.insert(w.end(), static_cast<std::size_t>(n), 1.0); }

// The modulo-10 digit with weight 3 on the digit next to it.
inline char Mod10CheckDigit(const std::string& data) {
    int sum = 0;
    for (std::size_t i = 0; i < data.size(); ++i) sum += (data[data.size() - 1 - i] - '0') * (i % 2 == 0 ? 3 : 1);
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// Thirteen digits, the first implied by the parity of the left half.
inline Widths EncodeEan13(const std::string& digits) {
    Widths w;
    AppendGuard(w, 3);
    const std::string_view sets = kEanLeading[static_cast<std::size_t>(digits[0] - '0')];
    for (std::size_t i = 1; i <= 6; ++i) AppendDigit(w, digits[i], sets[i - 1]);
    AppendGuard(w, 5);
    for (std::size_t i = 7; i <= 12; ++i) AppendDigit(w, digits[i], 'C');
    AppendGuard(w, 3);
    return w;
}

inline Widths EncodeEan8(const std::string& digits) {
    Widths w;
    AppendGuard(w, 3);
    for (std::size_t i = 0; i < 4; ++i) AppendDigit(w, digits[i], 'A');
    AppendGuard(w, 5);
    for (std::size_t i = 4; i < 8; ++i) AppendDigit(w, digits[i], 'C');
    AppendGuard(w, 3);
    return w;
}

// Six digits with the parity of number system ns and check digit check.
inline Widths EncodeUpcE(int ns, const std::string& six, int check) {
    Widths w;
    AppendGuard(w, 3);
    const std::string_view parity0 = kUpcEParity0[static_cast<std::size_t>(check)];
    for (std::size_t i = 0; i < 6; ++i) {
        const bool even = (parity0[i] == 'B') == (ns == 0);
        AppendDigit(w, six[i], even ? 'B' : 'A');
    }
    AppendGuard(w, 6);
    return w;
}

// 2-of-5 digits as five elements, 1 wide.
inline constexpr std::array<std::string_view, 10> kTwoOf5 = {"00110", "10001", "01001", "11000", "00101",
                                                             "10100", "01100", "00011", "10010", "01010"};

// An even number of digits: pairs interleaved, wide `wide` narrow widths.
inline Widths EncodeInterleaved2of5(const std::string& digits, double wide = 2.0) {
    Widths w = {1, 1, 1, 1};
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        const std::string_view a = kTwoOf5[static_cast<std::size_t>(digits[i] - '0')];
        const std::string_view b = kTwoOf5[static_cast<std::size_t>(digits[i + 1] - '0')];
        for (std::size_t e = 0; e < 5; ++e) {
            w.push_back(a[e] == '1' ? wide : 1.0);
            w.push_back(b[e] == '1' ? wide : 1.0);
        }
    }
    w.insert(w.end(), {wide, 1, 1});
    return w;
}

// Digits in the bars, narrow spaces; wide bars `wide` narrow widths.
inline Widths EncodeStandard2of5(const std::string& digits, double wide = 3.0) {
    Widths w = {wide, 1, wide, 1, 1, 1};
    for (char d : digits)
        for (char e : kTwoOf5[static_cast<std::size_t>(d - '0')]) w.insert(w.end(), {e == '1' ? wide : 1.0, 1.0});
    w.insert(w.end(), {wide, 1, 1, 1, wide});
    return w;
}

struct DrawStyle {
    double modulePixels = 2;  // pixels per module
    int quiet = 10;           // quiet-zone pixels at each side
    int height = 8;
    bool mirrored = false;
    bool noise = false;  // every third row gets specks
    bool blur = false;   // edges at sub-pixel offsets per row, blurred and thresholded
};

// 0/1 image of the widths.
template <class Img>
Img DrawBarcode(Widths widths, const DrawStyle& style) {
    using T = typename Img::PixelType;
    if (style.mirrored) widths = Widths(widths.rbegin(), widths.rend());
    double total = 0;
    for (double m : widths) total += m;
    const int width = static_cast<int>(std::ceil(total * style.modulePixels)) + 2 * style.quiet + 2;
    Img img(style.height, width);
    std::uint32_t seed = 12345;
    auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    std::vector<double> cover(static_cast<std::size_t>(width));
    for (int y = 0; y < style.height; ++y) {
        // Bar coverage of each pixel, the symbol starting at a row-dependent sub-pixel offset.
        const double offset = style.quiet + (style.blur ? 0.1 + 0.8 * ((y * 37) % 11) / 10.0 : 0.0);
        std::fill(cover.begin(), cover.end(), 0.0);
        double x = offset;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            const double end = x + widths[i] * style.modulePixels;
            if (i % 2 == 0) {
                for (int px = static_cast<int>(std::floor(x)); px < end && px < width; ++px)
                    cover[static_cast<std::size_t>(px)] += std::max(0.0, std::min<double>(px + 1, end) - std::max<double>(px, x));
            }
            x = end;
        }
        T* row = img.GetFirstPixelPtr() + static_cast<std::int64_t>(y) * width;
        for (int px = 0; px < width; ++px) {
            double v = cover[static_cast<std::size_t>(px)];
            if (style.blur && px > 0 && px + 1 < width)
                v = 0.25 * cover[static_cast<std::size_t>(px) - 1] + 0.5 * v + 0.25 * cover[static_cast<std::size_t>(px) + 1];
            row[px] = static_cast<T>(v >= 0.5 ? 1 : 0);
        }
        // Specks inside runs of three or more pixels split their run: the row's element count
        // changes and it loses the vote.
        if (style.noise && y % 3 == 1) {
            for (int k = 0, tries = 0; k < 4 && tries < 1000; ++tries) {
                const int px = 1 + static_cast<int>(random() % static_cast<std::uint32_t>(width - 2));
                if (row[px - 1] != row[px] || row[px + 1] != row[px]) continue;
                row[px] = static_cast<T>(row[px] == T(1) ? 0 : 1);
                ++k;
            }
        }
    }
    return img;
}

}  // namespace barcode_test
