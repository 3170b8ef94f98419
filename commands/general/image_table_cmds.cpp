// Image table commands: reporting on images and changing the table.

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "base/enum_registry.h"
#include "base/error.h"
#include "base/word_reader.h"
#include "commands/general/general_args.h"
#include "commands/general/general_rows.h"
#include "core/display_lut.h"
#include "core/image_dispatch.h"
#include "core/image_size.h"
#include "core/image_type_factory.h"
#include "ops/borders_draw/fill_and_count.h"
#include "ops/convert/convert.h"
#include "ops/display/display_image.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// The one image argument of most commands: read, stream tested, existence checked.
std::string ReadImageName(std::istream& args, const char* operation, KorvsysCmdInt* ws) {
    // The stream test comes before the table lookup, so a missing argument is reported as an input
    // error of the operation and not as an unknown image.
    const std::string name = ReadNameWord(args);
    CheckInput(args, operation);
    ws->CheckIsImage(name);
    return name;
}

// Shows the image with the display table stored for it and answers with a summary that puts height
// before width, as in "(480x640)" for 480 rows of 640 pixels. The image is used by reference and
// stays in the workspace's table.
void DisplayCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const std::string name = ReadImageName(args, "ImageToDisplay", ws);
    const Image& image = *ws->GetImage(name);
    const DisplayLUT lut = ws->GetLUT(name);
    DisplayImage(image, lut);
    reply << "(" << image.GetHeight() << "x" << image.GetWidth() << ") " << GetImageType(image) << " "
          << QZ_Util::EnumToStr<DisplayLUT>(lut) << std::endl;
}

void InfoCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const std::string name = ReadImageName(args, "ImageInfo", ws);
    reply << ws->ImageInfo(name) << std::endl;
}

// A fixed listing that reads neither arguments nor workspace. The lines are plain text with no tie
// to the image classes, so a change to the classes has to be repeated here by hand.
void ImageClassInfoCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    static constexpr const char* kLines[] = {
        "ByteImage 8",         "Int8Image 8",         "Int16Image 16",           "Int32Image 32",
        "FloatImage 32",       "DoubleImage 64",      "ComplexImage 32 32",      "ComplexDoubleImage 64 64",
        "RGB888Image 8 8 8 8", "RGB161616Image 16 16 16", "HSV888Image 8 8 8 8", "HSV161616Image 16 16 16",
        "YUV888Image 8 8 8 8", "YUV161616Image 16 16 16",
    };
    for (const char* line : kLines) reply << line << std::endl;
}

// Reads the name itself instead of calling ReadImageName, because there a missing image is an
// error, while here it is one of the two answers.
void IsImageCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const std::string name = ReadNameWord(args);
    CheckInput(args, "IsImage");
    if (ws->IsImage(name)) {
        reply << "ok" << std::endl;
    } else {
        reply << "no image with name " << QZ_Util::Quote(name) << std::endl;
    }
}

void IsSameSizeImageCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const std::string first = ReadNameWord(args);
    const std::string second = ReadNameWord(args);
    CheckInput(args, "IsImage");
    // Both names are checked before GetImage is called, since both results are dereferenced below.
    ws->CheckIsImage(first);
    ws->CheckIsImage(second);
    const bool same = ws->GetImage(first)->SameHeightWidth(*ws->GetImage(second));
    reply << (same ? "true" : "false") << std::endl;
}

void ListCmd(std::istream&, std::ostream& reply, KorvsysCmdInt* ws) { reply << ws->ListImages(); }

// The old name must exist; what happens when the new one is already taken is left to
// ws->ChangeImageName. The history entry goes to the new name because the image is filed under it
// by then.
void ChangeImageNameCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const std::string oldName = ReadNameWord(args);
    const std::string newName = ReadNameWord(args);
    CheckInput(args, "ChangeImageName");
    ws->CheckIsImage(oldName);
    ws->ChangeImageName(oldName, newName);
    ws->AddToHistory(newName);
}

// Builds the image completely before it enters the table. An unknown type, a refused size or a
// failed allocation therefore leaves the workspace's images as they were, and the unique_ptr frees
// whatever was made.
void CreateCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const std::string name = ReadNameWord(args);
    const std::string typeName = ReadNameWord(args);
    std::int32_t height = 0;
    std::int32_t width = 0;
    args >> height >> width;
    static constexpr const char* kOperation = "CreateImage";
    CheckInput(args, kOperation);
    // Declared outside the block so that the image survives the timer's scope: the bracket covers
    // making and filling it, while the insertion below falls outside.
    std::unique_ptr<Image> image;
    {
        const TimerBracket timed(*ws);
        // The empty image names the type (an unknown name fails first); its size is checked
        // before any pixel memory is taken.
        image.reset(CreateNewImage(typeName, 0, 0));
        // PixelSize comes from the empty image, so the limit can depend on the type as well as on
        // height and width.
        if (!ImageSizeAllowed(height, width, image->PixelSize())) {
            // One refusal, two messages: a side below 1 is called invalid, as in "invalid image
            // size 0 x 640", and sizes with both sides positive get the too-large text.
            if (height < 1 || width < 1) {
                throw Error(kOperation,
                            "invalid image size " + std::to_string(height) + " x " + std::to_string(width));
            }
            throw Error(kOperation, ImageTooLargeMessage(height, width));
        }
        image->Resize(HeightWidth(height, width));
        // The image is known here only as the base class. The dispatch finds its concrete class,
        // so that Pixel{} is the zero value of the right pixel type, for colour and complex
        // classes too. The explicit fill means nothing depends on Resize clearing the memory.
        DispatchImage(AllImages{}, *image, kOperation, [](auto& img) {
            using Pixel = typename std::remove_reference_t<decltype(img)>::PixelType;
            SetAllPixels(img, Pixel{});
        });
    }
    // Ownership passes to the workspace here, so image must not be used afterwards. The new entry
    // starts with an empty history, and AddToHistory follows because it looks the image up by
    // name.
    ws->InsertImage(name, std::move(image), DisplayLUT::Default, "", true);
    ws->AddToHistory(name);
}

