// Image table commands: the system's image files, BMP and PNG.

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "base/error.h"
#include "base/word_reader.h"
#include "commands/general/general_args.h"
#include "commands/general/general_rows.h"
#include "core/display_lut.h"
#include "core/files/bmp_file.h"
#include "core/files/png_file.h"
#include "core/image_classes.h"
#include "ops/convert/convert.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// The two words that the file commands share, in command-line order: the image's name in the
// workspace, then the file's name.
struct NamePair {
    std::string image;
    std::string file;
};

// Image name and file name; the stream is tested only where the command asks for it.
NamePair ReadNames(std::istream& args, const char* inputErrorOperation) {
    NamePair names;
    ReadNameWord(args, names.image);
    ReadNameWord(args, names.file);
    // The null test must stay first: a null operation means the caller wants no stream test, and
    // the same pointer is used as the name in the error.
    if (inputErrorOperation != nullptr && args.fail()) throw Error(inputErrorOperation, "input error");
    return names;
}

// Shared body of the binary and text forms, which differ in ioType and in the name used in errors.
// The history entry is added after the write, so a write that throws doesn't appear in the image's
// history.
void WriteImage(std::istream& args, KorvsysCmdInt* ws, const char* operation, IOType ioType) {
    const NamePair names = ReadNames(args, operation);
    ws->CheckIsImage(names.image);
    ws->GetImage(names.image)->WriteToFile(names.file, ioType);
    ws->AddToHistory(names.image);
}

// The file is read into a local image first, so a read that throws leaves the table unchanged. The
// image then enters with an empty history whose first entry is this command.
void ReadImage(std::istream& args, KorvsysCmdInt* ws, const char* operation, IOType ioType) {
    const NamePair names = ReadNames(args, operation);
    std::unique_ptr<Image> image(Image::ReadFromFile(names.file, ioType));
    ws->InsertImage(names.image, std::move(image), DisplayLUT::Default, "", true);
    ws->AddToHistory(names.image);
}

void WriteCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) { WriteImage(args, ws, "WriteToFile", IOType::BinIO); }

void WriteAsciiCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    WriteImage(args, ws, "WriteAsciiToFile", IOType::AsciiIO);
}

void ReadCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) { ReadImage(args, ws, "ReadFromFile", IOType::BinIO); }

void ReadAsciiCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    ReadImage(args, ws, "ReadAsciiFromFile", IOType::AsciiIO);
}

// Fills a local RGB888Image and inserts it after the reader has reported success; on "Unsupported
// bitmap format" it is freed and the table stays as it was. Bitmaps come in with the Stretch
// display table, while ReadImage uses Default.
void ReadBMPCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const NamePair names = ReadNames(args, nullptr);
    auto image = std::make_unique<RGB888Image>();
    const TimerBracket timed(*ws);
    if (!ReadRGB888FromBitmap(*image, names.file)) throw Error("ReadBMP", "Unsupported bitmap format");
    ws->InsertImage(names.image, std::move(image), DisplayLUT::Stretch, "", true);
}

void WriteBMPCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const NamePair names = ReadNames(args, nullptr);
    ws->CheckIsImage(names.image);
    RGB888Image rgb;
    // The bitmap writer takes an RGB888Image, so the image is converted into a temporary one and
    // the one in the table keeps its type. The conversion comes before the timer starts, so the
    // measured part is the file write.
    Convert(*ws->GetImage(names.image), rgb);
    const TimerBracket timed(*ws);
    if (!WriteRGB888ToBitmap(rgb, names.file)) throw Error("WriteBMP", "write to disk not successfull");
}

void ReadPNGCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const NamePair names = ReadNames(args, nullptr);
    // Held by the base class because ReadPNG decides which image class comes back, unlike the
    // bitmap reader, which fills a fixed one. It is declared outside the block so that the timer
    // ends before the insertion.
    std::unique_ptr<Image> image;
    {
        const TimerBracket timed(*ws);
        image.reset(ReadPNG(names.file));
    }
    ws->InsertImage(names.image, std::move(image), DisplayLUT::Stretch, "", true);
}

void WritePNGCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const NamePair names = ReadNames(args, nullptr);
    ws->CheckIsImage(names.image);
    const TimerBracket timed(*ws);
    // The image is handed over in its own class, without the RGB888 conversion that WriteBMPCmd
    // makes first.
    WritePNG(*ws->GetImage(names.image), names.file);
}

}  // namespace

// "lwrite" and "lread" are second names for the binary write and read and share their handlers, so
// a change to WriteCmd or ReadCmd affects both names.
CmdIntRows ImageFileCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"write", WriteCmd, "<imageName> <fileName>"},
        {"writeascii", WriteAsciiCmd, "<imageName> <fileName>"},
        {"lwrite", WriteCmd, "<imageName> <fileName>"},
        {"read", ReadCmd, "<imageName> <fileName>"},
        {"readascii", ReadAsciiCmd, "<imageName> <fileName>"},
        {"lread", ReadCmd, "<imageName> <fileName>"},
        {"read_bmp", ReadBMPCmd, "<imageName> <fileName>"},
        {"write_bmp", WriteBMPCmd, "<imageName> <fileName>"},
        {"read_png", ReadPNGCmd, "<imageName> <fileName>"},
        {"write_png", WritePNGCmd, "<imageName> <fileName>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
