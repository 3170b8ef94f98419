/*
 * Reads Code 128: BuildModules estimates the module width from the stop pattern and rounds the
 * profile to modules, and Decode looks up each group of 11 modules in a table built from the width
 * list. The code set chosen by the start character, and changed by switch characters, decides
 * which of an entry's three texts is used. Decode leaves the character values and the check
 * character's value in the decoder, and Check works from those, not from the text, so it must
 * follow a successful Decode.
 */
#include "ops/barcode/code128.h"

#include <array>
#include <string_view>
#include <unordered_map>

#include "ops/barcode/module_rounding.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr std::size_t kCode128Group = 11;
// The stop has seven elements, 2 3 3 1 1 1 2 modules wide. The first six fill a group of 11 like
// any character, and the seventh is the final bar.
constexpr std::string_view kStop = "11000111010";
constexpr std::string_view kFinalBar = "11";

struct Code128Entry {
    std::array<std::string, 3> texts;  // code sets A, B, C
    std::int32_t value;
};

// Bar, space, bar, space, bar, space widths in modules of the values 0 to 105.
constexpr std::array<std::string_view, 106> kCode128Widths = {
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

// Set A's texts for the values from 64 on, indexed by value minus 64. Value 95 gets its text from
// the switch in Code128Texts.
constexpr std::array<const char*, 32> kControlNames = {
    "<NUL>", "<SOH>", "<STX>", "<ETX>", "<EOT>", "<ENQ>", "<ACK>", "<BEL>", "<BS>",  "<HT>", "<LF>",
    "<VT>",  "<FF>",  "<CR>",  "<SO>",  "<SI>",  "<DLE>", "<DC1>", "<DC2>", "<DC3>", "<DC4>", "<NAK>",
    "<SYN>", "<ETB>", "<CAN>", "<EM>",  "<SUB>", "<ESC>", "<FS>",  "<GS>",  "<RS>",  "<US>"};

// Value 33 gives "A" in sets A and B and "33" in set C; value 65 gives "<SOH>", "a" and "65". The
// two digits hold for values up to 99, and the cases above that don't use them.
std::array<std::string, 3> Code128Texts(int v) {
    const std::string digits{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
    if (v < 64) {
        const std::string c(1, static_cast<char>(32 + v));
        return {c, c, digits};
    }
    if (v < 95) return {kControlNames[static_cast<std::size_t>(v - 64)], std::string(1, static_cast<char>(32 + v)), digits};
    switch (v) {
        case 95: return {"<US>", "<DEL>", digits};
        case 96: return {"<FNC3>", "<FNC3>", digits};
        case 97: return {"<FNC2>", "<FNC2>", digits};
        case 98: return {"<SHIFT>", "<SHIFT>", digits};
        case 99: return {"<CodeC>", "<CodeC>", digits};
        case 100: return {"<CodeB>", "<FNC4>", "<CodeB>"};
        case 101: return {"<FNC4>", "<CodeA>", "<CodeA>"};
        case 102: return {"<FNC1>", "<FNC1>", "<FNC1>"};
        case 103: return {"<STARTA>", "<STARTA>", "<STARTA>"};
        case 104: return {"<STARTB>", "<STARTB>", "<STARTB>"};
        default: return {"<STARTC>", "<STARTC>", "<STARTC>"};
    }
}

// Built once on first use and kept until the program ends, so the entry pointers GroupEntry hands
// out stay valid.
const std::unordered_map<std::string, Code128Entry>& Code128Codes() {
    static const auto table = [] {
        std::unordered_map<std::string, Code128Entry> codes;
        for (std::size_t v = 0; v < kCode128Widths.size(); ++v) {
            std::string key;
            // Even elements are bars and odd ones spaces: "212222" becomes 11 0 11 00 11 00, the
            // key 11011001100.
            for (std::size_t e = 0; e < 6; ++e)
                key.append(static_cast<std::size_t>(kCode128Widths[v][e] - '0'), e % 2 == 0 ? '1' : '0');
            codes.emplace(key, Code128Entry{Code128Texts(static_cast<int>(v)), static_cast<std::int32_t>(v)});
        }
        return codes;
    }();
    return table;
}

// The code set a switch text selects, or -1.
int SwitchedSet(const std::string& text) {
    if (text == "<CodeA>") return 0;
    if (text == "<CodeB>") return 1;
    if (text == "<CodeC>") return 2;
    return -1;
}

// The entry of group k, null when the group is short or not in the table.
const Code128Entry* GroupEntry(const BarCodeModules& modules, std::size_t k) {
    const std::size_t at = k * kCode128Group;
    // substr throws when it starts past the end, so that is tested first. A partial last group
    // needs no test, as a shorter string equals no 11-character key.
    if (at >= modules.size()) return nullptr;
    const auto& codes = Code128Codes();
    const auto found = codes.find(modules.substr(at, kCode128Group));
    return found == codes.end() ? nullptr : &found->second;
}
}  // namespace

BarCodeRes Code128Decoder::BuildModules(const BarCodeProfileTab& r, int, BarCodeModules& modules) {
    const std::size_t n = r.size();
    // Each character has six elements and the stop has seven, so the count is a multiple of six
    // plus one; 13 is one character and the stop.
    if (n < 13 || (n - 1) % 6 != 0) return BarCodeRes::InvalidNrOfBars;
    // The stop's four bars span 2 + 3 + 1 + 2 = 8 modules and its three spaces 3 + 1 + 1 = 5. Each
    // sum divided by its modules gives a module width, and the two are then averaged with weights
    // 8 and 5.
    const double bar = (r[n - 7] + r[n - 5] + r[n - 3] + r[n - 1]) * 0.125;
    const double space = (r[n - 6] + r[n - 4] + r[n - 2]) / 5;
    if (!GuardRatioValid(bar, space)) return BarCodeRes::WidthRatio1_0Invalid;
    const BarCodeRes res = RoundToModules(r, (5 * space + 8 * bar) / 13, 4, modules);
    if (res != BarCodeRes::BarCodeIdentified) return res;
    return (modules.size() - 2) % kCode128Group != 0 ? BarCodeRes::InvalidNrOfElms : BarCodeRes::BarCodeIdentified;
}

BarCodeRes Code128Decoder::Decode(const BarCodeModules& modules, int, std::string& text) {
    text.clear();
    // A decoder may be run twice, once per scan direction, so values from a failed first attempt
    // must not stay in the sum.
    values_.clear();
    if (modules.size() < 2) return BarCodeRes::DecodeError;
    const std::size_t s = (modules.size() - 2) / kCode128Group;

    const Code128Entry* start = GroupEntry(modules, 0);
    if (start == nullptr) return BarCodeRes::DecodeError;
    // Start values 103, 104 and 105 become sets 0, 1 and 2, the index into an entry's texts; a
    // lower value is no start character.
    int set = start->value - 103;
    if (set < 0) return BarCodeRes::DecodeError;
    values_.push_back(start->value);

    // Ends before the check character and the stop: with 5 groups, 1 and 2 are data, 3 is the
    // check and 4 the stop. Adding to k avoids the wrap that s - 3 would have for short input.
    for (std::size_t k = 1; k + 3 <= s; ++k) {
        const Code128Entry* entry = GroupEntry(modules, k);
        if (entry == nullptr) return BarCodeRes::DecodeError;
        // Switch characters are recorded too, since they count in the check sum although they add
        // nothing to the text.
        values_.push_back(entry->value);
        const std::string& meaning = entry->texts[static_cast<std::size_t>(set)];
        const int next = SwitchedSet(meaning);
        if (next >= 0) set = next;
        else text += meaning;
    }

    const std::size_t checkGroup = s < 3 ? 1 : s - 2;
    const Code128Entry* check = GroupEntry(modules, checkGroup);
    if (check == nullptr) return BarCodeRes::DecodeError;
    checkValue_ = check->value;

    // The clamp keeps substr from throwing when the modules end early; the empty rest then fails
    // as InvalidGuard.
    const std::string_view rest = std::string_view(modules).substr(std::min(modules.size(), (checkGroup + 1) * kCode128Group));
    if (!rest.starts_with(kStop) || !rest.substr(kStop.size()).starts_with(kFinalBar)) return BarCodeRes::InvalidGuard;
    return BarCodeRes::BarCodeIdentified;
}

BarCodeRes Code128Decoder::Check(const std::string&, int nrOfChars) {
    const std::size_t m = values_.size();
    // 0 accepts any count. Otherwise it is the number of characters between start and check,
    // switches included, so a set C pair of digits counts as one.
    if (nrOfChars != 0 && static_cast<std::int64_t>(nrOfChars) != static_cast<std::int64_t>(m) - 1)
        return BarCodeRes::InvalidNrOfChars;
    // The weighted sum wraps like the 32-bit arithmetic it is defined in.
    std::uint32_t sum = m > 0 ? static_cast<std::uint32_t>(values_[0]) : 0;
    // For start B, "A" and "B" the sum is 104 + 1 * 33 + 2 * 34 = 205, and 205 % 103 = 102 must be
    // the check character's value.
    for (std::size_t i = 1; i < m; ++i) sum += static_cast<std::uint32_t>(i) * static_cast<std::uint32_t>(values_[i]);
    return static_cast<std::int32_t>(sum) % 103 == checkValue_ ? BarCodeRes::BarCodeIdentified : BarCodeRes::CheckError;
}

}  // namespace QZ_Korvcore_V3
