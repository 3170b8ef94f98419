/*
 * Decides whether a menu command may act on the active window, combining what the window says of
 * itself with questions put to the server. The small predicates show their own message when they
 * refuse, and CheckAnalyseItem chains them per item into one answer. Cheap local tests come before
 * server requests in those chains, and the first refusal ends the chain. No state is kept between
 * calls, so an answer holds just for the moment it was given.
 */
#include "frontend/core/app/window_checks.h"

#include <algorithm>
#include <initializer_list>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

// The comparison is exact, including case, so a type word in another spelling belongs to no group.
bool OneOf(const std::string& word, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

bool IsIntType(const std::string& type) { return OneOf(type, {"ByteImage", "Int8Image", "Int16Image", "Int32Image"}); }

bool IsColorType(const std::string& type) {
    return OneOf(type, {"RGB888Image", "RGB161616Image", "HSV888Image", "HSV161616Image", "YUV888Image",
                        "YUV161616Image"});
}

// Returning false lets a test be written as "condition || Refuse(...)": the message appears just
// when the condition fails, and the whole expression is then false.
bool Refuse(Shell& shell, const std::string& message) {
    shell.ShowError(message);
    return false;
}

constexpr const char* kIntImagesOnly = "operation valid only for IntImages";
constexpr const char* kOneChanMessage = "This function does not support MC images in OneChan display mode";

}  // namespace

bool IsImageWindowActive(Shell& shell, const ActiveChild& active) {
    return active.kind == WindowKind::Image || Refuse(shell, "operation valid only for images");
}

bool IsOrdImageActive(Shell& shell, const ActiveChild& active) {
    // Float and double images pass here as well as the integer types, which sets this check apart
    // from IsIntImageActive.
    const bool ord = IsIntType(active.imageType) || OneOf(active.imageType, {"FloatImage", "DoubleImage"});
    return (active.kind == WindowKind::Image && ord) || Refuse(shell, kIntImagesOnly);
}

bool IsIntOrColorImageActive(Shell& shell, const ActiveChild& active) {
    const bool fits = IsIntType(active.imageType) || IsColorType(active.imageType);
    return (active.kind == WindowKind::Image && fits) || Refuse(shell, "operation valid only for int or color images");
}

bool IsIntImageActive(Shell& shell, const ActiveChild& active) {
    return (active.kind == WindowKind::Image && IsIntType(active.imageType)) || Refuse(shell, kIntImagesOnly);
}

bool IsMCOneChanImage(Shell& shell, RequestLink& link, const std::string& imageName) {
    // The sense is the reverse of the other checks: true means the image is blocked, so callers
    // negate it. An answer whose first word is anything but "true" counts as not blocked and shows
    // nothing.
    if (GetFirstWord(link.Ask("testmconechanimage " + imageName)) != "true") return false;
    shell.ShowError(kOneChanMessage);
    return true;
}

bool ImageExists(Shell& shell, RequestLink& link, const std::string& imageName) {
    // Any first word other than "ok" is taken as a missing image.
    if (GetFirstWord(link.Ask("isimage " + imageName)) == "ok") return true;
    shell.ShowError("image " + imageName + " does not exits (anymore ?)");
    return false;
}

std::string GetActiveImageName(Shell& shell, const ActiveChild& active) {
    // On refusal two messages appear, the one from IsImageWindowActive and then the one below. The
    // returned word is not empty, so callers must compare with "no_active_image" to detect the
    // failure.
    if (IsImageWindowActive(shell, active)) return active.imageName;
    shell.ShowError("no image selected");
    return "no_active_image";
}

