// Images read from and written to .npy files.

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "base/word_reader.h"
#include "commands/python/python_rows.h"
#include "core/display_lut.h"
#include "core/image_dispatch.h"
#include "core/image_type_factory.h"
#include "interpreter/command_args.h"
#include "python/npy/npy_format.h"
#include "python/npy/npy_image_files.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// The image class is either named by the caller or, for the word "Default", looked up from the
// typestring in the file. The pixels are read into a fresh 0 by 0 image of that class, which
// enters the workspace only once the read has succeeded.
void ReadNumPyCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const std::string imageName = ReadNameWord(args);
    const std::string fileName = ReadNameWord(args);
    std::string imageType = ReadNameWord(args);
    CheckInput(args, "ReadNumPy");
    if (imageType == "Default") {
        const std::string typestring = ReadNpyTypestring(fileName);
        const auto found = NumPyTypeMap().find(typestring);
        if (found == NumPyTypeMap().end()) {
            // An unmapped typestring is answered in the reply and ends the command before an image
            // is made.
            reply << "[ReadNumPy] does not support image type " << typestring;
            return;
        }
        // The map's names may carry quotes; the factory below is given the bare class name.
        imageType = QZ_Util::Unquote(found->second);
    }
    std::unique_ptr<Image> image;
    {
        // The bracket ends with this block, so creating and reading are timed but storing is not.
        const TimerBracket timed(*ws);
        image.reset(CreateNewImage(imageType, 0, 0));
        const bool read = DispatchImageOr(
            AllImages{}, *image,
            [&](auto& img) {
                ReadNumPy(fileName, img);
                return true;
            },
            [&](const Image&) {
                reply << "[ReadNumPy] does not support image type ";
                QZ_Util::WriteQuoted(reply, imageType);
                return false;
            });
        // Leaving here keeps the workspace as it was, since nothing has been inserted yet.
        if (!read) return;
    }
    // The history starts empty because the image has no source image; the entry is added by name,
    // hence after the insert.
    ws->InsertImage(imageName, std::move(image), DisplayLUT::Default, "", true);
    ws->AddToHistory(imageName);
}

// Resolves the stored image to its concrete class and writes it from there. The workspace image is
// only read, and an unsupported class yields a reply text, not an exception.
void WriteNumPyCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const std::string imageName = ReadNameWord(args);
    const std::string fileName = ReadNameWord(args);
    CheckInput(args, "WriteNumPy");
    ws->CheckIsImage(imageName);
    const TimerBracket timed(*ws);
    DispatchImageOr(
        AllImages{}, *ws->GetImage(imageName), [&](const auto& image) { WriteNumPy(fileName, image); },
        [&](const Image&) {
            reply << "[WriteNumPyCmd] does not support image type " << GetImageTypeByName(*ws, imageName);
        });
}

}  // namespace

CmdIntRows NumPyFileCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"readnumpy", ReadNumPyCmd, "<imageName> <fileName>"},
        {"writenumpy", WriteNumPyCmd, "<imageName> <fileName>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
