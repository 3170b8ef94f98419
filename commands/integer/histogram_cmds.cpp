// Histograms of the integer images: a listing, array variables and statistics blocks.

#include <cstdint>
#include <iomanip>
#include <limits>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "commands/frame/ord_command_frame.h"
#include "commands/integer/int_cmd_support.h"
#include "commands/integer/int_rows.h"
#include "ops/integer/histogram_calculation.h"

namespace QZ_Korvcore_V3 {

using int_cmds::ForIntImage;

namespace {
// hisSize counts and their texts are allocated: a bound far above any pixel range keeps a
// request from asking for gigabytes.
constexpr int kMaxHisSize = 1 << 24;


// "&$name" gives "name"; anything else is refused.
std::string ArrayNameOf(const std::string& reference, const char* operation) {
    // The size test demands at least one character after the prefix: "&$h" gives "h", while "&$"
    // alone is refused instead of giving an empty array name.
    if (reference.size() < 3 || reference.compare(0, 2, "&$") != 0)
        throw Error(operation, "expected a reference to an array (starts with &$)");
    return reference.substr(2);
}

// The mask of the ROI commands: looked up without the existence check, of the image's class.
template <class Img>
const Img& UncheckedMaskOfClass(KorvsysCmdInt& ws, const std::string& name, const char* operation) {
    Image* mask = ws.GetImage(name);
    // This tag comparison is what makes the static_cast below valid, so it has to come before it.
    // The caller passes the class of its own image as Img, which forces image and mask to the same
    // pixel type.
    if (mask->GetType() != kImageTypeOfClass<Img>) throw Error(operation, "imageType of mask incompatible with image");
    return static_cast<const Img&>(*mask);
}

// Element i of the array is the count for pixel value min + i. The array does not hold min itself,
// which is why the callers send h.min as their reply.
void SetBins(KorvsysCmdInt& ws, const std::string& arrayName, const Histogram& histogram) {
    std::vector<std::string> elements;
    elements.reserve(histogram.bins.size());
    for (const double bin : histogram.bins) elements.push_back(QZ_Util::FloatToStr(bin));
    ws.SetArray(arrayName, elements);
}

void WriteStatistics(std::ostream& reply, const Histogram& h) {
    const bool frequency = h.type == HistogramFrequency;
    // The first line announces how many lines follow, so a reader can take the block without
    // knowing the histogram type. A line added or removed below must change both numbers: eight
    // lines are common, and the ninth is isodata.
    reply << (frequency ? 9 : 8) << '\n';
    reply << "min " << h.min << '\n';
    reply << "max " << h.max << '\n';
    reply << "nrelms " << h.NrElms() << '\n';
    reply << "sum " << h.Sum() << '\n';
    reply << "mean " << h.Mean() << '\n';
    reply << "median " << h.Median() << '\n';
    reply << "modal " << h.Modal() << '\n';
    reply << "stddev " << h.StdDev() << '\n';
    if (frequency) reply << "isodata " << h.IsoData() << '\n';
}

// Ten bins a line, each line that starts at a multiple of ten labelled with its value.
void HistogramCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "Histogram", [&](const auto& image, const std::string& name) {
        HistogramType type{};
        args >> type;
        CheckInput(args, "Histogram");
        const Histogram h = Measure(*ws, name, [&] { return CalcHistogram(image, type); });
        reply << '\n';
        // The 64-bit counter lets ++v step past h.max without overflow, even where h.max is the
        // greatest int.
        for (std::int64_t v = h.min; v <= h.max; ++v) {
            // A label depends on the pixel value, not on the position in the row. With min 8 and
            // max 11, bins 8 and 9 come first without a label, then a new line starts with "10: "
            // and carries bins 10 and 11.
            if (v % 10 == 0) reply << '\n' << v << ": ";
            reply << std::setw(8) << h.bins[static_cast<std::size_t>(v - h.min)];
        }
        // This counts the bins, not the last value printed: 0 to 255 makes 256 bins, remainder 6,
        // so a newline is added, while 0 to 8 makes 9 bins and adds none. Widening h.max first
        // keeps the subtraction from overflowing.
        if ((static_cast<std::int64_t>(h.max) - h.min + 1) % 10 != 9) reply << '\n';
        reply << std::setw(0);
    });
}

void HistogramToArrayCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOp = "HistogramToArray";
    ForIntImage(args, reply, *ws, kOp, [&](const auto& image, const std::string& name) {
        std::string reference;
        args >> reference;
        HistogramType type{};
        args >> type;
        CheckInput(args, kOp);
        // The reference is tested before the histogram is calculated, so a malformed one costs no
        // work and leaves the variables alone.
        const std::string arrayName = ArrayNameOf(reference, kOp);
        const Histogram h = Measure(*ws, name, [&] { return CalcHistogram(image, type); });
        SetBins(*ws, arrayName, h);
        // The script needs this number to index the array: after the reply -5, the count of pixel
        // value 7 is in element 12.
        reply << h.min;
    });
}

void HistogramROIToArrayCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOp = "HistogramROIToArray";
    ForIntImage(args, reply, *ws, kOp, [&]<class Img>(const Img& image, const std::string& name) {
        const std::string maskName = ReadNameWord(args);
        std::string reference;
        args >> reference;
        HistogramType type{};
        args >> type;
        CheckInput(args, kOp);
        const std::string arrayName = ArrayNameOf(reference, kOp);
        // The mask comes after the array reference, so when both are wrong it is the reference
        // that gets reported.
        const Img& mask = UncheckedMaskOfClass<Img>(*ws, maskName, kOp);
        const Histogram h = Measure(*ws, name, [&] { return CalcHistogramROI(image, mask, type); });
        SetBins(*ws, arrayName, h);
        reply << h.min;
    });
}

// Pixel values outside 0 .. hisSize - 1 are not counted.
void Histogram0ToArrayCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOp = "Histogram0ToArray";
    ForIntImage(args, reply, *ws, kOp, [&](const auto& image, const std::string& name) {
        std::string reference;
        args >> reference;
        int hisSize = 0;
        args >> hisSize;
        CheckInput(args, kOp);
        const std::string arrayName = ArrayNameOf(reference, kOp);
        // The test must precede the allocation, because a negative size cast to size_t would
        // become a huge one. Zero passes and ends in an array without elements.
        if (hisSize < 0 || hisSize > kMaxHisSize) throw Error(kOp, "hisSize out of range 0.." + std::to_string(kMaxHisSize));
        // The vector starts with every count at zero and must hold hisSize elements, since
        // CalcHistogram0 gets only a raw pointer and that size.
        std::vector<int> counts(static_cast<std::size_t>(hisSize));
        Measure(*ws, name, [&] {
            CalcHistogram0(image, hisSize, counts.data());
            // The counts leave through the pointer, so this value only gives the lambda a result
            // and is dropped.
            return 0;
        });
        std::vector<std::string> elements;
        elements.reserve(counts.size());
        for (const int count : counts) elements.push_back(QZ_Util::FloatToStr(count));
        // No minimum is sent back here: element i simply stands for pixel value i.
        ws->SetArray(arrayName, elements);
    });
}

// Outside the timer bracket and without a history entry.
void HistogramStatisticsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForIntImage(args, reply, *ws, "HistogramStatistics", [&](const auto& image, const std::string&) {
        HistogramType type{};
        args >> type;
        CheckInput(args, "HistogramStatistics");
        // Nothing is stored, so the histogram lives only until its block has been written.
        WriteStatistics(reply, CalcHistogram(image, type));
    });
}

void HistogramROIStatisticsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOp = "HistogramROIStatistics";
    ForIntImage(args, reply, *ws, kOp, [&]<class Img>(const Img& image, const std::string&) {
        const std::string maskName = ReadNameWord(args);
        HistogramType type{};
        args >> type;
        CheckInput(args, kOp);
        const Img& mask = UncheckedMaskOfClass<Img>(*ws, maskName, kOp);
        WriteStatistics(reply, CalcHistogramROI(image, mask, type));
    });
}

}  // namespace

CmdIntRows HistogramCmdRows() {
    // Static storage keeps the rows alive after the return, so the result may refer to them.
    static constexpr CmdIntRow kRows[] = {
        {"histogram", HistogramCmd, "<image> <histotype>"},
        {"histogramtoarray", HistogramToArrayCmd, "<image> <&arrayName> <histotype>"},
        {"histogram0toarray", Histogram0ToArrayCmd, "<image> <&arrayName> <hisSize>"},
        {"histogramroitoarray", HistogramROIToArrayCmd, "<image> <mask> <&arrayName> <histotype>"},
        {"histogramstatistics", HistogramStatisticsCmd, "<image> <histotype>"},
        {"histogramroistatistics", HistogramROIStatisticsCmd, "<image> <mask> <histotype>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
