// The gradient and compass operators: two result images, of which the gradient word selects the
// magnitude, the direction or both to be stored.

#include <memory>
#include <type_traits>

#include "commands/edges/edge_rows.h"
#include "commands/frame/ord_command_frame.h"
#include "ops/edges/compass_operators.h"
#include "ops/edges/gradient_operators.h"
#include "ops/edges/roberts.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// A copy of the result under `name`, with the source's display table and history as they are
// now (an earlier store may have replaced the source).
template <class Img>
void StoreCopy(KorvsysCmdInt& ws, const std::string& sourceName, const std::string& name, const Img& result) {
    // The workspace takes ownership of what it stores, while the result belongs to the caller,
    // hence the copy.
    auto copy = std::make_unique<Img>(result);
    // History and display table are fetched before the insertion, since name may equal sourceName
    // and the insertion would then replace the image they come from.
    const std::string history = ws.GetHistory(sourceName);
    const DisplayLUT lut = ws.GetLUT(sourceName);
    ws.InsertImage(name, std::move(copy), lut, history, true);
    ws.AddToHistory(name);
}

// op(src, mag, dir, gradient, scale, minEdge); the compass operators read no minimum edge.
template <bool kReadsMinEdge, class Op>
void GradientCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, const char* operation, Op op) {
    // The body reads the line, computes both results into local images and then stores. Computing
    // before the first store matters, because magName may be the source's own name and image must
    // not be used after that.
    ForNamedImageOf(OrdCmdImages{}, args, reply, ws, ImageCmd{operation, UnsupportedAnswer::Reply},
                    [&]<class Img>(const Img& image, const std::string& name) {
        using T = typename Img::PixelType;
        // Both names must be on the line even when the gradient word asks for one image; the other
        // name is then read and ignored.
        const std::string magName = ReadNameWord(args);
        const std::string dirName = ReadNameWord(args);
        Gradient gradient{};
        args >> gradient;
        const T scale = ReadPixelOf<Img>(args);
        // The flag is a template constant. When it is false, no word is taken from the stream and
        // the operator receives zero.
        const T minEdge = kReadsMinEdge ? ReadPixelOf<Img>(args) : T(0);
        CheckInput(args, operation);
        // Both images exist whatever was asked for; the operator also receives the gradient word.
        Img mag, dir;
        {
            const TimerBracket timed(ws);
            op(image, mag, dir, gradient, scale, minEdge);
        }
        // The two tests are negative so that a value other than the two named ones stores both.
        // GradientMagnitude passes the first test and fails the second, so the magnitude alone is
        // stored.
        if (gradient != GradientDirection) StoreCopy(ws, name, magName, mag);
        // Runs second, so when both are stored under one name the direction is what remains.
        if (gradient != GradientMagnitude) StoreCopy(ws, name, dirName, dir);
    });
}

void FreiChenCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // The generic lambda wraps the operator because the pixel class is not known yet; GradientCmd
    // instantiates it for the class that the dispatch finds.
    GradientCmd<true>(args, reply, *ws, "FreiChen", [](const auto& s, auto& m, auto& d, Gradient g, auto sc, auto e) {
        FreiChen(s, m, d, g, sc, e);
    });
}

void PrewittCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    GradientCmd<true>(args, reply, *ws, "Prewitt", [](const auto& s, auto& m, auto& d, Gradient g, auto sc, auto e) {
        Prewitt(s, m, d, g, sc, e);
    });
}

void ScharrCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    GradientCmd<true>(args, reply, *ws, "Scharr", [](const auto& s, auto& m, auto& d, Gradient g, auto sc, auto e) {
        Scharr(s, m, d, g, sc, e);
    });
}

void SobelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    GradientCmd<true>(args, reply, *ws, "Sobel", [](const auto& s, auto& m, auto& d, Gradient g, auto sc, auto e) {
        Sobel(s, m, d, g, sc, e);
    });
}

void RobertsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    GradientCmd<true>(args, reply, *ws, "Roberts", [](const auto& s, auto& m, auto& d, Gradient g, auto sc, auto e) {
        Roberts(s, m, d, g, sc, e);
    });
}

void KirschCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    // False keeps the minimum edge from being read. The unnamed last parameter takes the zero that
    // GradientCmd still passes, which lets both kinds of operator share one call.
    GradientCmd<false>(args, reply, *ws, "Kirsch", [](const auto& s, auto& m, auto& d, Gradient g, auto sc, auto) {
        Kirsch(s, m, d, g, sc);
    });
}

void RobinsonCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    GradientCmd<false>(args, reply, *ws, "Robinson", [](const auto& s, auto& m, auto& d, Gradient g, auto sc, auto) {
        Robinson(s, m, d, g, sc);
    });
}

}  // namespace

// The usage text has to agree with the flag of each handler: those with GradientCmd<true> show
// minedge, and Kirsch and Robinson do not. Change the two together.
CmdIntRows GradientCmdRows() {
    static constexpr const char* kGradientUsage = "<src> <mag> <dir> <gradient> <gradientscale> <minedge>";
    static constexpr const char* kCompassUsage = "<src> <mag> <dir> <gradient> <gradientscale>";
    static constexpr CmdIntRow kRows[] = {
        {"freichen", FreiChenCmd, kGradientUsage},
        {"prewitt", PrewittCmd, kGradientUsage},
        {"scharr", ScharrCmd, kGradientUsage},
        {"sobel", SobelCmd, kGradientUsage},
        {"kirsch", KirschCmd, kCompassUsage},
        {"roberts", RobertsCmd, kGradientUsage},
        {"robinson", RobinsonCmd, kCompassUsage},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