// ReadImageName runs before EraseImage, so an unknown name ends in its error and nothing is
// erased.
void DeleteCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    ws->EraseImage(ReadImageName(args, "DeleteImage", ws));
}

void DeleteAllCmd(std::istream&, std::ostream&, KorvsysCmdInt* ws) { ws->EraseAllImages(); }

// Copies pixels, history and display table to the destination, then adds this command to the
// copy's history; the source's history gains nothing unless both names are the same.
void CopyCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const std::string source = ReadNameWord(args);
    const std::string destination = ReadNameWord(args);
    CheckInput(args, "Copy");
    ws->CheckIsImage(source);
    {
        const TimerBracket timed(*ws);
        std::unique_ptr<Image> clone(ws->GetImage(source)->Clone(true));
        // History and display table are taken into local copies, and the clone is made, before
        // InsertImage. Copying an image onto its own name thus doesn't read from an entry that is
        // being replaced.
        const std::string history = ws->GetHistory(source);
        const DisplayLUT lut = ws->GetLUT(source);
        ws->InsertImage(destination, std::move(clone), lut, history, true);
    }
    ws->AddToHistory(destination);
}

// Creates an empty image of the wanted type and lets Convert fill it from the source. The result
// is finished before it is inserted, so a failing conversion leaves the table unchanged and the
// destination may carry the source's name.
void ConvertCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const std::string source = ReadNameWord(args);
    const std::string destination = ReadNameWord(args);
    const std::string typeName = ReadNameWord(args);
    CheckInput(args, "ConvertCmd");
    ws->CheckIsImage(source);
    std::unique_ptr<Image> converted;
    {
        const TimerBracket timed(*ws);
        converted.reset(CreateNewImage(typeName, 0, 0));
        Convert(*ws->GetImage(source), *converted);
    }
    // The history continues from the source, but the display table goes back to Default, whereas
    // CopyCmd carries the source's table over.
    ws->InsertImage(destination, std::move(converted), DisplayLUT::Default, ws->GetHistory(source), true);
    ws->AddToHistory(destination);
}

void GetTypeCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << GetImageTypeByName(*ws, ReadImageName(args, "GetType", ws));
}

// The value is written without a line end, as in the other "get" commands here; display, info and
// the two image tests end their answers with one.
void GetHeightCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << ws->GetImage(ReadImageName(args, "GetHeight", ws))->GetHeight();
}

void GetWidthCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << ws->GetImage(ReadImageName(args, "GetWidth", ws))->GetWidth();
}

void GetNrChansCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    const std::string name = ReadNameWord(args);
    CheckInput(args, "GetNrChans");
    reply << ws->GetImage(name)->GetNrChans();
}

void GetHistoryCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << ws->GetHistory(ReadImageName(args, "GetHistory", ws));
}

void GetLUTCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    reply << QZ_Util::EnumToStr<DisplayLUT>(ws->GetLUT(ReadImageName(args, "GetLUT", ws)));
}

void SetLUTCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const std::string name = ReadNameWord(args);
    DisplayLUT lut = DisplayLUT::Default;
    args >> lut;
    ws->CheckIsImage(name);
    ws->SetLUT(name, lut);
}

// Sets the default for an image type given by name, not for an image in the table, so there is no
// image check and the workspace parameter is unused.
void SetDefaultLUTCmd(std::istream& args, std::ostream&, KorvsysCmdInt*) {
    std::string typeName;
    args >> typeName;
    DisplayLUT lut = DisplayLUT::Default;
    args >> lut;
    SetDefaultLUTForImage(typeName, lut);
}

}  // namespace

// The row name is what a command line uses and need not follow the handler's name: GetNrChansCmd
// is reached as "mcgetnrchans". The rows have static storage and so outlive the call.
CmdIntRows ImageTableCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"display", DisplayCmd, "<imageName>"},
        {"info", InfoCmd, "<imageName>"},
        {"imageclassinfo", ImageClassInfoCmd, ""},
        {"isimage", IsImageCmd, "<imageName>"},
        {"issamesizeimage", IsSameSizeImageCmd, "<imageName1><imageName2>"},
        {"list", ListCmd, ""},
        {"changeimagename", ChangeImageNameCmd, "<oldName><newName>"},
        {"create", CreateCmd, "<imageName> <imageType> <height> <width>"},
        {"delete", DeleteCmd, "<imageName>"},
        {"deleteall", DeleteAllCmd, ""},
        {"copy", CopyCmd, "<orgImage> <newImage>"},
        {"convert", ConvertCmd, "<source> <dest> <newtype>"},
        {"gettype", GetTypeCmd, "<imageName>"},
        {"getheight", GetHeightCmd, "<imageName>"},
        {"getwidth", GetWidthCmd, "<imageName>"},
        {"mcgetnrchans", GetNrChansCmd, "<image>"},
        {"gethistory", GetHistoryCmd, "<imageName>"},
        {"getlut", GetLUTCmd, "<imageName>"},
        {"setlut", SetLUTCmd, "<imageName> <lut>"},
        {"setdefaultlut", SetDefaultLUTCmd, "<imageType> <lut>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
