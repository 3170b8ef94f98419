/*
 * Reads three related symbologies in which a digit is two bars and two spaces over seven modules.
 * Each BuildModules checks the element count, measures the module width on the guards and rounds
 * the widths to a string of '1' and '0'; Decode then walks that string at fixed offsets and looks
 * up seven modules at a time; Check recomputes the last digit from the text. The decoders here
 * keep no state of their own, and the lookup tables are built once and shared. Digits hidden in
 * the parity pattern are filled in by Decode after the visible ones have been read.
 */
#include "ops/barcode/ean_upc.h"

#include <array>
#include <string_view>
#include <unordered_map>

#include "ops/barcode/module_rounding.h"

namespace QZ_Korvcore_V3 {

namespace {
// A left-hand digit together with the number set it was printed in; the sequence of sets carries
// further digits.
struct LeftDigit {
    char digit;
    char parity;  // 'o' odd set, 'e' even set
};

// Number set A (odd) by digit; set C is its complement and set B set C reversed.
constexpr std::array<std::string_view, 10> kSetA = {"0001101", "0011001", "0010011", "0111101", "0100011",
                                                    "0110001", "0101111", "0111011", "0110111", "0001011"};
// The parity of left-hand digits 2 to 6 of EAN-13 by leading digit.
constexpr std::array<std::string_view, 10> kFirstDigitParity = {"ooooo", "oeoee", "oeeoe", "oeeeo", "eooee",
                                                                "eeooe", "eeeoo", "eoeoe", "eoeeo", "eeoeo"};
// The UPC-E parity of number system 0 by check digit; number system 1 is its complement.
constexpr std::array<std::string_view, 10> kUpcEParity = {"eeeooo", "eeoeoo", "eeooeo", "eeoooe", "eoeeoo",
                                                          "eooeeo", "eoooee", "eoeoeo", "eoeooe", "eooeoe"};

// Swaps a and b throughout; it expects a string made of these two characters only, since anything
// other than a becomes a.
std::string Complement(std::string_view s, char a, char b) {
    std::string out(s);
    for (char& c : out) c = c == a ? b : a;
    return out;
}

// Lookups from modules or parity strings to digits. The upcE values are two characters long,
// number system first and check digit second.
struct EanTables {
    std::unordered_map<std::string, LeftDigit> left;
    std::unordered_map<std::string, char> right;
    std::unordered_map<std::string, char> firstDigit;
    std::unordered_map<std::string, std::string> upcE;
};

const EanTables& Tables() {
    static const auto tables = [] {
        EanTables t;
        for (std::size_t d = 0; d < 10; ++d) {
            const char digit = static_cast<char>('0' + d);
            // For digit 0, set A is 0001101, set C 1110010 and set B 0100111. Sets A and B can
            // share one map because A codes have an odd number of bars' modules and B codes an
            // even number, so no key occurs twice.
            const std::string setC = Complement(kSetA[d], '0', '1');
            t.left.emplace(std::string(kSetA[d]), LeftDigit{digit, 'o'});
            t.left.emplace(std::string(setC.rbegin(), setC.rend()), LeftDigit{digit, 'e'});
            t.right.emplace(setC, digit);
            t.firstDigit.emplace(std::string(kFirstDigitParity[d]), digit);
            t.upcE.emplace(std::string(kUpcEParity[d]), std::string{'0', digit});
            t.upcE.emplace(Complement(kUpcEParity[d], 'e', 'o'), std::string{'1', digit});
        }
        return t;
    }();
    return tables;
}

bool ModulesAre(const BarCodeModules& modules, std::size_t at, std::string_view pattern) {
    // The clamp keeps substr from throwing when the modules end before the offset; the empty rest
    // then simply does not match.
    return std::string_view(modules).substr(std::min(at, modules.size())).starts_with(pattern);
}

// Returns a pointer into the shared table, or null when the seven modules are no set A or B code.
// A string that ends early gives a shorter key, which is not found either.
const LeftDigit* Left(const BarCodeModules& modules, std::size_t at) {
    const auto& table = Tables().left;
    const auto found = table.find(modules.substr(std::min(at, modules.size()), 7));
    return found == table.end() ? nullptr : &found->second;
}

const char* Right(const BarCodeModules& modules, std::size_t at) {
    const auto& table = Tables().right;
    const auto found = table.find(modules.substr(std::min(at, modules.size()), 7));
    return found == table.end() ? nullptr : &found->second;
}

// The weights go by index from the front, evenWeight applying to index 0, and the last character
// is left out. With weights 1 and 3, "1234567890128" sums to 92, so 10 - 2 = 8 is expected; a
// remainder of 0 expects '0'.
BarCodeRes Mod10Check(const std::string& text, int evenWeight, int oddWeight) {
    if (text.empty()) return BarCodeRes::CheckError;
    int sum = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) sum += (text[i] - '0') * (i % 2 == 0 ? evenWeight : oddWeight);
    const int r = sum % 10;
    const char expected = static_cast<char>('0' + (r == 0 ? 0 : 10 - r));
    return text.back() == expected ? BarCodeRes::BarCodeIdentified : BarCodeRes::CheckError;
}
}  // namespace

