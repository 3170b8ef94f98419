// Binary thresholds of an ordinal image, in place: by a band, by one value, against a threshold
// image, on the image's extreme values, and at thresholds found by robust automatic selection;
// and the selections themselves, which answer what they found.

#include <string>
#include <type_traits>

#include "commands/frame/ord_command_frame.h"
#include "commands/ordinal/ord_rows.h"
#include "core/display_lut.h"
#include "ops/ordinal/ordinal_options.h"
#include "ops/ordinal/thresholds.h"
#include "ops/rats/robust_threshold.h"

namespace QZ_Korvcore_V3 {

namespace {
// op() inside the timer bracket; then an integer image is shown as Binary (a real image keeps
// its display table), the mask's history joins when there is one, and the request joins.
template <class Img, class Op>
auto MakeBinary(KorvsysCmdInt& ws, const std::string& name, Op&& op, const std::string* maskName = nullptr) {
    // The lambda is called on the spot so that the bracket closes before the display and history
    // steps, while the result survives it. Since result is a variable, op must return something;
    // operations without an answer return a dummy 0.
    auto result = [&] {
        const TimerBracket timed(ws);
        return op();
    }();
    // Runs only after op has returned, so an image whose threshold raised keeps its display table
    // and history. The test is made at compile time on the pixel type, not on the values.
    if constexpr (std::is_integral_v<typename Img::PixelType>) ws.SetLUT(name, DisplayLUT::Binary);
    if (maskName != nullptr) ws.AddToHistory(name, *maskName);
    ws.AddToHistory(name);
    return result;
}


void ThresholdCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "Threshold", [&]<class Img>(Img& image, const std::string& name) {
        const auto low = ReadPixelOf<Img>(args);
        const auto high = ReadPixelOf<Img>(args);
        CheckInput(args, "Threshold");
        // Img is spelled out because no function parameter mentions it and it cannot be deduced.
        // The 0 only satisfies MakeBinary and is dropped.
        MakeBinary<Img>(*ws, name, [&] {
            Threshold(image, low, high);
            return 0;
        });
    });
}

// The brightness word, read last, answers every argument error itself.
void ThresholdSimpleCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "ThresholdSimple", [&]<class Img>(Img& image, const std::string& name) {
        // The threshold is read in the image's pixel type and before the brightness word; swapping
        // the reads would take the word for a number.
        const auto threshold = ReadPixelOf<Img>(args);
        ObjectBrightness brightness{};
        args >> brightness;
        MakeBinary<Img>(*ws, name, [&] {
            ThresholdSimple(image, threshold, brightness);
            return 0;
        });
    });
}

void ThresholdLocalCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "ThresholdLocal", [&]<class Img>(Img& image, const std::string& name) {
        const std::string maskName = ReadNameWord(args);
        ObjectBrightness brightness{};
        args >> brightness;
        // The mask is looked up after all arguments are read, and by Img, so image and mask share
        // one pixel type in ThresholdLocal.
        const Img& mask = MaskOfClass<Img>(*ws, maskName, "ThresholdLocal");
        // The mask name is passed by address so that null can mean "no mask". The pointer stays
        // valid because maskName lives in the enclosing lambda until MakeBinary has returned.
        MakeBinary<Img>(
            *ws, name,
            [&] {
                ThresholdLocal(image, mask, brightness);
                return 0;
            },
            &maskName);
    });
}

// The extreme-value thresholds answer the value they selected.
template <class Find>
void OnFound(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Find find) {
    ForNamedOrdImage(args, reply, ws, operation, [&]<class Img>(Img& image, const std::string& name) {
        // The threshold is an argument, so the image is already changed, its display set and its
        // history extended before the value is written. Its type is whatever find returns.
        WritePixelValue(reply, MakeBinary<Img>(ws, name, [&] { return find(image); }));
    });
}

void ThresholdOnHighestCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    OnFound(args, reply, *ws, "ThresholdOnHighest", [](auto& image) { return ThresholdOnHighest(image); });
}

void ThresholdOnLowestCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    OnFound(args, reply, *ws, "ThresholdOnLowest", [](auto& image) { return ThresholdOnLowest(image); });
}

void ThresholdOnLowestButZeroCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    OnFound(args, reply, *ws, "ThresholdOnLowestButZero", [](auto& image) { return ThresholdOnLowestButZero(image); });
}

// The selections keep the pixels yet show the image as Binary, whatever its class; the answer is
// the threshold as a pixel value and the edge sum.
template <class Select>
void RatsReport(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, bool withRoi,
                Select select) {
    ForNamedOrdImage(args, reply, ws, operation, [&]<class Img>(const Img& image, const std::string& name) {
        // The roi word is taken from the stream only when the command has one: "ratsroi img r 5"
        // reads r and then 5, while "rats img 5" must go straight to the number.
        const std::string roiName = withRoi ? ReadNameWord(args) : std::string();
        const auto minEdge = ReadPixelOf<Img>(args);
        CheckInput(args, operation);
        // Null exactly when withRoi is false, which is the contract the select lambdas rely on.
        // The lookup waits until the input test has passed.
        const Img* roi = withRoi ? &MaskOfClass<Img>(ws, roiName, operation) : nullptr;
        typename Img::PixelType threshold{};
        double edgeSum = 0.0;
        {
            const TimerBracket timed(ws);
            // select has two results: the edge sum is returned, and the threshold is written
            // through the reference. Both are declared outside the block because they are reported
            // after the timer has ended.
            edgeSum = select(image, roi, minEdge, threshold);
        }
        // MakeBinary is not used here, since it would skip this step for real images. Only the
        // request joins the history; the roi's does not.
        ws.SetLUT(name, DisplayLUT::Binary);
        ws.AddToHistory(name);
        WritePixelValue(reply, threshold);
        reply << ' ' << edgeSum;
    });
}

