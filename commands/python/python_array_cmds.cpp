// Images to NumPy arrays of the interpreter and back.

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
#include "python/py_arrays.h"
#include "workspace/image_command_frame.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// Passes the image, under its concrete class, to PyImageToNp together with the name the array
// gets. The workspace gains no image, and a class outside AllTypeCmdImages is answered in the
// reply rather than thrown.
void PyImageToNpCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "PyImageToNp";
    const std::string imageName = ReadNameWord(args);
    const std::string npName = ReadNameWord(args);
    CheckInput(args, kOperation);
    ws->CheckIsImage(imageName);
    const TimerBracket timed(*ws);
    DispatchImageOr(
        AllTypeCmdImages{}, *ws->GetImage(imageName), [&](const auto& image) { PyImageToNp(image, npName); },
        [&](const Image&) { reply << UnsupportedTypeText(*ws, kOperation, imageName); });
}

// The order is array, image, class, so the array name comes first, unlike in PyImageToNpCmd. With
// "a img FloatImage" an empty FloatImage is made, filled from the array a and stored as img.
void PyNpToImageCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "PyNpToImage";
    const std::string npName = ReadNameWord(args);
    const std::string imageName = ReadNameWord(args);
    const std::string imageType = ReadNameWord(args);
    CheckInput(args, kOperation);
    std::unique_ptr<Image> image;
    {
        const TimerBracket timed(*ws);
        // The class must be fixed before the conversion, because the dispatch picks the
        // PyNpToImage instance from the object made here. Its size of 0 by 0 is only a starting
        // point.
        image.reset(CreateNewImage(imageType, 0, 0));
        const bool converted = DispatchImageOr(
            AllImages{}, *image,
            [&](auto& img) {
                PyNpToImage(npName, img);
                return true;
            },
            [&](const Image&) {
                reply << "[PyNpToImage] does not support image type ";
                QZ_Util::WriteQuoted(reply, imageType);
                return false;
            });
        // Only a filled image reaches the table: an existing one of the name stays otherwise.
        if (!converted) return;
    }
    // Ownership moves to the workspace here, so the local pointer is empty afterwards and the
    // history line has to go by the name.
    ws->InsertImage(imageName, std::move(image), DisplayLUT::Default, "", true);
    ws->AddToHistory(imageName);
}

}  // namespace

CmdIntRows PythonArrayCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"pyimagetonp", PyImageToNpCmd, "<imageName><npName>"},
        {"pynptoimage", PyNpToImageCmd, "<npName><imageName>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
