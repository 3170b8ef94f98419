// False colour through a look-up table held in a colour image, and the fast HSV conversions of
// 8-bit RGB and YUV images through their process-wide tables.

#include <istream>
#include <memory>
#include <ostream>
#include <string>

#include "commands/colour/colour_command_frame.h"
#include "commands/colour/colour_rows.h"
#include "ops/colour/false_color.h"
#include "ops/colour/fast_hsv.h"

namespace QZ_Korvcore_V3 {

namespace {

// After the handler has read its words: checks the table image, makes a result of the table's
// type, colours it with colour(result, table as the result's class) and stores it with the
// source's history, then the table's, then the request.
template <class Colour>
void ColourThroughTable(KorvsysCmdInt& ws, const char* operation, const std::string& srcName,
                        const std::string& lutName, const std::string& dest, Colour&& colour) {
    // The table is itself a workspace image, given by name, so it is checked before the pointer is
    // dereferenced.
    ws.CheckIsImage(lutName);
    Image& lut = *ws.GetImage(lutName);
    // The result gets the table's own type, which is why these commands take no type word. Both
    // images therefore have the same class, and the cast of lut to the result's class below is
    // valid.
    std::unique_ptr<Image> result = NewResultImage(GetImageType(lut));
    // This also serves as the test of the table's type. If lutName names a ByteImage, a ByteImage
    // result is made, is not found among the colour classes, and the command fails with "invalid
    // new type".
    ForResultOf(ColourResultImages{}, *result, operation, [&]<class Img>(Img& coloured) {
        const TimerBracket timed(ws);
        colour(coloured, static_cast<const Img&>(lut));
    });
    // displayLut says how the result is shown and is unrelated to the table image lut. It is taken
    // while result still owns the image, before the move in the next call.
    const DisplayLUT displayLut = DefaultLUTForImage(*result);
    ws.InsertImage(dest, std::move(result), displayLut, ws.GetHistory(srcName), true);
    ws.AddToHistory(dest, lutName);
    ws.AddToHistory(dest);
}

// A fast conversion: the source must be of the one class the table reads.
template <class Src, class Convert>
void FastToHSV(std::istream& args, KorvsysCmdInt& ws, const char* operation, const char* wrongType, Convert convert) {
    std::string srcName, dest;
    QZ_Util::ReadWord(args, srcName);
    QZ_Util::ReadWord(args, dest);
    Image* src = ws.GetImage(srcName);
    // Just the exact class Src passes, so a 16-bit image of the same model is refused. The
    // static_cast in the conversion below depends on this test.
    if (src->GetType() != kImageTypeOfClass<Src>) throw Error(operation, wrongType);
    auto result = std::make_unique<HSV888Image>();
    {
        // The inner block ends the timer's life before the result is stored, so the bracket covers
        // the conversion alone.
        const TimerBracket timed(ws);
        convert(static_cast<const Src&>(*src), *result);
    }
    // The history is copied before storing, because dest may be the source's own name and the
    // insertion would then replace that entry.
    const std::string history = ws.GetHistory(srcName);
    StoreResult(ws, dest, std::move(result), DisplayLUT::Default, history);
}

// Colours an ordinal image through the table with a chosen stretch. The source's class is fixed by
// the outer lambda and the table's by ColourThroughTable, so the inner lambda is compiled for each
// pairing of the two.
void ConvertToFalseColorCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "ConvertToFalseColor";
    ForNamedImageOf(OrdinalSourceImages{}, args, reply, *ws, ImageCmd{kName, UnsupportedAnswer::Reply},
                    [&](const auto& src, const std::string& srcName) {
                        const std::string lutName = ReadNameWord(args);
                        const std::string dest = ReadNameWord(args);
                        // Value initialisation gives stretch a defined value even if the word is
                        // missing or cannot be read. CheckInput then looks at the stream before
                        // the value is used.
                        FalseColorStretch stretch{};
                        args >> stretch;
                        CheckInput(args, kName);
                        ColourThroughTable(*ws, kName, srcName, lutName, dest, [&](auto& result, const auto& lut) {
                            ConvertToFalseColorImage(src, lut, result, stretch);
                        });
                    });
}

// Works like ConvertToFalseColorCmd, but takes an explicit low and high limit in place of a
// stretch word.
void RangeToFalseColorCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "RangeToFalseColor";
    ForNamedImageOf(OrdinalSourceImages{}, args, reply, *ws, ImageCmd{kName, UnsupportedAnswer::Reply},
                    [&]<class Img>(const Img& src, const std::string& srcName) {
                        const std::string lutName = ReadNameWord(args);
                        const std::string dest = ReadNameWord(args);
                        // The limits are read as pixels of the source's class, so they can be read
                        // no earlier than here, where Img is known. Low comes before high, and the
                        // two are not compared in this handler.
                        const auto low = ReadPixelOf<Img>(args);
                        const auto high = ReadPixelOf<Img>(args);
                        CheckInput(args, kName);
                        ColourThroughTable(*ws, kName, srcName, lutName, dest, [&](auto& result, const auto& lut) {
                            RangeToFalseColor(src, lut, result, low, high);
                        });
                    });
}

// Takes no words and touches no image: it just runs the table set-up inside a timer. The
// conversion command does not call this set-up itself.
void InitFastRGBToHSVCmd(std::istream&, std::ostream&, KorvsysCmdInt* ws) {
    const TimerBracket timed(*ws);
    InitFastRGBToHSV();
}

void InitFastYUVToHSVCmd(std::istream&, std::ostream&, KorvsysCmdInt* ws) {
    const TimerBracket timed(*ws);
    InitFastYUVToHSV();
}

// Fixes the source class to RGB888Image. The lambda hands the call on with exact image types,
// which FastToHSV needs because its result is an HSV888Image whatever the source.
void FastRGBToHSVCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    FastToHSV<RGB888Image>(args, *ws, "FastRGBToHSV", "src image must be of type RGB888Image",
                           [](const RGB888Image& src, HSV888Image& dest) { FastRGBToHSV(src, dest); });
}

void FastYUVToHSVCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    FastToHSV<YUV888Image>(args, *ws, "FastYUVToHSV", "src image must be of type YUV888Image",
                           [](const YUV888Image& src, HSV888Image& dest) { FastYUVToHSV(src, dest); });
}

}  // namespace

// The two init rows have an empty usage text because their handlers read no words.
CmdIntRows FalseColourFastHsvCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"converttofalsecolor", ConvertToFalseColorCmd, "<src> <lut> <dest> <stretch>"},
        {"initfastrgbtohsv", InitFastRGBToHSVCmd, ""},
        {"fastrgbtohsv", FastRGBToHSVCmd, "<RGB888ImageName> <HSV888ImageName>"},
        {"initfastyuvtohsv", InitFastYUVToHSVCmd, ""},
        {"fastyuvtohsv", FastYUVToHSVCmd, "<YUV888ImageName> <HSV888ImageName>"},
        {"rangetofalsecolor", RangeToFalseColorCmd, "<src> <lut> <dest> <low> <high>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