// Every case relies on && stopping at the first failure: later requests are not sent and later
// messages not shown. The order of the terms is therefore part of the behaviour, and open stays
// false unless a case sets it.
AnalyseCheck CheckAnalyseItem(Shell& shell, RequestLink& link, AnalyseItem item, const ActiveChild& active,
                              const std::string& secondImage, const std::function<void()>& hideTools) {
    using A = AnalyseItem;
    AnalyseCheck check;
    const std::string& name = active.imageName;
    // The callback may be empty, in which case nothing is hidden and the check goes on.
    auto hide = [&] {
        if (hideTools) hideTools();
    };
    // Gives true for an unlocked image without a message; the text is passed in because the items
    // word it differently.
    auto unlocked = [&](const std::string& message) { return !active.locked || Refuse(shell, message); };
    switch (item) {
        case A::Attributes:
        case A::DynamicTool:
            check.open = IsImageWindowActive(shell, active) && ImageExists(shell, link, name);
            break;
        case A::Edit:
            // Asked twice: the second time the request is sent again by the item itself.
            check.open = IsImageWindowActive(shell, active) && !IsMCOneChanImage(shell, link, name) &&
                         !IsMCOneChanImage(shell, link, name) && (hide(), ImageExists(shell, link, name)) &&
                         unlocked("image is locked by an another operation");
            break;
        case A::Histogram:
            check.open = IsIntImageActive(shell, active) && ImageExists(shell, link, name);
            break;
        case A::HistogramRoi:
            // The second name is tested before the size request is built, so that request always
            // carries two names. The existence of the first image is also settled before the sizes
            // are compared.
            check.open = IsIntImageActive(shell, active) &&
                         (!secondImage.empty() || Refuse(shell, "no 2nd selected image for roi mask")) &&
                         ImageExists(shell, link, name) &&
                         (GetFirstWord(link.Ask("issamesizeimage " + name + " " + secondImage)) == "true" ||
                          Refuse(shell, "ROI image must have same size as selected image"));
            break;
        case A::Pixels:
            // The comma expression hides the tools and then yields the result of ImageExists.
            // Hiding thus happens once the type and display mode are accepted, and the tools stay
            // hidden even if the image proves missing or locked.
            check.open = IsOrdImageActive(shell, active) && !IsMCOneChanImage(shell, link, name) &&
                         (hide(), ImageExists(shell, link, name)) && unlocked("image is locked by another operation");
            break;
        case A::ThresholdTool:
            // These three types would pass IsIntOrColorImageActive below, so they must be turned
            // away first; the break leaves open false.
            if (active.kind == WindowKind::Image &&
                OneOf(active.imageType, {"RGB161616Image", "HSV161616Image", "YUV161616Image"})) {
                shell.ShowError(
                    "16 bit channel color images are not yet supported for this tool, convert to 8 bit channels");
                break;
            }
            check.open = IsIntOrColorImageActive(shell, active) && !IsMCOneChanImage(shell, link, name) &&
                         (hide(), ImageExists(shell, link, name)) && unlocked("image is locked by another operation");
            break;
        case A::OpticalCorrectionTool:
        case A::FishEyeTool:
            check.open = IsImageWindowActive(shell, active) && !IsMCOneChanImage(shell, link, name) &&
                         ImageExists(shell, link, name);
            break;
        case A::MCViewer:
            if (!IsOrdImageActive(shell, active) || !ImageExists(shell, link, name)) break;
            // An answer that is no number counts as 0, and the clamp to 0..1048576 keeps the cast
            // to int in range. An answer of "3" opens the viewer with 3 channels; "1" is refused,
            // though channels still holds 1.
            check.channels = static_cast<int>(std::clamp<std::int64_t>(
                StrToIntDef(Trim(link.Ask("mcgetnrchans " + name)), 0), 0, 1 << 20));
            check.open = check.channels >= 2 || Refuse(shell, "image " + name + " is not a Multi-Channel image");
            break;
        case A::MosaicViewer:
        case A::BandViewer:
            // The two viewers need no active image, so neither the window nor the server is
            // consulted.
            check.open = true;
            break;
    }
    return check;
}

}  // namespace Korvane
