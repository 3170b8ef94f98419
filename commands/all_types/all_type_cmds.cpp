#include "commands/all_types/all_type_cmds.h"

#include <array>

#include "commands/all_types/all_type_handlers.h"
#include "interpreter/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {
struct Row {
    const char* name;
    CmdIntHandler handler;
    const char* usage;
};

// Registered in this order; rows of operations built elsewhere join at their places.
constexpr std::array kRows{
    Row{"add", AddCmd, "<dest> <source>"},
    Row{"addpixel", AddPixelCmd, "<image> <pixel>"},
    Row{"countpixel", CountPixelCmd, "<image> <pixel>"},
    Row{"divide", DivideCmd, "<dest> <source>"},
    Row{"dividepixel", DividePixelCmd, "<image> <pixel>"},
    Row{"dump", DumpCmd, "<image>"},
    Row{"getpixel", GetPixelCmd, "<image> <x> <y>"},
    Row{"isequal", IsEqualCmd, "<dest> <source>"},
    Row{"load", LoadCmd, "<image> <pixel values>"},
    Row{"multiply", MultiplyCmd, "<dest> <source>"},
    Row{"multiplypixel", MultiplyPixelCmd, "<image> <pixel>"},
    Row{"pixelstostr", PixelsToStrCmd, "<image>"},
    Row{"setallpixels", SetAllPixelsCmd, "<image> <pixel>"},
    Row{"setpixel", SetPixelCmd, "<image> <x> <y> <pixelvalue>"},
    Row{"settozeros", SetToZerosCmd, "<image>"},
    Row{"strtopixels", StrToPixelsCmd, "<image>"},
    Row{"subtract", SubtractCmd, "<dest> <source>"},
    Row{"subtractpixel", SubtractPixelCmd, "<image> <pixel>"},
    Row{"testequal", TestEqualCmd, "<image1> <image2>"},
};
}  // namespace

void InsertAllImageCmds(KorvsysCmdInt& ws) {
    for (const Row& row : kRows) ws.InsertCmd(row.name, CmdIntCommand(&ws, row.handler), row.usage, false);
}

}  // namespace QZ_Korvcore_V3