BarCodeRes EanBuildModules(const BarCodeProfileTab& p, BarCodeModules& modules, int nrOfElements, int middle,
                           int nrOfModules) {
    // The exact count comes first because the guard indices below rely on it.
    if (p.size() != static_cast<std::size_t>(nrOfElements)) return BarCodeRes::InvalidNrOfBars;
    const std::size_t n = p.size(), m = static_cast<std::size_t>(middle);
    // The middle index is odd and therefore a space, so the middle guard adds three spaces and two
    // bars. With the outer guards that makes six bars and five spaces, each one module wide.
    const double bar = (p[0] + p[2] + p[m + 1] + p[m + 3] + p[n - 3] + p[n - 1]) / 6;
    const double space = (p[1] + p[m] + p[m + 2] + p[m + 4] + p[n - 2]) / 5;
    if (!GuardRatioValid(bar, space)) return BarCodeRes::WidthRatio1_0Invalid;
    // The two means are weighted by their counts, giving the mean of all eleven guard elements:
    // bars of 2.2 and spaces of 1.8 give a unit of about 2.02.
    const BarCodeRes res = RoundToModules(p, (5 * space + 6 * bar) / 11, 4, modules);
    if (res != BarCodeRes::BarCodeIdentified) return res;
    // Each element may round to a permitted width and the sum still be off, which would shift the
    // fixed offsets Decode uses.
    return modules.size() != static_cast<std::size_t>(nrOfModules) ? BarCodeRes::InvalidNrOfElms
                                                                    : BarCodeRes::BarCodeIdentified;
}

BarCodeRes Ean13Decoder::BuildModules(const BarCodeProfileTab& profile, int, BarCodeModules& modules) {
    // Elements: 3 + 6 * 4 + 5 + 6 * 4 + 3 = 59, with the middle guard at 27. Modules: 3 + 42 + 5 +
    // 42 + 3 = 95.
    return EanBuildModules(profile, modules, 59, 27, 95);
}

BarCodeRes Ean13Decoder::Decode(const BarCodeModules& modules, int, std::string& text) {
    text = "f";
    if (!ModulesAre(modules, 0, "101")) return BarCodeRes::InvalidGuard;
    const LeftDigit* first = Left(modules, 3);
    if (first == nullptr) return BarCodeRes::DecodeError;
    text += first->digit;
    // The first left-hand digit is in set A for every leading digit. Read backwards, a symbol
    // starts with a reversed set C code, which is set B, and is turned away here.
    if (first->parity != 'o') return BarCodeRes::DecodeError;
    std::string parity;
    for (std::size_t at = 10; at <= 38; at += 7) {
        const LeftDigit* d = Left(modules, at);
        if (d == nullptr) return BarCodeRes::DecodeError;
        text += d->digit;
        parity += d->parity;
    }
    const auto& leading = Tables().firstDigit;
    const auto found = leading.find(parity);
    if (found == leading.end()) return BarCodeRes::DecodeError;
    // The placeholder is replaced only after all five parities are known: "oeoee" stands for a
    // leading 1.
    text[0] = found->second;
    if (!ModulesAre(modules, 45, "01010")) return BarCodeRes::InvalidGuard;
    for (std::size_t at = 50; at <= 85; at += 7) {
        const char* d = Right(modules, at);
        if (d == nullptr) return BarCodeRes::DecodeError;
        text += *d;
    }
    return ModulesAre(modules, 92, "101") ? BarCodeRes::BarCodeIdentified : BarCodeRes::InvalidGuard;
}

BarCodeRes Ean13Decoder::Check(const std::string& text, int) { return Ean13Check(text); }

BarCodeRes Ean8Decoder::BuildModules(const BarCodeProfileTab& profile, int, BarCodeModules& modules) {
    // Elements: 3 + 4 * 4 + 5 + 4 * 4 + 3 = 43, middle guard at 19. Modules: 3 + 28 + 5 + 28 + 3 =
    // 67.
    return EanBuildModules(profile, modules, 43, 19, 67);
}

