/*
 * Holds the attributes of one image window for viewing and editing. ShowFor fills the fields from
 * the window, the options and the server and remembers the window for the handlers. The channel
 * count and the print scale are applied by their own handlers, while connectivity, LUT, reduce
 * factor and name wait for Ok, which compares the fields with the current state and applies only
 * differences.
 */
#include "frontend/core/image/image_attributes.h"

#include <algorithm>

#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

bool OneOf(const std::string& word, std::initializer_list<const char*> words) {
    return std::any_of(words.begin(), words.end(), [&](const char* w) { return word == w; });
}

bool IsIntegerType(const std::string& type) {
    return OneOf(type, {"ByteImage", "Int8Image", "Int16Image", "Int32Image"});
}

}  // namespace

// An empty key tells Fill to leave the LUT items as they are.
std::string LutListKey(const std::string& imageType) {
    if (IsIntegerType(imageType)) return "int16lut";
    if (OneOf(imageType, {"FloatImage", "DoubleImage", "ComplexFloatImage", "ComplexDoubleImage"})) return "floatlut";
    if (OneOf(imageType, {"RGB888Image", "HSV888Image", "YUV888Image", "RGB161616Image", "HSV161616Image",
                          "YUV161616Image"})) {
        return "rgb888lut";
    }
    return "";
}

// The colour types have a LUT list but are not included here, so for them Ok does not count a
// different LUT alone as a change.
bool IsLutImageType(const std::string& imageType) {
    return IsIntegerType(imageType) ||
           OneOf(imageType, {"FloatImage", "DoubleImage", "ComplexFloatImage", "ComplexDoubleImage"});
}

ImageAttributesModel::ImageAttributesModel(const TInitFile& ini, const OptionsModel& options)
    : ini_(ini), options_(options) {
    connected.items = {"EightConnected", "FourConnected", "NotConnected"};
}

// An error part way is shown, and the fields filled before it keep their new values.
void ImageAttributesModel::ShowFor(ImageWindowModel& window) {
    Shell& shell = window.Link().GetShell();
    BusyBracket busy(shell, true);
    try {
        Fill(window);
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
}

void ImageAttributesModel::Fill(ImageWindowModel& window) {
    // Only a pointer is kept, so the window must outlive its use by the handlers.
    window_ = &window;
    // Must come before the value is set below, so that the window's own factor is what remains.
    ini_.ReadSpinEdit(reduce, "options", "reducefactor");  // the ini gives the limits
    TServerInterface& link = window.Link();
    const std::string& image = window.GetImageName();
    name.text = image;
    sizeText = "(" + std::to_string(window.GetImageHeight()) + "x" + std::to_string(window.GetImageWidth()) + ")";
    type = window.GetImageType();
    reduce.value = window.GetReduceFactor();
    connectedEnabled = false;
    connected.text.clear();
    connected.itemIndex = -1;
    // For types without connectivity this and the text stay empty and equal, so Ok sends nothing.
    shownConnectivity_.clear();
    const std::string listKey = LutListKey(type);
    if (!listKey.empty()) lut.items = options_.Control(listKey).combo.items;
    if (IsIntegerType(type)) {
        connectedEnabled = true;
        connected.text = link.GetConnected(image);
        const auto at = std::find(connected.items.begin(), connected.items.end(), connected.text);
        // An answer outside the three items keeps its text but selects none.
        connected.itemIndex = at == connected.items.end() ? -1 : static_cast<int>(at - connected.items.begin());
        shownConnectivity_ = connected.text;
    }
    // The matching item wins, the first item when none matches.
    lut.text = window.GetLUTName();
    // With an empty list the text stays the window's own LUT name, which Ok sees as unchanged.
    if (!lut.items.empty()) {
        const auto at = std::find(lut.items.begin(), lut.items.end(), window.GetLUTName());
        lut.itemIndex = at == lut.items.end() ? 0 : static_cast<int>(at - lut.items.begin());
        lut.text = lut.items[static_cast<std::size_t>(lut.itemIndex)];
    }
    std::string answer;
    link.ExecCmd("mcgetnrchans " + image, true, answer);
    channels = answer;
    lutEnabled = true;
    link.ExecCmd("gethistory " + image, true, answer);
    link.GetShell().ShowStatus("");
    history.clear();
    while (!answer.empty()) history.push_back(RemoveFirstLine(answer));
    scale.value = window.GetPrintScale();
}

void ImageAttributesModel::NameChanged() {
    if (window_ != nullptr && name.text.find(' ') != std::string::npos) {
        window_->Link().GetShell().ShowError("no spaces allowed in image name");
    }
}

// Sends the count without comparing it with the former one. If the command throws, the window is
// not redisplayed.
void ImageAttributesModel::ChannelsExit() {
    if (window_ == nullptr) return;
    try {
        std::string answer;
        window_->Link().ExecCmd("mcsetnrchans " + window_->GetImageName() + " " + channels, true, answer);
        window_->Redisplay();
    } catch (const EServerInterface& e) {
        window_->Link().GetShell().ShowError(e.what());
    }
}

// Takes effect at once, without Ok; before a window is shown only the field changes.
void ImageAttributesModel::ScaleChanged(int value) {
    scale.value = std::clamp(value, scale.minValue, scale.maxValue);
    if (window_ != nullptr) window_->SetPrintScale(scale.value);
}

// The rename comes last because the steps before it address the image by its current name. Errors
// thrown by the link or the window pass to the caller, unlike in ChannelsExit.
void ImageAttributesModel::Ok() {
    if (window_ == nullptr) return;
    ImageWindowModel& window = *window_;
    TServerInterface& link = window.Link();
    if (connected.text != shownConnectivity_) link.SetConnected(window.GetImageName(), connected.text);
    const bool factorChanged = reduce.value != window.GetReduceFactor();
    if (factorChanged || (IsLutImageType(window.GetImageType()) && lut.text != window.GetLUTName())) {
        // A lock stops only the LUT and the factor; connectivity has already been sent, and the
        // rename still follows.
        if (window.IsLocked()) {
            link.GetShell().ShowError("pic is locked, operation aborted");
        } else {
            window.SetLUT(lut.text);
            // A factor below 1 has no picture; the server's rule needs at least 1.
            window.SetReduceFactor(std::max(reduce.value, 1));
            window.Redisplay();
        }
    }
    if (name.text != window.GetImageName()) window.RenameUnique(name.text);
    history.clear();
}

}  // namespace Korvane
