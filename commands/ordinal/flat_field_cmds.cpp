// Flat-field commands: every result is a new FloatImage shown with the linear float table,
// whatever the source's class and display table.

#include <memory>
#include <string>
#include <utility>

#include "commands/frame/ord_command_frame.h"
#include "commands/ordinal/ord_rows.h"
#include "ops/ordinal/flat_field.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {
// op(result) fills a new FloatImage in the timer bracket; only then is it stored under destName
// with the source's history and the request.
template <class Op>
void StoreFloatResult(KorvsysCmdInt& ws, const std::string& sourceName, const std::string& destName, Op&& op) {
    // Owned here until the insert, so if op throws, the half-filled image is freed and the
    // workspace has not been touched.
    auto result = std::make_unique<FloatImage>();
    {
        // The inner block ends the bracket before the result is stored, which keeps the
        // bookkeeping out of the measured time.
        const TimerBracket timed(ws);
        std::forward<Op>(op)(*result);
    }
    // Taken into a string of its own before the insert, so the source's history is still at hand
    // when destName equals sourceName.
    const std::string history = ws.GetHistory(sourceName);
    ws.InsertImage(destName, std::move(result), DisplayLUT::FloatLinear, history, true);
    // Has to follow the insert, because the entry is added to the image stored under destName.
    ws.AddToHistory(destName);
}

void FlatFieldLineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // The generic lambda is compiled for each image class that ForNamedOrdImage passes, so the
    // operation gets the image in its concrete class.
    ForNamedOrdImage(args, reply, *ws, "FlatFieldLine", [&](const auto& image, const std::string& name) {
        const std::string flatfield = ReadNameWord(args);
        CheckInput(args, "FlatFieldLine");
        StoreFloatResult(*ws, name, flatfield, [&](FloatImage& result) { FlatFieldLine(image, result); });
    });
}

void FlatFieldCorrectionLineCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "FlatFieldCorrectionLine", [&](const auto& image, const std::string& name) {
        const std::string darkName = ReadNameWord(args);
        const std::string brightName = ReadNameWord(args);
        const std::string corr = ReadNameWord(args);
        CheckInput(args, "FlatFieldCorrectionLine");
        // Dark and bright must be float images whatever the class of the source;
        // FlatFieldCorrectionLine2Cmd instead wants them in the source's class. Nothing is stored
        // until the operation has ended, so both inputs stay intact while it runs, even if corr
        // repeats one of their names.
        const FloatImage& dark = *ws->CheckIsFloatImage(darkName);
        const FloatImage& bright = *ws->CheckIsFloatImage(brightName);
        StoreFloatResult(*ws, name, corr,
                         [&](FloatImage& result) { FlatFieldCorrectionLine(image, dark, bright, result); });
    });
}

void FlatFieldCorrectionLine2Cmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedOrdImage(args, reply, *ws, "FlatFieldCorrectionLine2", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string darkName = ReadNameWord(args);
        const std::string brightName = ReadNameWord(args);
        const std::string corr = ReadNameWord(args);
        CheckInput(args, "FlatFieldCorrectionLine2");
        // Both names are checked before GetImage, since the pointers it returns are dereferenced
        // right away.
        ws->CheckIsImage(darkName);
        ws->CheckIsImage(brightName);
        Image* dark = ws->GetImage(darkName);
        Image* bright = ws->GetImage(brightName);
        // This comparison is what makes the static_casts below valid, as they do no check of their
        // own. Both images have to match: a dark image of the source's class with a bright one of
        // another class is refused.
        if (dark->GetType() != kImageTypeOfClass<Img> || bright->GetType() != kImageTypeOfClass<Img>)
            throw Error("FlatFieldCorrectionLine2", "dark and/or bright image incompatible with src");
        StoreFloatResult(*ws, name, corr, [&](FloatImage& result) {
            FlatFieldCorrectionLine2(image, static_cast<const Img&>(*dark), static_cast<const Img&>(*bright), result);
        });
    });
}
}  // namespace

// A new command needs a handler of the same signature and a row here.
CmdIntRows FlatFieldCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"flatfieldline", FlatFieldLineCmd, "<image> <flatfield>"},
        {"flatfieldcorrectionline", FlatFieldCorrectionLineCmd, "<image> <dark> <bright> <corr>"},
        {"flatfieldcorrectionline2", FlatFieldCorrectionLine2Cmd, "<image> <dark> <bright> <corr>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
