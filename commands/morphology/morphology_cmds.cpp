/*
 * Turns each morphology command line into one call of an image operation. The handlers are stamped
 * out by KORV_MORPH, which hands MorphologyCmd the two error names, the parameter types and a
 * lambda around the operation. MorphologyCmd lets the first argument choose the image class, reads
 * the remaining arguments, tests the stream and only then has the result produced and stored. The
 * row table ties command names to handlers, and registration reaches it through kFamilies.
 */
#include "commands/morphology/morphology_cmds.h"

#include "commands/frame/ord_command_frame.h"
#include "core/mask.h"
#include "ops/morphology/classical_morphology.h"
#include "ops/morphology/dilation_erosion.h"
#include "ops/morphology/hit_and_miss.h"
#include "workspace/command_rows.h"

namespace QZ_Korvcore_V3 {

namespace {

// Each command names itself twice: once in its unsupported-type text, once in its input error.
struct MorphCmd {
    const char* typeName;
    const char* inputName;
};

// Reads the source, the destination name and `Params` (an int or masks), then stores
// op(source, result, params...) under the destination name.
template <class... Params, class Op>
void MorphologyCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, MorphCmd cmd, Op op) {
    ForNamedImageOf(IntCmdImages{}, args, reply, ws, ImageCmd{cmd.typeName},
                    [&]<class Img>(const Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        std::tuple<Params...> params;
        // The comma fold reads the parameters strictly left to right, so the order of Params is
        // the order of the words on the command line. For Skeleton the tuple is empty and nothing
        // is read.
        std::apply([&](auto&... p) { ((void)(args >> p), ...); }, params);
        // One test after all the reads is enough, since a failed stream stays failed. It has to
        // precede StoreProduced, or op would run on parameters that were never read.
        CheckInput(args, cmd.inputName);
        StoreProduced<Img>(ws, name, destName, [&](Img& result) {
            std::apply([&](const auto&... p) { op(image, result, p...); }, params);
        });
    });
}

// Call is wrapped in a generic lambda because the name of an overload set or template cannot be
// passed as a function object. The variadic tail becomes Params, so it may contain commas or be
// empty.
#define KORV_MORPH(Handler, TypeName, InputName, Call, ...)                                            \
    void Handler(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {                         \
        MorphologyCmd<__VA_ARGS__>(args, reply, *ws, MorphCmd{TypeName, InputName},                    \
                                   [](const auto& src, auto& dest, const auto&... p) { Call(src, dest, p...); }); \
    }

// The int argument is what selects these forms of Erosion and Dilation; the mask commands below
// call the same names with a Mask<int>.
KORV_MORPH(ClassicalErosionCmd, "ClasErosion", "ClassicalErosion", Erosion, int)
KORV_MORPH(ClassicalDilationCmd, "ClasDilation", "ClassicalDilation", Dilation, int)
KORV_MORPH(ErosionCmd, "Erosion", "Erosion", Erosion, Mask<int>)
KORV_MORPH(DilationCmd, "Dilation", "Dilation", Dilation, Mask<int>)
KORV_MORPH(OpeningCmd, "Opening", "Opening", Opening, Mask<int>)
KORV_MORPH(ClosingCmd, "Closing", "Closing", Closing, Mask<int>)
KORV_MORPH(HitAndMissCmd, "HitAndMiss", "HitAndMiss", HitAndMiss, Mask<int>, Mask<int>)
KORV_MORPH(ThickeningCmd, "Thickening", "Thickening", Thickening, Mask<int>, Mask<int>)
KORV_MORPH(ThinningCmd, "Thinning", "Thinning", Thinning, Mask<int>, Mask<int>)
KORV_MORPH(SkeletonCmd, "Skeleton", "Skeleton", Skeleton, )
#undef KORV_MORPH

CmdIntRows MorphologyCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"classicalerosion", ClassicalErosionCmd, "<source> <dest> <nrNeighbours>"},
        {"classicaldilation", ClassicalDilationCmd, "<source> <dest> <nrNeighbours>"},
        {"erosion", ErosionCmd, "<source> <dest> <height> <width> <orgX> <orgY> <maskValues>"},
        {"dilation", DilationCmd, "<source> <dest> <height> <width> <orgX> <orgY> <maskValues>"},
        {"opening", OpeningCmd, "<source> <dest> <height> <width> <orgX> <orgY> <maskValues>"},
        {"closing", ClosingCmd, "<source> <dest> <height> <width> <orgX> <orgY> <maskValues>"},
        {"hitandmiss", HitAndMissCmd, "<source> <dest> <hitMask> <missMask>"},
        {"thickening", ThickeningCmd, "<source> <dest> <hitMask> <missMask>"},
        {"thinning", ThinningCmd, "<source> <dest> <hitMask> <missMask>"},
        {"skeleton", SkeletonCmd, "<source> <dest>"},
    };
    return kRows;
}

constexpr CmdIntFamily kFamilies[] = {MorphologyCmdRows};

}  // namespace

void InsertMorphologyCmds(KorvsysCmdInt& ws) { RegisterCommandFamilies(ws, kFamilies); }

}  // namespace QZ_Korvcore_V3
