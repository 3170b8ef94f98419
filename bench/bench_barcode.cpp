// Reading one-dimensional barcodes from a 2000-pixel-wide image: one scan line, and 64 lines
// averaged into the profile, per symbology. No reference library reads barcodes in the same
// setting here, so the figures stand alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/bench_table.h"
#include "ops/barcode/identify_barcode.h"
#include "tests/ops/barcode/barcode_drawing.h"

namespace korv_bench {
namespace {
using namespace QZ_Korvcore_V3;
using namespace barcode_test;

constexpr int kLineWidth = 2000;

struct Symbol {
    const char* name;
    BarCodeType type;
    Widths widths;
    // Passed on to IdentifyBarCode. The two 2-of-5 symbols set it to their digit count with the
    // check digit, 14 and 8; the others pass 0.
    int nrOfChars;
};

std::vector<Symbol> Symbols() {
    // The check character belongs to the drawn data because Register reads with
    // BarCodeCheck::Check.
    const std::string c39 = "KORVHOST-1D-" + std::string(1, Code39CheckChar("KORVHOST-1D-"));
    // Code 128 symbol values: 104 starts code set B, where a printable ASCII character has the
    // value c - 32, so 'B' (66) becomes 34 and a space 0.
    std::vector<int> c128 = {104};
    for (char c : std::string("Barcode 128 bench!")) c128.push_back(c - 32);
    // 13 digits and the check digit make 14, the even count that Interleaved 2 of 5 needs to pair
    // its digits.
    const std::string itf = std::string("1234567890123") + Mod10CheckDigit("1234567890123");
    const std::string s25 = std::string("9876543") + Mod10CheckDigit("9876543");
    return {
        {"CODE_39", BarCodeType::CODE_39, EncodeCode39(c39), 0},
        {"CODE_128", BarCodeType::CODE_128, EncodeCode128(c128), 0},
        {"EAN_13", BarCodeType::EAN_13, EncodeEan13("4006381333931"), 0},
        {"EAN_8", BarCodeType::EAN_8, EncodeEan8("96385074"), 0},
        {"UPC_E", BarCodeType::UPC_E, EncodeUpcE(0, "123456", 5), 0},
        {"Interleaved_2of5", BarCodeType::Interleaved_2of5, EncodeInterleaved2of5(itf), 14},
        {"Standard_2of5", BarCodeType::Standard_2of5, EncodeStandard2of5(s25), 8},
    };
}

// The symbol as wide as the line allows, in whole pixels per module, 2000 pixels wide.
ByteImage LineImage(const Symbol& s, int height) {
    double modules = 0;
    for (double m : s.widths) modules += m;
    DrawStyle style;
    // A symbol of 95 modules gets floor(1960 / 95) = 20 pixels per module; one of more than 1960
    // modules still gets 1.
    style.modulePixels = std::max(1.0, std::floor((kLineWidth - 40) / modules));
    style.height = height;
    style.quiet = 10;
    const ByteImage drawn = DrawBarcode<ByteImage>(s.widths, style);
    ByteImage line(height, kLineWidth);
    // Copies row by row because the two widths can differ: a wider drawing is cut at kLineWidth, a
    // narrower one fills only the left part.
    for (int y = 0; y < height; ++y)
        std::copy_n(drawn.GetFirstPixelPtr() + static_cast<std::int64_t>(y) * drawn.GetWidth(),
                    std::min(drawn.GetWidth(), kLineWidth), line.GetFirstPixelPtr() + static_cast<std::int64_t>(y) * kLineWidth);
    return line;
}

void Register(const Symbol& s, int height) {
    const std::string name = std::string("IdentifyBarCode|") + s.name + "|2000x" + std::to_string(height);
    // The symbol is captured by value, since the vector from Symbols() is gone by the time the
    // benchmark runs.
    benchmark::RegisterBenchmark(name.c_str(), [s, height](benchmark::State& state) {
        const ByteImage image = LineImage(s, height);
        std::string text;
        // One untimed read first, so that a failing read is reported instead of timed.
        if (IdentifyBarCode(image, s.type, text, s.nrOfChars, 1, BarCodeScanDir::NormalScanDir, BarCodeCheck::Check) !=
            BarCodeRes::BarCodeIdentified) {
            state.SkipWithError("the drawn symbol does not read");
            return;
        }
        for (auto _ : state) {
            benchmark::DoNotOptimize(IdentifyBarCode(image, s.type, text, s.nrOfChars, 1,
                                                     BarCodeScanDir::NormalScanDir, BarCodeCheck::Check));
        }
        // Items are scan lines, which makes the rates at heights 1 and 64 comparable per line.
        state.SetItemsProcessed(state.iterations() * height);
    });
}

}  // namespace
}  // namespace korv_bench

int main(int argc, char** argv) {
    using namespace korv_bench;
    for (const Symbol& s : Symbols()) {
        Register(s, 1);
        Register(s, 64);
    }
    return Main(argc, argv);
}
