// Size and lens views over every pixel type: doubling and halving, the fish-eye remap and the
// nested overview, quadrant swap and cyclic translation. Each makes a new image.

#include <cstdint>

#include "commands/all_types/all_type_rows.h"
#include "commands/all_types/command_frame.h"
#include "core/pixel_text.h"
#include "core/transform_options.h"
#include "ops/geometry/double_halve.h"
#include "ops/geometry/fish_eye.h"
#include "ops/geometry/overview.h"
#include "ops/geometry/quadrants.h"

namespace QZ_Korvcore_V3 {

namespace {
// Turns command lines into calls of size and lens operations, each run for the concrete pixel
// class of the named source image. ForNamedImage picks the class and passes the source in; the
// body then reads the destination name and the operation's own values from the same stream, in a
// fixed order. CheckInput comes after the last read and before StoreProduced, so the operation
// never starts on half-read values. StoreProduced receives a lambda that fills a result of the
// source's own class. LensCmdRows ties the command words to these functions.
void Enlarge2Cmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"Enlarge2"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        PixelInterpolation interpolation{};
        args >> interpolation;
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) { Enlarge2(source, result, interpolation); });
    });
}

// The colour and complex classes take the nearest pixel and leave anything behind the border
// value unread; the ordinal classes require the interpolation word.
void FishEyeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"FishEye", UnsupportedAnswer::Raise, FirstWord::Checked};
    // Img is named as a template parameter because the body needs the class itself, for its
    // PixelType and for the choice of the FishEye form below.
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        using T = typename Img::PixelType;
        const std::string dest = ReadNameWord(args);
        std::int32_t height = 0, width = 0;
        double omega = 0, scale = 0;
        T border{};
        // The order is height, width, omega, scale, then the border. The border has a reader of
        // its own because its type follows the image: a plain >> into a char-sized type would take
        // the one character '7' as 55, not as the number 7.
        args >> height >> width >> omega >> scale;
        ReadPixelValue(args, border);
        // Decided at compile time for each class. The branch not taken is not instantiated, so the
        // colour and complex classes need no FishEye overload with an interpolation argument. Each
        // branch has its own input test because the last word read differs.
        if constexpr (ImageListHas<OrdImages, Img>::value) {
            PixelInterpolation interpolation{};
            args >> interpolation;
            CheckInput(args, kCmd.operation);
            StoreProduced<Img>(*ws, name, dest, [&](Img& result) {
                FishEye(source, result, height, width, omega, scale, border, interpolation);
            });
        } else {
            CheckInput(args, kCmd.operation);
            StoreProduced<Img>(*ws, name, dest,
                               [&](Img& result) { FishEye(source, result, height, width, omega, scale, border); });
        }
    });
}

void HawkEyeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"HawkEye"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        std::int32_t height = 0, width = 0;
        int nrLevels = 0;
        args >> height >> width >> nrLevels;
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) {
            // Height goes first here as on the line: "200 300 4" asks for 200 rows, 300 columns
            // and 4 levels.
            HawkEye(source, result, HeightWidth(height, width), nrLevels);
        });
    });
}

void Reduce2Cmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"Reduce2"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        // No parameters follow the destination, so this test can only reflect how reading the
        // names ended.
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) { Reduce2(source, result); });
    });
}

void SwapQuadrantsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"SwapQuadrants"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) { SwapQuadrants(source, result); });
    });
}

void TranslateCyclicCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"TranslateCyclic"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(const Img& source, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        XYCoord shift;
        // Here x comes before y, unlike the height-first sizes above: "3 2" gives shift.x = 3 and
        // shift.y = 2.
        args >> shift.x >> shift.y;
        CheckInput(args, kCmd.operation);
        StoreProduced<Img>(*ws, name, dest, [&](Img& result) { TranslateCyclic(source, result, shift); });
    });
}
}  // namespace

CmdIntRows LensCmdRows() {
    // Static storage lets the rows outlive the call, so a CmdIntRows that merely refers to them
    // stays valid.
    static constexpr CmdIntRow kRows[] = {
        {"enlarge2", Enlarge2Cmd, "<source> <dest>"},
        {"fisheye", FishEyeCmd, "<source> <dest> <omega> <pixelinterpolation>"},
        {"hawkeye", HawkEyeCmd, "<src> <dest> <height> <width> <nrLevels>"},
        {"reduce2", Reduce2Cmd, "<source> <dest>"},
        {"swapquadrants", SwapQuadrantsCmd, "<source> <dest>"},
        {"translatecyclic", TranslateCyclicCmd, "<source> <dest> <x> <y>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