// The lambda leaves the roi parameter unnamed because it is null for this command; it exists so
// that both selections fit the same call.
void RatsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    RatsReport(args, reply, *ws, "RATS", false,
               [](const auto& image, const auto*, auto minEdge, auto& t) { return RATS(image, minEdge, t); });
}

void RatsRoiCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    RatsReport(args, reply, *ws, "RATSROI", true,
               [](const auto& image, const auto* roi, auto minEdge, auto& t) {
                   // The dereference holds only because this handler passes true for withRoi; the
                   // flag and the lambda have to change together.
                   return RATSROI(image, *roi, minEdge, t);
               });
}

// The threshold image is stored under the second name only when the selection succeeded.
void RatsLocalCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "RATSLocal", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string maskName = ReadNameWord(args);
        const auto minEdge = ReadPixelOf<Img>(args);
        double minAvgEdges = 0.0;
        int nrLevels = 0;
        args >> minAvgEdges >> nrLevels;
        CheckInput(args, "RATSLocal");
        double edgeSum = 0.0;
        // StoreProduced supplies the image to fill, so the edge sum leaves through the captured
        // variable instead of a return value. It therefore has to be declared before the call and
        // written to the reply after it.
        StoreProduced<Img>(*ws, name, maskName,
                           [&](Img& result) { edgeSum = RATSLocal(image, result, minEdge, minAvgEdges, nrLevels); });
        reply << "totaledge=" << edgeSum;
    });
}

// "threshold=" and the threshold as a real number, two blanks, "totaledge=" and the edge sum.
void WriteThresholdAndEdges(std::ostream& reply, double threshold, double edgeSum) {
    // Taking double makes the notation independent of the pixel type: an 8-bit value sent to the
    // stream directly could come out as a character. With default formatting, 12 and 345.5 give
    // "threshold=12  totaledge=345.5".
    reply << "threshold=" << threshold << "  totaledge=" << edgeSum;
}

void ThresholdRatsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "ThresholdRATS", [&]<class Img>(Img& image, const std::string& name) {
        const auto minEdge = ReadPixelOf<Img>(args);
        ObjectBrightness brightness{};
        args >> brightness;
        typename Img::PixelType threshold{};
        // The operation fills threshold by reference while MakeBinary passes on its edge sum, so
        // the report must be a separate statement after this call.
        const double edgeSum =
            MakeBinary<Img>(*ws, name, [&] { return ThresholdRATS(image, minEdge, brightness, threshold); });
        WriteThresholdAndEdges(reply, static_cast<double>(threshold), edgeSum);
    });
}

// The roi's history does not join the image's.
void ThresholdRatsRoiCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "ThresholdRATSROI", [&]<class Img>(Img& image, const std::string& name) {
        const std::string roiName = ReadNameWord(args);
        const auto minEdge = ReadPixelOf<Img>(args);
        ObjectBrightness brightness{};
        args >> brightness;
        const Img& roi = MaskOfClass<Img>(*ws, roiName, "ThresholdRATSROI");
        typename Img::PixelType threshold{};
        // The mask argument is left at its null default, which is how the roi's history stays out.
        const double edgeSum =
            MakeBinary<Img>(*ws, name, [&] { return ThresholdRATSROI(image, roi, minEdge, brightness, threshold); });
        WriteThresholdAndEdges(reply, static_cast<double>(threshold), edgeSum);
    });
}

void ThresholdRatsLocalCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "ThresholdRATSLocal", [&]<class Img>(Img& image, const std::string& name) {
        const auto minEdge = ReadPixelOf<Img>(args);
        double minAvgEdges = 0.0;
        int nrLevels = 0;
        args >> minAvgEdges >> nrLevels;
        ObjectBrightness brightness{};
        args >> brightness;
        // The left operand of << is evaluated first, so the label is already in the reply when the
        // thresholding runs; OnFound, by contrast, writes nothing until its value exists.
        reply << "totaledge=" << MakeBinary<Img>(*ws, name, [&] {
            return ThresholdRATSLocal(image, minEdge, minAvgEdges, nrLevels, brightness);
        });
    });
}
}  // namespace

CmdIntRows ThresholdCmdRows() {
    // The rats rows report a selection without changing the named image's pixels, while the
    // threshold rows make it binary; the command word alone decides which of the two happens.
    static constexpr CmdIntRow kRows[] = {
        {"rats", RatsCmd, "<image> <minedge>"},
        {"ratsroi", RatsRoiCmd, "<image> <roi> <minedge>"},
        {"ratslocal", RatsLocalCmd, "<image> <mask> <minedge> <nrlevels>"},
        {"threshold", ThresholdCmd, "<image> <low> <high>"},
        {"thresholdlocal", ThresholdLocalCmd, "<image> <mask> <objectbrightness>"},
        {"thresholdonhighest", ThresholdOnHighestCmd, "<image>"},
        {"thresholdonlowest", ThresholdOnLowestCmd, "<image>"},
        {"thresholdonlowestbutzero", ThresholdOnLowestButZeroCmd, "<image>"},
        {"thresholdrats", ThresholdRatsCmd, "<image> <minedge> <objectbrightness>"},
        {"thresholdratsroi", ThresholdRatsRoiCmd, "<image> <roi> <minedge> <objectbrightness>"},
        {"thresholdratslocal", ThresholdRatsLocalCmd, "<image> <minedge> <nrlevels> <objectbrightness>"},
        {"thresholdsimple", ThresholdSimpleCmd, "<image> <thres> <objectbrightness>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
