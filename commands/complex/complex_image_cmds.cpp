// Complex images made from two ordinal images, conjugated in place, and viewed as ordinal images.

#include "commands/complex/complex_image_cmds.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "commands/frame/ord_command_frame.h"
#include "core/display_lut.h"
#include "core/image_type_factory.h"
#include "ops/fourier/complex_construction.h"
#include "ops/fourier/complex_ord_conversion.h"
#include "workspace/command_rows.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {
// The source pairs of the constructions, in the order they are tried.
using PairImages = ImageList<ByteImage, Int8Image, Int16Image, Int32Image, FloatImage, DoubleImage>;

// Holds the two error texts that differ between the construction commands. The first answers a
// line with too few words. The second answers both a first image outside PairImages and a second
// image of another type than the first.
struct Construction {
    const char* inputError;
    const char* incompatible;
};

// Reads both sources, the result name and the complex type word, finds a pair of one ordinal
// class, and builds the result with make(first, second, result). The result carries the
// histories of both sources and then the request.
template <class Make>
void Construct(std::istream& args, KorvsysCmdInt& ws, const Construction& cmd, Make make) {
    const std::string first = ReadNameWord(args);
    const std::string second = ReadNameWord(args);
    const std::string dest = ReadNameWord(args);
    std::string complexType;
    args >> complexType;
    // Tested before the lookups, so a line with a missing word gets this error even when its first
    // name belongs to no image. A type word that ends the line sets eofbit but not failbit, so it
    // passes.
    if (args.fail()) throw Error(cmd.inputError);
    Image& a = *ws.GetImage(first);
    Image& b = *ws.GetImage(second);
    // The result class is a template parameter that the arguments cannot supply, which is why the
    // calls below spell out operator() with it.
    auto build = [&]<class Result>(const auto& x, const auto& y) {
        auto result = std::make_unique<Result>();
        {
            // The inner block ends the timing before the result is stored, so the bracket spans
            // the pixel work and not the insertion or the history.
            const TimerBracket timed(ws);
            make(x, y, *result);
        }
        // Must be taken before the insertion, because std::move leaves result empty.
        const DisplayLUT lut = DefaultLUTForImage(*result);
        // The history starts as an empty text here. The three calls below then build it up, and
        // their order is the order in which the entries appear.
        ws.InsertImage(dest, std::move(result), lut, "", true);
        ws.AddToHistory(dest, first);
        ws.AddToHistory(dest, second);
        ws.AddToHistory(dest);
    };
    // Dispatch is on the first image; the second is compared with the class found there. Both
    // checks come before build, so a refused pair leaves dest as it was.
    DispatchImageOr(
        PairImages{}, a,
        [&]<class Img>(const Img& x) {
            // This test makes the static_cast below valid. Nothing is widened to match: a
            // ByteImage paired with an Int16Image is refused, although both are in PairImages.
            if (b.GetType() != x.GetType()) throw Error(cmd.incompatible);
            const Img& y = static_cast<const Img&>(b);
            // Only the exact word selects single precision.
            if (complexType == "ComplexFloatImage") build.template operator()<ComplexFloatImage>(x, y);
            else build.template operator()<ComplexDoubleImage>(x, y);
        },
        [&](const Image&) { throw Error(cmd.incompatible); });
}

// The first name is the magnitude and the second the phase; swapping them still passes the class
// checks but gives another image.
void ComplexImageFromPolarCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    Construct(args, *ws,
              {"[ComplexImageFromPolar] input error",
               "[ComplexImageFromPolar] magnitude and phase image are not compatible or supported by this operation"},
              [](const auto& m, const auto& p, auto& result) { ComplexImageFromPolar(m, p, result); });
}

void ComplexImageFromRectangularCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    Construct(args, *ws,
              {"[ComplexIrealeFromRectangular] input error",
               "[ComplexImageFromRectangular] real and imag image are not compatible or supported by this operation"},
              [](const auto& re, const auto& im, auto& result) { ComplexImageFromRectangular(re, im, result); });
}

void ConjugateCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "Conjugate";
    ForNamedImageOf(ComplexImages{}, args, reply, *ws, ImageCmd{kName, UnsupportedAnswer::Reply},
                    [&](auto& image, const std::string& name) {
                        CheckInput(args, kName);
                        ChangeInPlace(*ws, name, [&] { Conjugate(image); });
                    });
}

// The source's class picks the instantiation of the outer body and the pixel word picks the inner
// one, so the conversion is compiled for each pairing of the two image lists.
void ConvertComplexCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "ConvertComplex";
    ForNamedImageOf(ComplexImages{}, args, reply, *ws, ImageCmd{kName, UnsupportedAnswer::Reply},
                    [&](const auto& src, const std::string& srcName) {
                        const std::string dest = ReadNameWord(args);
                        std::string pixelType;
                        args >> pixelType;
                        ConvComplex view{};
                        args >> view;
                        // One test covers the three reads, since extraction from a failed stream
                        // does nothing. Keep it ahead of the first use of pixelType and view.
                        CheckInput(args, kName);
                        // Created with size 0 by 0. Nothing in this handler resizes it, so the
                        // conversion has to give it the source's dimensions.
                        std::unique_ptr<Image> result(CreateNewImage(pixelType, 0, 0));
                        // The factory returns a base pointer, and this dispatch recovers the
                        // concrete class. A type outside PairImages throws here, before dest is
                        // touched.
                        DispatchImageOr(
                            PairImages{}, *result,
                            [&](auto& ord) {
                                const TimerBracket timed(*ws);
                                ConvertComplexToOrdImage(src, ord, view);
                            },
                            [&](const Image&) { throw Error(kName, "does not support image type " + pixelType); });
                        const DisplayLUT lut = DefaultLUTForImage(*result);
                        // The source's history is fetched as an argument, so it is read before the
                        // insertion takes place and survives when dest and srcName are the same
                        // name.
                        ws->InsertImage(dest, std::move(result), lut, ws->GetHistory(srcName), true);
                        ws->AddToHistory(dest);
                    });
}

CmdIntRows ComplexImageCmdRows() {
    // Static storage keeps the rows alive after the function has returned them.
    static constexpr CmdIntRow kRows[] = {
        {"compleximagefrompolar", ComplexImageFromPolarCmd, "<mag><phase> <dest> "},
        {"compleximagefromrectangular", ComplexImageFromRectangularCmd, "<mag><phase> <dest> "},
        {"conjugate", ConjugateCmd, "<image>"},
        {"convertcomplex", ConvertComplexCmd, "<image> <pixel> <conv>"},
    };
    return kRows;
}

constexpr CmdIntFamily kFamilies[] = {ComplexImageCmdRows};
}  // namespace

void InsertComplexImageCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
