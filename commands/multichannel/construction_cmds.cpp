// The commands that make multi-channel images out of ordinary ones and read or set band counts.

#include <cstdint>
#include <string>

#include "commands/multichannel/mc_command_frame.h"
#include "interpreter/command_rows.h"
#include "interpreter/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// Copies the source's NrChans to an image of any class and answers it.
void CloneNrChansCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCCloneNrChans", [&]<class Img>(Img& image, const std::string&) {
        const std::string destName = ReadNameWord(args);
        CheckInput(args, "MCCloneNrChans");
        Image* dest = ws->GetImage(destName);
        dest->SetNrChans(image.GetNrChans());
        ws->AddToHistory(destName);
        reply << image.GetNrChans();
    });
}

void GetHeightWidthCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCGetHeightWidth", [&]<class Img>(Img& image, const std::string&) {
        std::int32_t height = 0;
        std::int32_t width = 0;
        {
            const TimerBracket timed(*ws);
            height = image.GetHeight();
            width = McLogicalWidth(image);
        }
        reply << '(' << height << ',' << width << ')';
    });
}

// A count below 1 would leave no logical pixel to address, so it is refused.
void SetNrChansCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCSetNrChans", [&]<class Img>(Img& image, const std::string& name) {
        std::int32_t nrChans = 0;
        args >> nrChans;
        CheckInput(args, "MCSetNrChans");
        if (nrChans < 1) throw Error("MCSetNrChans", "nrChans < 1");
        image.SetNrChans(nrChans);
        ws->AddToHistory(name);
    });
}

}  // namespace

// In the order of the table; the rows whose operations are not built yet are absent.
CmdIntRows ConstructionCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"mcclonenrchans", CloneNrChansCmd, "<srcImage> <destImage>"},
        {"mcgetheightwidth", GetHeightWidthCmd, "<image>"},
        {"mcsetnrchans", SetNrChansCmd, "<nrChans>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
