// Reading and writing the bands of multi-channel images: one band, all bands, one pixel's bands.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commands/multichannel/mc_command_frame.h"
#include "commands/multichannel/mc_rows.h"
#include "core/display_lut.h"
#include "ops/multichannel/band_extraction.h"
#include "ops/multichannel/band_writing.h"
#include "ops/multichannel/mc_get_chan.h"
#include "ops/multichannel/mc_set_chan.h"
#include "workspace/command_rows.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

namespace {

// A later image argument: it must exist (the workspace's own error) and be of the first image's
// class.
template <class Img>
const Img& ImageOfClass(KorvsysCmdInt& ws, const std::string& name, const char* operation, const char* mismatch) {
    const Image* other = ws.GetImage(name);
    // The static_cast below checks nothing at run time, so the type test has to come before it.
    if (other->GetType() != kImageTypeOfClass<Img>) throw Error(operation, mismatch);
    return static_cast<const Img&>(*other);
}

void MCGetChanCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCGetChan", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        int chan = 0;
        args >> chan;
        CheckInput(args, "MCGetChan");
        // chan is passed on as read; the band image is handed to the operation as an Img of the
        // source's own class.
        StoreProduced<Img>(*ws, name, dest, [&](Img& band) { MCGetChan(image, band, chan); });
    });
}

void MCGetChansCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "MCGetChans";
    ForNamedMcImage(args, reply, *ws, kName, [&]<class Img>(const Img& image, const std::string& name) {
        // The prefix is stripped here, so "&$bands" gives the array name "bands". This happens
        // before the stream test, so a word of another form is refused with this text.
        const std::string array =
            ArrayNameOfReference(ReadNameWord(args), kName, "expected a reference to a imageTab (starts with &$)");
        CheckInput(args, kName);
        // No band image is made for a count the operation refuses; more bands than stored columns
        // would only make empty images.
        const std::int32_t bands = image.GetNrChans();
        if (image.IsInitialised() && bands > image.GetWidth()) throw Error(kName, "nrBands > width");
        // An uninitialised image or a band count below 1 gives 0 here. MCGetChans is then still
        // called, with an empty table, and no band image is inserted.
        const std::int32_t count = image.IsInitialised() && bands > 0 ? bands : 0;
        std::vector<std::unique_ptr<Img>> owned;
        std::vector<OrdImage<typename Img::PixelType>*> table;
        // owned keeps the images alive while table only borrows them. Growth of owned moves the
        // unique_ptrs but not the images, so the pointers already in table stay valid.
        for (std::int32_t b = 0; b < count; ++b) table.push_back(owned.emplace_back(std::make_unique<Img>()).get());
        {
            // The inner block limits the timer to the operation itself; naming and inserting the
            // bands fall outside it.
            const TimerBracket timed(*ws);
            MCGetChans(image, table);
        }
        std::vector<std::string> names;
        for (std::int32_t b = 0; b < count; ++b) {
            // Bands are named after the source and counted from 0: a source "cube" with 3 bands
            // gives cube_0, cube_1 and cube_2.
            names.push_back(name + "_" + std::to_string(b));
            // The display table must be worked out before the insertion, because the move leaves
            // owned[b] null.
            const DisplayLUT lut = DefaultLUTForImage(*owned[b]);
            ws->InsertImage(names.back(), std::move(owned[b]), lut, "", true);
            ws->AddToHistory(names.back());
        }
        // The array variable is set last, so an error while the bands are made or inserted leaves
        // it as it was.
        ws->SetArray(array, names);
    });
}

void MCGetPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCGetPixel", [&]<class Img>(const Img& image, const std::string& name) {
        const std::string dest = ReadNameWord(args);
        int x = 0, y = 0;
        args >> x >> y;
        CheckInput(args, "MCGetPixel");
        // The result is an image of the source's class as well, so one pixel's bands can be handed
        // back to mcsetpixel as its pixel argument.
        StoreProduced<Img>(*ws, name, dest, [&](Img& pixel) { MCGetPixel(image, pixel, x, y); });
    });
}

void MCSetChanCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCSetChan", [&]<class Img>(Img& image, const std::string& name) {
        const std::string chanName = ReadNameWord(args);
        int chanId = 0;
        args >> chanId;
        CheckInput(args, "MCSetChan");
        // The lookup waits for the stream test, so a bad index is reported as an input error
        // before chan's name or class is looked at.
        const Img& chan = ImageOfClass<Img>(*ws, chanName, "MCSetChan", "imageType of image incompatible with chan");
        // Every value of chan is to land in the band: a longer chan is refused, not cut, after
        // the operation's own tests.
        const bool writable = image.IsInitialised() && chan.GetFirstPixelPtr() != image.GetFirstPixelPtr() &&
                              chanId >= 0 && chanId < image.GetNrChans();
        // With 24 pixels and 3 bands a band holds 24 / 3 = 8, so a chan of 9 pixels is refused and
        // one of 8 or fewer goes on. writable must be tested first: it implies at least one band,
        // which rules out a zero divisor. When it is false, the call below goes ahead and the
        // operation's own tests decide.
        if (writable && chan.NrPixels() > image.NrPixels() / image.GetNrChans())
            throw Error("MCSetChan", "chan has more pixels than a band of image");
        ChangeInPlace(*ws, name, [&] { MCSetChan(image, chan, chanId); });
    });
}

void MCSetChansCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kName = "MCSetChans";
    ForNamedMcImage(args, reply, *ws, kName, [&]<class Img>(Img& image, const std::string& name) {
        std::string reference;
        args >> reference;
        // Here the stream test comes before the reference is parsed, so a missing word is an input
        // error and not a malformed reference.
        CheckInput(args, kName);
        std::vector<std::string> names;
        ws->GetArray(ArrayNameOfReference(reference, kName, "expected a reference to a imageTabName (starts with &$)"),
                     names);
        std::vector<const OrdImage<typename Img::PixelType>*> table;
        // Every entry is looked up and checked before the image is changed, so one unknown name or
        // wrong class leaves the image untouched. The table borrows the workspace's images.
        for (const std::string& entry : names)
            table.push_back(&ImageOfClass<Img>(*ws, entry, kName, "incompatible imageTypes"));
        int count = 0;
        // The lambda carries the operation's return value out through count, which is answered
        // only after the change has succeeded.
        ChangeInPlace(*ws, name, [&] { count = MCSetChans(image, table); });
        reply << count;
    });
}

void MCSetPixelCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    ForNamedMcImage(args, reply, *ws, "MCSetPixel", [&]<class Img>(Img& image, const std::string& name) {
        const std::string pixelName = ReadNameWord(args);
        int x = 0, y = 0;
        args >> x >> y;
        CheckInput(args, "MCSetPixel");
        const Img& pixel =
            ImageOfClass<Img>(*ws, pixelName, "MCSetPixel", "imageType of image incompatible with pixel");
        // pixel is an image of the same class as the target, not a list of numbers; x and y say
        // where its values go.
        ChangeInPlace(*ws, name, [&] { MCSetPixel(image, pixel, x, y); });
    });
}

}  // namespace

CmdIntRows McAccessCmdRows() {
    static constexpr CmdIntRow kRows[] = {
        {"mcgetchan", MCGetChanCmd, "<image> <chan>"},
        {"mcgetchans", MCGetChansCmd, "<image> <imageTab>"},
        {"mcgetpixel", MCGetPixelCmd, "<image> <pixel> <x> <y>"},
        {"mcsetchan", MCSetChanCmd, "<image> <chan> <chanId>"},
        {"mcsetchans", MCSetChansCmd, "<image> <imageTab>"},
        {"mcsetpixel", MCSetPixelCmd, "<image> <pixel> <x> <y>"},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
