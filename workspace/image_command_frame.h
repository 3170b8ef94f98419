#pragma once
// The steps every image command shares, whatever its command table: the named first image found
// and dispatched on its class in the table's order, and the three kinds of result
//   producing   - the result is built apart and stored under its name only after success;
//   in place    - the named image itself changes, then the request joins its history;
//   answer      - a value is measured, the request joins the image's history, the value is written.

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

#include "base/error.h"
#include "core/image_dispatch.h"
#include "interpreter/command_args.h"
#include "workspace/korvsys_cmd_int.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3 {

// How a handler answers an image of a class it does not support: in its reply (the request
// still succeeds) or as an error.
enum class UnsupportedAnswer { Reply, Raise };

// "[<operation>] does not support image type <type name>"; the type-name lookup itself fails for
// an image without pixels.
inline std::string UnsupportedTypeText(KorvsysCmdInt& ws, const std::string& operation, const std::string& name) {
    return Error(operation, "does not support image type " + GetImageTypeByName(ws, name)).what();
}

// Reads the first image name, checks it, and calls body(image as its class, name) for the first
// class of List the image belongs to; any other image goes to unsupported(name).
template <class List, class Body, class Unsupported>
void ForNamedImageIn(List list, std::istream& args, KorvsysCmdInt& ws, Body&& body, Unsupported&& unsupported) {
    std::string name;
    ReadNameWord(args, name);
    ws.CheckIsImage(name);
    DispatchImageOr(
        list, *ws.GetImage(name), [&](auto& image) { body(image, name); },
        [&](const Image&) { unsupported(name); });
}

// Producing body, after its arguments were read and checked: op(result) fills a new, empty image
// of class Img inside the timer bracket. Only when it succeeds is the result stored under
// destName (replacing what was there) with the source's display table and history, and the
// request added to that history. A failing operation leaves the workspace as it was.
template <class Img, class Op>
void StoreProduced(KorvsysCmdInt& ws, const std::string& sourceName, const std::string& destName, Op&& op) {
    auto result = std::make_unique<Img>();
    {
        const TimerBracket timed(ws);
        std::forward<Op>(op)(*result);
    }
    // Taken after the operation, so the destination may be the source itself.
    const DisplayLUT lut = ws.GetLUT(sourceName);
    const std::string history = ws.GetHistory(sourceName);
    ws.InsertImage(destName, std::move(result), lut, history, true);
    ws.AddToHistory(destName);
}

// In-place body, after its arguments were read and checked.
template <class Op>
void ChangeInPlace(KorvsysCmdInt& ws, const std::string& name, Op&& op) {
    {
        const TimerBracket timed(ws);
        std::forward<Op>(op)();
    }
    ws.AddToHistory(name);
}

// Answer body: op() measures inside the timer bracket, the request joins the measured image's
// history, and the measured value is handed back for the caller to write.
template <class Op>
auto Measure(KorvsysCmdInt& ws, const std::string& name, Op&& op) {
    auto value = [&] {
        const TimerBracket timed(ws);
        return std::forward<Op>(op)();
    }();
    ws.AddToHistory(name);
    return value;
}

// The second image of a two-image command: it must exist and be of the first image's class;
// `mismatch` is the refusal's text.
template <class Img>
Img& SecondImageOfClass(KorvsysCmdInt& ws, const std::string& name, const std::string& operation,
                        const char* mismatch = "imageType of src incompatible with dest") {
    ws.CheckIsImage(name);
    Image* other = ws.GetImage(name);
    if (other->GetType() != kImageTypeOfClass<Img>) throw Error(operation, mismatch);
    return static_cast<Img&>(*other);
}

// The mask of a masked command, under the same rule.
template <class Img>
const Img& MaskOfClass(KorvsysCmdInt& ws, const std::string& name, const std::string& operation) {
    return SecondImageOfClass<Img>(ws, name, operation, "imageType of mask incompatible with image");
}

}  // namespace QZ_Korvcore_V3
