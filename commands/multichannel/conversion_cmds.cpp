// Multi-channel images into colour images, and ENVI file pairs into multi-channel images.

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "commands/multichannel/mc_command_frame.h"
#include "commands/multichannel/mc_rows.h"
#include "core/display_lut.h"
#include "core/image_type_factory.h"
#include "ops/spectral/envi_reader.h"
#include "ops/spectral/mc_conversion.h"
#include "workspace/command_rows.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// The result's display table follows the source's values (Binary for a 0/1 source), not the
// table stored with the source.
void ConvertCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCConvert", [&]<class Img>(Img& source, const std::string& sourceName) {
        const std::string destName = ReadNameWord(args);
        const std::string typeName = ReadNameWord(args);
        CheckInput(args, "MCConvert");
        std::unique_ptr<Image> result(CreateNewImage(typeName, 0, 0));
        {
            const TimerBracket timed(*ws);
            MCConvertFrom(source, *result);
        }
        const DisplayLUT lut = DefaultLUTForImage(source);
        const std::string history = ws->GetHistory(sourceName);
        ws->InsertImage(destName, std::move(result), lut, history, true);
        ws->AddToHistory(destName);
    });
}

// The file name goes to the reader unchanged; a missing word is an empty name, which the reader
// refuses. The image starts a history of its own.
void ReadEnviCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string imageName, fileName;
    QZ_Util::ReadWord(args, imageName);
    QZ_Util::ReadWord(args, fileName);
    std::unique_ptr<Image> image;
    {
        const TimerBracket timed(*ws);
        image = ReadENVI(fileName);
    }
    ws->InsertImage(imageName, std::move(image), DisplayLUT::Stretch, "", true);
}

}  // namespace

CmdIntRows ConversionCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"mcconvert", ConvertCmd, "<srcImage> <destImage> <imageType>"},
        {"mcreadenvi", ReadEnviCmd, "<imageName> <fileName>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