BarCodeRes Ean8Decoder::Decode(const BarCodeModules& modules, int, std::string& text) {
    text.clear();
    if (!ModulesAre(modules, 0, "101")) return BarCodeRes::InvalidGuard;
    for (std::size_t at = 3; at <= 24; at += 7) {
        const LeftDigit* d = Left(modules, at);
        if (d == nullptr) return BarCodeRes::DecodeError;
        text += d->digit;
        // All four left-hand digits must be odd, as no digit is hidden in the parity here; this
        // also rejects a symbol read backwards.
        if (d->parity != 'o') return BarCodeRes::DecodeError;
    }
    if (!ModulesAre(modules, 31, "01010")) return BarCodeRes::InvalidGuard;
    for (std::size_t at = 36; at <= 57; at += 7) {
        const char* d = Right(modules, at);
        if (d == nullptr) return BarCodeRes::DecodeError;
        text += *d;
    }
    return ModulesAre(modules, 64, "101") ? BarCodeRes::BarCodeIdentified : BarCodeRes::InvalidGuard;
}

BarCodeRes Ean8Decoder::Check(const std::string& text, int) { return Ean8Check(text); }

BarCodeRes UpcEDecoder::BuildModules(const BarCodeProfileTab& p, int, BarCodeModules& modules) {
    // Three start elements, six digits of four and six end elements make 33; in modules 3 + 42 + 6
    // = 51. The end guard begins with the space at index 27.
    if (p.size() != 33) return BarCodeRes::InvalidNrOfBars;
    const double bar = (p[0] + p[2] + p[28] + p[30] + p[32]) / 5;
    const double space = (p[1] + p[27] + p[29] + p[31]) / 4;
    if (!GuardRatioValid(bar, space)) return BarCodeRes::WidthRatio1_0Invalid;
    const BarCodeRes res = RoundToModules(p, (4 * space + 5 * bar) / 9, 4, modules);
    if (res != BarCodeRes::BarCodeIdentified) return res;
    return modules.size() != 51 ? BarCodeRes::InvalidNrOfElms : BarCodeRes::BarCodeIdentified;
}

BarCodeRes UpcEDecoder::Decode(const BarCodeModules& modules, int, std::string& text) {
    text = "n";
    if (!ModulesAre(modules, 0, "101")) return BarCodeRes::InvalidGuard;
    std::string parity;
    for (std::size_t at = 3; at <= 38; at += 7) {
        const LeftDigit* d = Left(modules, at);
        if (d == nullptr) return BarCodeRes::DecodeError;
        text += d->digit;
        parity += d->parity;
    }
    if (!ModulesAre(modules, 45, "010101")) return BarCodeRes::InvalidGuard;
    const auto& table = Tables().upcE;
    const auto found = table.find(parity);
    if (found == table.end()) return BarCodeRes::DecodeError;
    // The parity "eeeooo" gives "00": number system 0 in front, check digit 0 at the end, for
    // eight characters in all.
    text[0] = found->second[0];
    text += found->second[1];
    return BarCodeRes::BarCodeIdentified;
}

// The decoded text is the number system, the six digits and the check digit the parity named.
// The eleven UPC-A digits they stand for, by the last of the six, give the check digit anew.
BarCodeRes UpcEDecoder::Check(const std::string& text, int) {
    if (text.size() != 8) return BarCodeRes::CheckError;
    const std::string d = text.substr(1, 6);
    std::string upcA(1, text[0]);
    // Each case restores the zeros to reach eleven digits: 0 with 123451 becomes 01210000345, and
    // 0 with 123456 becomes 01234500006.
    switch (d[5]) {
        case '0': case '1': case '2': upcA += d.substr(0, 2) + d[5] + "0000" + d.substr(2, 3); break;
        case '3': upcA += d.substr(0, 3) + "00000" + d.substr(3, 2); break;
        case '4': upcA += d.substr(0, 4) + "00000" + d[4]; break;
        default: upcA += d.substr(0, 5) + "0000" + d[5]; break;
    }
    int sum = 0;
    // Index 0, the number system, has weight 3. For 01234500006 the sum is 45, so the check digit
    // is 5; the outer % 10 turns a 10 into 0.
    for (std::size_t i = 0; i < upcA.size(); ++i) sum += (upcA[i] - '0') * (i % 2 == 0 ? 3 : 1);
    const char expected = static_cast<char>('0' + (10 - sum % 10) % 10);
    return text.back() == expected ? BarCodeRes::BarCodeIdentified : BarCodeRes::CheckError;
}

BarCodeRes Ean13Check(const std::string& text) { return Mod10Check(text, 1, 3); }
BarCodeRes Ean8Check(const std::string& text) { return Mod10Check(text, 3, 1); }

}  // namespace QZ_Korvcore_V3
