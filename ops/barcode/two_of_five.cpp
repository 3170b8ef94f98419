/*
 * Reads two codes that share one table of digit patterns, each with two wide elements out of five.
 * The interleaved form puts one digit in the bars and the next in the spaces, while the standard
 * form uses bars only, with narrow spaces between. In both, BuildModules writes a module string
 * whose length is checked, Decode steps through it in groups of 14 modules between start and stop,
 * and both Check methods end in the same modulo-10 test. The interleaved decoder depends on the
 * caller's character count, so BuildModules and Decode need the same nrOfChars.
 */
#include "ops/barcode/two_of_five.h"

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "ops/barcode/module_rounding.h"

namespace QZ_Korvcore_V3 {

namespace {
// An interleaved pair has ten elements, four of them wide with one extra module: 10 + 4 = 14. A
// standard digit has three narrow bars of 1 + 1 modules and two wide of 3 + 1: 6 + 8 = 14.
constexpr std::size_t kTwoOfFiveGroup = 14;

// The five elements of each digit, narrow 'n' or wide 'w'.
constexpr std::array<std::string_view, 10> kTwoOf5Patterns = {"nnwwn", "wnnnw", "nwnnw", "wwnnn", "nnwnw",
                                                              "wnwnn", "nwwnn", "nnnww", "wnnwn", "nwnwn"};

const std::unordered_map<std::string, char>& Standard2of5Codes() {
    static const auto table = [] {
        std::unordered_map<std::string, char> codes;
        for (std::size_t d = 0; d < 10; ++d) {
            std::string key;
            // Each bar brings its following narrow space along, so the key of digit 0 (nnwwn) is
            // 10101110111010.
            for (char e : kTwoOf5Patterns[d]) key += e == 'w' ? "1110" : "10";
            codes.emplace(key, static_cast<char>('0' + d));
        }
        return codes;
    }();
    return table;
}

const std::unordered_map<std::string, std::string>& Interleaved2of5Pairs() {
    static const auto table = [] {
        std::unordered_map<std::string, std::string> pairs;
        for (std::size_t p = 0; p < 10; ++p) {
            for (std::size_t q = 0; q < 10; ++q) {
                std::string key;
                for (std::size_t i = 0; i < 5; ++i) {
                    // The first digit p sets the bars and the second digit q the spaces: 1 (wnnnw)
                    // with 2 (nwnnw) gives 11010010101100.
                    key += kTwoOf5Patterns[p][i] == 'w' ? "11" : "1";
                    key += kTwoOf5Patterns[q][i] == 'w' ? "00" : "0";
                }
                pairs.emplace(key, std::string{static_cast<char>('0' + p), static_cast<char>('0' + q)});
            }
        }
        return pairs;
    }();
    return table;
}
}  // namespace

BarCodeRes Interleaved2of5Decoder::BuildModules(const BarCodeProfileTab& p, int nrOfChars, BarCodeModules& modules) {
    if (nrOfChars % 2 != 0) return BarCodeRes::InvalidNrOfChars;
    const std::int64_t h = nrOfChars / 2;
    const auto n = static_cast<std::int64_t>(p.size());
    // Four start elements, ten for each pair and three stop elements. The count is taken
    // literally: with nrOfChars 0, only a seven-element profile passes.
    if (n != 10 * h + 7) return BarCodeRes::InvalidNrOfBars;
    const std::size_t N = p.size();
    // Four bars are divided by five because the stop's first bar, p[N - 3], is two modules wide.
    const double bar = (p[0] + p[2] + p[N - 3] + p[N - 1]) / 5;
    const double space = (p[1] + p[3] + p[N - 2]) / 3;
    if (!GuardRatioValid(bar, space)) return BarCodeRes::WidthRatio1_0Invalid;
    const BarCodeRes res = RoundToModules(p, (3 * space + 5 * bar) / 8, 2, modules);
    if (res != BarCodeRes::BarCodeIdentified) return res;
    // Start and stop take four modules each and every pair 14, so one pair needs 22.
    return static_cast<std::int64_t>(modules.size()) != 14 * h + 8 ? BarCodeRes::InvalidNrOfElms
                                                                   : BarCodeRes::BarCodeIdentified;
}

BarCodeRes Interleaved2of5Decoder::Decode(const BarCodeModules& modules, int nrOfChars, std::string& text) {
    text.clear();
    if (!std::string_view(modules).starts_with("1010")) return BarCodeRes::InvalidGuard;
    const auto& pairs = Interleaved2of5Pairs();
    std::size_t at = 4;
    for (int pair = 0; pair < nrOfChars / 2; ++pair, at += kTwoOfFiveGroup) {
        // The clamp lets a module string shorter than nrOfChars implies end in DecodeError instead
        // of an exception from substr.
        const auto found = pairs.find(modules.substr(std::min(at, modules.size()), kTwoOfFiveGroup));
        if (found == pairs.end()) return BarCodeRes::DecodeError;
        text += found->second;
    }
    return std::string_view(modules).substr(std::min(at, modules.size())).starts_with("1101")
               ? BarCodeRes::BarCodeIdentified
               : BarCodeRes::InvalidGuard;
}

BarCodeRes Interleaved2of5Decoder::Check(const std::string& text, int nrOfChars) {
    return TwoOf5Check(text, nrOfChars);
}

BarCodeRes Standard2of5Decoder::BuildModules(const BarCodeProfileTab& p, int nrOfChars, BarCodeModules& modules) {
    const auto N = static_cast<std::int64_t>(p.size());
    // The start has six elements including its last space, the stop five, and each digit ten: two
    // digits need 31.
    if (nrOfChars != 0 && N != 10 * static_cast<std::int64_t>(nrOfChars) + 11) return BarCodeRes::InvalidNrOfBars;
    if (N < 11) return BarCodeRes::InvalidNrOfBars;
    const std::int64_t count = nrOfChars == 0 ? (N - 11) / 10 : nrOfChars;
    const std::size_t n = p.size();
    // The stop's last bar enters undivided and the eleven terms are divided by ten.
    const double d = (p[0] / 3 + p[2] / 3 + p[4] + p[n - 5] / 3 + p[n - 3] + p[n - 1] + p[1] + p[3] + p[5] +
                      p[n - 4] + p[n - 2]) /
                     10;
    modules.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const bool isBar = i % 2 == 0;
        // Anything from 1.5 units up counts as wide and is written as three modules whatever its
        // real width. Spaces carry no data in this code, so a wide one ends the read.
        if (p[i] / d >= 1.5) {
            if (!isBar) return BarCodeRes::WidthRatio1_0Invalid;
            modules += "111";
        } else {
            modules += isBar ? '1' : '0';
        }
    }
    return static_cast<std::int64_t>(modules.size()) != 14 * count + 19 ? BarCodeRes::InvalidNrOfElms
                                                                        : BarCodeRes::BarCodeIdentified;
}

