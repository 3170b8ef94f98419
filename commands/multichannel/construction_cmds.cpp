// The commands that make multi-channel images out of ordinary ones and read or set band counts.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/multichannel/mc_command_frame.h"
#include "commands/multichannel/mc_rows.h"
#include "core/display_lut.h"
#include "ops/multichannel/band_conversion.h"
#include "workspace/command_rows.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// Copies the source's NrChans to an image of any class and answers it.
void CloneNrChansCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCCloneNrChans", [&]<class Img>(Img& image, const std::string&) {
        const std::string destName = ReadNameWord(args);
        CheckInput(args, "MCCloneNrChans");
        // No class test is needed on the destination: the band count is set through the Image base
        // and no pixel type is involved.
        Image* dest = ws->GetImage(destName);
        dest->SetNrChans(image.GetNrChans());
        // The history entry goes to the destination, since the source is only read.
        ws->AddToHistory(destName);
        reply << image.GetNrChans();
    });
}

// The images of an array variable as bands of one new image, inserted with the default display
// table and no history of its own.
void FromBandsCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    // The first word names the image to be made, not an existing one, so this handler cannot use
    // ForNamedMcImage and does its own dispatch further down.
    const std::string name = ReadNameWord(args);
    std::string reference;
    args >> reference;
    CheckInput(args, "MCFromBand");
    const std::string arrayName =
        ArrayNameOfReference(reference, "MCFromBands", "expected a reference to a imageTab (starts with &$)");
    std::vector<std::string> names;
    ws->GetArray(arrayName, names);
    // The calls to names.front() below need at least one entry.
    if (names.empty()) throw Error("MCSetChans", "imageTab should have at least one image");
    ws->CheckIsImage(names.front());
    GetImageTypeByName(*ws, names.front());  // refuses an image without pixels
    // The first image of the array fixes the class: the other bands must match it and the result
    // is made in it.
    DispatchImageOr(
        McCmdImages{}, *ws->GetImage(names.front()),
        [&]<class Img>(Img&) {
            using T = typename Img::PixelType;
            std::vector<const OrdImage<T>*> bands;
            bands.reserve(names.size());
            for (const std::string& bandName : names) {
                const Image* band = ws->GetImage(bandName);
                // The loop covers the first image again, which passes trivially. For the others
                // this test is what makes the static_cast below valid.
                if (band->GetType() != kImageTypeOfClass<Img>)
                    throw Error("MCFromBands", "all images should be of same type");
                bands.push_back(static_cast<const Img*>(band));
            }
            // The result stays outside the workspace until it is complete, so an error in
            // MCFromBands frees it and inserts nothing.
            auto result = std::make_unique<Img>();
            {
                const TimerBracket timed(*ws);
                MCFromBands(bands, *result);
            }
            // This is a separate statement because the order in which call arguments are evaluated
            // is not fixed: inside the call below, result could already have been moved from.
            const DisplayLUT lut = DefaultLUTForImage(*result);
            // Nothing may read bands after this point, since name can itself be one of the source
            // images.
            ws->InsertImage(name, std::move(result), lut, std::string(), true);
            ws->AddToHistory(name);
        },
        [](const Image&) { throw Error("MCFromBands", "unsupported image type"); });
}

void FromBilCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCFromBIL", [&]<class Img>(Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        std::int32_t nrBands = 0;
        args >> nrBands;
        CheckInput(args, "MCFromBIL");
        // The band count comes from the command line; the NrChans of the source is not consulted
        // here.
        StoreProduced<Img>(*ws, name, destName, [&](Img& result) { MCFromBIL(image, result, nrBands); });
    });
}

void FromDemosaicCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCFromDemosaic", [&]<class Img>(Img& image, const std::string& name) {
        const std::string destName = ReadNameWord(args);
        std::int32_t nrHbands = 0;
        std::int32_t nrVBands = 0;
        args >> nrHbands >> nrVBands;
        // Input errors carry the name of the operation, MCDemosaic, while an unsupported type is
        // reported under MCFromDemosaic.
        CheckInput(args, "MCDemosaic");
        StoreProduced<Img>(*ws, name, destName,
                           [&](Img& result) { MCDemosaic(image, result, nrHbands, nrVBands); });
    });
}

void GetHeightWidthCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCGetHeightWidth", [&]<class Img>(Img& image, const std::string&) {
        std::int32_t height = 0;
        std::int32_t width = 0;
        {
            const TimerBracket timed(*ws);
            height = image.GetHeight();
            // The width answered is in logical pixels: a stored width of 12 with 3 bands gives 4.
            // The division rounds down, so a stored width of 10 with 3 bands gives 3.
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
        // The refusal comes before the image is touched, so a bad count leaves both the old count
        // and the history unchanged.
        if (nrChans < 1) throw Error("MCSetNrChans", "nrChans < 1");
        // The count is not compared with the stored width. A count of 4 on a width of 10 gives a
        // logical width of 2, and the last two stored columns then belong to no logical pixel.
        image.SetNrChans(nrChans);
        ws->AddToHistory(name);
    });
}

}  // namespace

// In the order of the table; the rows whose operations are not built yet are absent.
CmdIntRows ConstructionCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"mcclonenrchans", CloneNrChansCmd, "<srcImage> <destImage>"},
        {"mcfrombands", FromBandsCmd, "<imageName> <imageTab>"},
        {"mcfrombil", FromBilCmd, "<src> <dest> <nrBands>"},
        {"mcfromdemosaic", FromDemosaicCmd, "<srcImage> <destImage> <nrHbands> <nrVBands>"},
        {"mcgetheightwidth", GetHeightWidthCmd, "<image>"},
        {"mcsetnrchans", SetNrChansCmd, "<nrChans>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
