// Writing one line of text into a named image with an installed bitmap font.

#include <istream>
#include <string>

#include "commands/all_types/all_type_rows.h"
#include "commands/all_types/command_frame.h"
#include "core/coordinates.h"
#include "ops/text/text_on_image.h"

namespace QZ_Korvcore_V3 {

namespace {
// The font name is one plain word (quotes are part of it); the text is the rest of the line
// after the blanks behind the font name, blanks and quotes kept. Nothing behind the font name
// fails the line read.
void ReadFontAndText(std::istream& args, std::string& fontName, std::string& text) {
    args >> fontName >> std::ws;
    std::getline(args, text);
}

// The first number read is the column, whatever the usage text's order says.
void TextOnImageCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"TextOnImage"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(Img& image, const std::string& name) {
        std::int32_t x = 0, y = 0;
        std::string fontName, text;
        args >> x >> y;
        ReadFontAndText(args, fontName, text);
        CheckInput(args, kCmd.operation);
        ChangeInPlace(*ws, name, [&] { TextOnImage(image, x, y, fontName, text); });
    });
}

void TextOnImageCoord2DCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr AllTypeDispatch kCmd{"TextOnImageCoord2D"};
    ForNamedImage(args, reply, *ws, kCmd, [&]<class Img>(Img& image, const std::string& name) {
        Coord2D topLeft;
        std::string fontName, text;
        args >> topLeft;
        ReadFontAndText(args, fontName, text);
        CheckInput(args, kCmd.operation);
        ChangeInPlace(*ws, name, [&] { TextOnImage(image, topLeft, fontName, text); });
    });
}
}  // namespace

CmdIntRows TextCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"textonimage", TextOnImageCmd, "<image> <top> <left> <font> <text>"},
        {"textonimagecoord2d", TextOnImageCoord2DCmd, "<image> <(x,y)> <font> <text>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
