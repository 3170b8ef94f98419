// The Fourier transforms of a named complex image, in place, and the table of the Fourier and
// Hough commands.

#include "commands/fourier/fourier_hough_cmds.h"

#include <istream>
#include <ostream>
#include <string>

#include "commands/fourier/fourier_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "core/transform_options.h"
#include "ops/fourier/fourier_transform.h"
#include "ops/geometry/quadrants.h"
#include "workspace/command_rows.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {
// Reads the image name (a missing one is an input error) and checks it; for a complex image reads
// the direction, runs transform(image, direction) inside the timer bracket, then after(image,
// direction) outside it.
template <class Transform, class After>
void TransformCmd(std::istream& args, KorvsysCmdInt& ws, const char* inputOperation,
                  const char* typeOperation, Transform transform, After after) {
    std::string name;
    ReadNameWord(args, name);
    CheckInput(args, inputOperation);
    ws.CheckIsImage(name);
    DispatchImageOr(
        ComplexImages{}, *ws.GetImage(name),
        [&](auto& image) {
            TransformDirection direction{};
            args >> direction;
            CheckInput(args, inputOperation);
            {
                const TimerBracket timed(ws);
                transform(image, direction);
            }
            after(image, direction);
            ws.AddToHistory(name);
        },
        [&](const Image&) { throw Error(UnsupportedTypeText(ws, typeOperation, name)); });
}

void DiscreteFourierTCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    TransformCmd(
        args, *ws, "DiscreteFourierT", "DFT",
        [](auto& image, TransformDirection d) { DiscreteFourierT(image, d); },
        // The command's forward result keeps the zero frequency at row 0, column 0: one more
        // swap undoes the transform's centring.
        []<class Img>(Img& image, TransformDirection d) {
            if (d != TransformDirection::ForwardT) return;
            Img swapped(image.GetHeightWidth());
            SwapQuadrants(image, swapped);
            image = swapped;
        });
}

void FastFourierTCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    TransformCmd(
        args, *ws, "FastFourierT", "FFT", [](auto& image, TransformDirection d) { FastFourierT(image, d); },
        [](auto&, TransformDirection) {});
}

}  // namespace

CmdIntRows FourierCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"discretefouriert", DiscreteFourierTCmd, "<image> <direction>"},
        {"fastfouriert", FastFourierTCmd, "<image> <direction>"},
    };
    return kRows;
}

namespace {
// The command files in the table's order.
constexpr CmdIntFamily kFamilies[] = {FourierCmdRows, HoughCmdRows};
}  // namespace

void InsertFourierHoughCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
