/*
 * Turns a profile of element widths into modules, the modules into raw characters, and those into
 * text through the full-ASCII translation. BuildModules, Decode and Check have to run in that
 * order on the same decoder: Decode fills values_, and Check works from these values instead of
 * its text argument, because the translation can change the length of the text. The two lookup
 * tables are built on first use and shared afterwards. When Decode fails on a character or on the
 * stop, the text holds the raw characters read so far, untranslated.
 */
#include "ops/barcode/code39.h"

#include <array>
#include <string_view>
#include <unordered_map>

#include "ops/barcode/module_rounding.h"

namespace QZ_Korvcore_V3 {

namespace {
// The modules of '*', elements nwnnwnwnn: 1 00 1 0 11 0 11 0 1. This must stay in step with the
// last row of the element table.
constexpr std::string_view kStartStop = "100101101101";
// Six narrow elements of one module and three wide ones of two give 6 + 3 * 2 = 12.
constexpr std::size_t kCharModules = 12;

struct Code39Char {
    char character;
    int value;
};

// The 44 characters in value order, each as its nine elements, narrow 'n' or wide 'w', bar first.
constexpr std::array<std::string_view, 44> kCode39Elements = {
    "nnnwwnwnn", "wnnwnnnnw", "nnwwnnnnw", "wnwwnnnnn", "nnnwwnnnw", "wnnwwnnnn", "nnwwwnnnn", "nnnwnnwnw",
    "wnnwnnwnn", "nnwwnnwnn", "wnnnnwnnw", "nnwnnwnnw", "wnwnnwnnn", "nnnnwwnnw", "wnnnwwnnn", "nnwnwwnnn",
    "nnnnnwwnw", "wnnnnwwnn", "nnwnnwwnn", "nnnnwwwnn", "wnnnnnnww", "nnwnnnnww", "wnwnnnnwn", "nnnnwnnww",
    "wnnnwnnwn", "nnwnwnnwn", "nnnnnnwww", "wnnnnnwwn", "nnwnnnwwn", "nnnnwnwwn", "wwnnnnnnw", "nwwnnnnnw",
    "wwwnnnnnn", "nwnnwnnnw", "wwnnwnnnn", "nwwnwnnnn", "nwnnnnwnw", "wwnnnnwnn", "nwwnnnwnn", "nwnwnwnnn",
    "nwnwnnnwn", "nwnnnwnwn", "nnnwnwnwn", "nwnnwnwnn"};
constexpr std::string_view kCode39Characters = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%*";

const std::unordered_map<std::string, Code39Char>& Code39Codes() {
    static const auto table = [] {
        std::unordered_map<std::string, Code39Char> codes;
        for (std::size_t v = 0; v < kCode39Elements.size(); ++v) {
            std::string key;
            // Keys use the same two modules per wide element as BuildModules writes, so both must
            // change together. Character '1', wnnwnnnnw, becomes 110100101011.
            for (std::size_t e = 0; e < 9; ++e)
                key.append(kCode39Elements[v][e] == 'w' ? 2 : 1, e % 2 == 0 ? '1' : '0');
            codes.emplace(key, Code39Char{kCode39Characters[v], static_cast<int>(v)});
        }
        return codes;
    }();
    return table;
}

const std::unordered_map<std::string, std::string>& Code39FullAscii() {
    static const auto table = [] {
        std::unordered_map<std::string, std::string> t;
        static constexpr std::array<const char*, 26> kControls = {
            "<SOH>", "<STX>", "<ETX>", "<EOT>", "<ENQ>", "<ACK>", "<BEL>", "<BS>",  "<HT>",
            "<LF>",  "<VT>",  "<FF>",  "<CR>",  "<SO>",  "<SI>",  "<DLE>", "<DC1>", "<DC2>",
            "<DC3>", "<DC4>", "<NAK>", "<SYN>", "<ETB>", "<CAN>", "<EM>",  "<SUB>"};
        static constexpr std::array<const char*, 26> kPercent = {
            "<ESC>", "<FS>", "<GS>", "<RS>", "<US>", ";", "<", "=", ">", "?", "[", "\\", "]",
            "^",     "_",    "{",    "|",    "}",    "~", "<DEL>", "<NUL>", "@", "`", "<DEL>", "<DEL>", "<DEL>"};
        static constexpr std::string_view kSlash = "!\"#$%&'()*+,";
        for (char c = 'A'; c <= 'Z'; ++c) {
            const auto i = static_cast<std::size_t>(c - 'A');
            // The braces build a two-character key; with parentheses the first argument would be a
            // repeat count.
            t[std::string{'$', c}] = kControls[i];
            t[std::string{'%', c}] = kPercent[i];
            t[std::string{'+', c}] = std::string(1, static_cast<char>('a' + i));
            // kSlash has twelve entries, so the loop sets /A to /L; other slash pairs without an
            // entry, such as /M, stay as they are.
            if (i < kSlash.size()) t[std::string{'/', c}] = std::string(1, kSlash[i]);
        }
        t["/O"] = "/";
        t["/Z"] = ":";
        return t;
    }();
    return table;
}
}  // namespace

std::string Code39FullAsciiText(const std::string& raw) {
    const auto& table = Code39FullAscii();
    std::string out;
    for (std::size_t i = 0; i < raw.size();) {
        if (i + 1 < raw.size()) {
            // Pairs are matched from the left and consumed whole, so output is not scanned again:
            // "A+B" gives "Ab".
            const auto found = table.find(raw.substr(i, 2));
            if (found != table.end()) {
                out += found->second;
                i += 2;
                continue;
            }
        }
        out += raw[i];
        ++i;
    }
    return out;
}

BarCodeRes Code39Decoder::BuildModules(const BarCodeProfileTab& p, int, BarCodeModules& modules) {
    const std::size_t n = p.size();
    // k characters have 9k elements and k - 1 gaps, so n = 10k - 1, and 19 is start and stop
    // alone. The test also keeps the fixed indices below in range.
    if ((n + 1) % 10 != 0 || n < 19) return BarCodeRes::InvalidNrOfBars;
    const std::size_t k = (n + 1) / 10;
    const double bar = (p[0] + p[2] + p[8] + p[n - 9] + p[n - 7] + p[n - 1]) / 6;
    const double space = (p[3] + p[5] + p[7] + p[n - 6] + p[n - 4] + p[n - 2]) / 6;
    if (!GuardRatioValid(bar, space)) return BarCodeRes::WidthRatio1_0Invalid;
    const double x = (6 * bar + 6 * space) / 12;
    const double wide = (p[4] + p[6] + p[n - 5] + p[n - 3] + p[1] + p[n - 8]) / 6;
    // Halfway between a narrow element (1) and the mean wide one, in units of x: a wide width of
    // 2.5x puts the limit at 1.75.
    const double threshold = (wide / x + 1) / 2;
    modules.clear();
    for (std::size_t c = 0; c < k; ++c) {
        for (std::size_t e = 0; e < 9; ++e) {
            const double width = p[10 * c + e];
            modules.append(width / x > threshold ? 2 : 1, e % 2 == 0 ? '1' : '0');
        }
    }
    return BarCodeRes::BarCodeIdentified;
}

BarCodeRes Code39Decoder::Decode(const BarCodeModules& modules, int, std::string& text) {
    text.clear();
    values_.clear();
    const std::string_view all(modules);
    if (!all.starts_with(kStartStop)) return BarCodeRes::InvalidGuard;
    const std::size_t k = all.size() / kCharModules;
    const auto& codes = Code39Codes();
    for (std::size_t j = 1; j + 1 < k; ++j) {
        const auto found = codes.find(modules.substr(j * kCharModules, kCharModules));
        if (found == codes.end()) return BarCodeRes::DecodeError;
        text += found->second.character;
        values_.push_back(found->second.value);
    }
    // With a lone start character the search begins behind it, so the start cannot also pass as
    // the stop.
    const std::size_t stop = k > 1 ? (k - 1) * kCharModules : kCharModules;
    if (!all.substr(std::min(stop, all.size())).starts_with(kStartStop)) return BarCodeRes::InvalidGuard;
    text = Code39FullAsciiText(text);
    return BarCodeRes::BarCodeIdentified;
}

// A symbol without a data character before the check character has nothing to check: CheckError.
BarCodeRes Code39Decoder::Check(const std::string&, int nrOfChars) {
    const std::size_t m = values_.size();
    if (nrOfChars != 0 && static_cast<std::int64_t>(nrOfChars) != static_cast<std::int64_t>(m))
        return BarCodeRes::InvalidNrOfChars;
    if (m < 2) return BarCodeRes::CheckError;
    std::int64_t sum = 0;
    // The last value is the check character and stays out of the sum: Z (35) and '-' (36) give 71,
    // and 71 % 43 = 28 asks for S.
    for (std::size_t i = 0; i + 1 < m; ++i) sum += values_[i];
    return sum % 43 == values_[m - 1] ? BarCodeRes::BarCodeIdentified : BarCodeRes::CheckError;
}

}  // namespace QZ_Korvcore_V3