BarCodeRes Standard2of5Decoder::Decode(const BarCodeModules& modules, int, std::string& text) {
    text.clear();
    if (!std::string_view(modules).starts_with("1110111010")) return BarCodeRes::InvalidGuard;
    // The digit count comes from the length, since 10 start and 9 stop modules make 19: 47 modules
    // hold two digits, at 10 and 24, with the stop at 38. The groups therefore lie inside the
    // string and need no clamp.
    const std::size_t count = modules.size() < 19 ? 0 : (modules.size() - 19) / kTwoOfFiveGroup;
    const auto& codes = Standard2of5Codes();
    std::size_t at = 10;
    for (std::size_t c = 0; c < count; ++c, at += kTwoOfFiveGroup) {
        const auto found = codes.find(modules.substr(at, kTwoOfFiveGroup));
        if (found == codes.end()) return BarCodeRes::DecodeError;
        text += found->second;
    }
    return std::string_view(modules).substr(std::min(at, modules.size())).starts_with("111010111")
               ? BarCodeRes::BarCodeIdentified
               : BarCodeRes::InvalidGuard;
}

BarCodeRes Standard2of5Decoder::Check(const std::string& text, int nrOfChars) { return TwoOf5Check(text, nrOfChars); }

BarCodeRes TwoOf5Check(const std::string& text, int nrOfChars) {
    // With nrOfChars 0 the whole text is checked; otherwise its first nrOfChars characters, the
    // last of these being the check digit. A count beyond the text, a negative one or an empty
    // text gives CheckError.
    const std::int64_t length = nrOfChars == 0 ? static_cast<std::int64_t>(text.size()) : nrOfChars;
    if (length < 1 || length > static_cast<std::int64_t>(text.size())) return BarCodeRes::CheckError;
    const auto last = static_cast<std::size_t>(length - 1);
    int sum = 0;
    // The weights are 3, 1, 3 from the front: "1236" sums 3 + 2 + 9 = 14, so 10 - 4 = 6 matches.
    for (std::size_t i = 0; i < last; ++i) sum += (text[i] - '0') * (i % 2 == 0 ? 3 : 1);
    const int r = sum % 10;
    return text[last] == static_cast<char>('0' + (r == 0 ? 0 : 10 - r)) ? BarCodeRes::BarCodeIdentified
                                                                        : BarCodeRes::CheckError;
}

}  // namespace QZ_Korvcore_V3
