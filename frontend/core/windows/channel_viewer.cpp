/*
 * Pages through channels by sending text commands over the link and keeping the returned picture
 * and the window's texts as state. A Start method records mode and names, reads the live-update
 * choice and shows channel 0; after that, scroll and edit events change the position or gamma and
 * decide whether to redraw. SourceOfChannel turns the recorded names into requests, which Produce
 * runs before the image is measured, fetched or copied, and Cleanup deletes the temporary images
 * last. With live update on, the change events redraw; with it off, the end of a scroll or leaving
 * an edit does.
 */
#include "frontend/core/windows/channel_viewer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

// An answer that must be an integer; the action ends when it is not.
int AnswerInt(const std::string& answer) { return StrToInt(Trim(answer)); }

}  // namespace

// Each step doubles or halves the gamma: position 5 gives 1/32, 10 gives 1 and 15 gives 32.
double GammaOfPosition(int position) { return std::ldexp(1.0, position - kGammaUnitPosition); }

BoxSize FitChannelBox(int boxWidth, int boxHeight, int width, int height) {
    if (height <= boxHeight && width <= boxWidth) return {width, height};
    // A channel larger than the box has a positive size, so the divisions are safe.
    const auto w = std::int64_t{width};
    const auto h = std::int64_t{height};
    // A side truncated to nothing keeps one pixel: the server zooms to no empty size.
    if (static_cast<double>(boxWidth) / boxHeight > static_cast<double>(width) / height) {
        return {std::max(static_cast<int>(w * boxHeight / h), 1), boxHeight};
    }
    return {boxWidth, std::max(static_cast<int>(h * boxWidth / w), 1)};
}

std::optional<int> ChannelOfText(const std::string& text, int maximum) {
    // The fallback -1 lies outside the valid range, so text that is not a number is refused by the
    // same test as a negative one.
    const std::int64_t value = StrToIntDef(text, -1);
    if (value < 0 || value > maximum) return std::nullopt;
    return static_cast<int>(value);
}

const char* ViewerSection(ViewerMode mode) {
    switch (mode) {
    case ViewerMode::Band: return "bandviewer";
    case ViewerMode::MultiChannel: return "mcviewer";
    case ViewerMode::Mosaic: return "mosaicviewer";
    }
    // Reached only by a value outside the enumeration, which then shares the multi-channel
    // section.
    return "mcviewer";
}

ChannelSource SourceOfChannel(const ViewerNames& names, int channel) {
    const std::string c = std::to_string(channel);
    ChannelSource source;
    switch (names.mode) {
    case ViewerMode::Band:
        // The image name stays empty because the channel already exists under a name that the
        // answer supplies. There is no cleanup either, as nothing temporary is made.
        source.requests = {"GetVar &" + names.imageTabName + "[" + c + "]"};
        break;
    case ViewerMode::MultiChannel:
        source.image = names.mcImageName + "_tmp";
        source.requests = {"MCGetChan " + names.mcImageName + " " + source.image + " " + c};
        source.cleanup = {"Delete " + source.image};
        break;
    case ViewerMode::Mosaic: {
        // Two temporaries are needed: "_tmp" holds the demosaiced channels and "_tmp2" the single
        // one taken from it, so the requests must run in this order.
        const std::string demosaiced = names.mosaicImageName + "_tmp";
        source.image = demosaiced + "2";
        source.requests = {"MCFromDemosaic  " + names.mosaicImageName + " " + demosaiced + " " +
                               std::to_string(names.nrHBands) + " " + std::to_string(names.nrVBands),
                           "MCGetChan " + demosaiced + " " + source.image + " " + c};
        source.cleanup = {"Delete " + demosaiced, "Delete " + source.image};
        break;
    }
    }
    return source;
}

ChannelViewer::ChannelViewer(Shell& shell, TServerInterface& link, TInitFile& ini, WindowOpener& opener)
    : shell_(shell), link_(link), ini_(ini), opener_(opener) {}

std::string ChannelViewer::Exec(const std::string& command) {
    std::string answer;
    link_.ExecCmd(command, true, answer);
    return answer;
}

void ChannelViewer::StartBandViewer(const std::string& arrayName) {
    names_.mode = ViewerMode::Band;
    names_.imageTabName = arrayName;
    caption_ = "Band Viewer " + arrayName;
    // The mode must be set before this, because it selects the section the choice is read from.
    ini_.ReadCheckBox(liveUpdate_, ViewerSection(names_.mode), "liveupdate");
    try {
        // A failed request or an answer that is not an integer skips Start, so the channel count
        // keeps its previous value.
        Start(AnswerInt(Exec("GetSizeArray &" + arrayName)));
    } catch (const EServerInterface& e) {
        shell_.ShowError(e.what());
    } catch (const EConvertError& e) {
        shell_.ShowError(e.what());
    }
}

void ChannelViewer::StartMCViewer(const std::string& imageName, int channelCount) {
    names_.mode = ViewerMode::MultiChannel;
    names_.mcImageName = imageName;
    caption_ = "MC Viewer " + imageName;
    ini_.ReadCheckBox(liveUpdate_, ViewerSection(names_.mode), "liveupdate");
    Start(channelCount);
}

void ChannelViewer::StartMosaicViewer(const std::string& imageName, int nrHBands, int nrVBands) {
    names_.mode = ViewerMode::Mosaic;
    names_.mosaicImageName = imageName;
    names_.nrHBands = nrHBands;
    names_.nrVBands = nrVBands;
    caption_ = "Mosaic Viewer " + imageName;
    ini_.ReadCheckBox(liveUpdate_, ViewerSection(names_.mode), "liveupdate");
    // Two negative counts must not make a positive channel count.
    const std::int64_t count = nrHBands < 1 || nrVBands < 1 ? 0 : std::int64_t{nrHBands} * nrVBands;
    // A product too large for int counts as no channels instead of being cut to a wrong number:
    // 65536 x 65536 gives 0.
    Start(count > std::numeric_limits<int>::max() ? 0 : static_cast<int>(count));
}

void ChannelViewer::Start(int channelCount) {
    nrChannels_ = channelCount;
    // Without a channel the scroll bar keeps 0..0 and nothing is shown.
    channelMaximum_ = channelCount > 0 ? channelCount - 1 : 0;
    channelPosition_ = 0;
    channelText_ = "0";
    if (nrChannels_ > 0) ShowChannel(0);
}

std::string ChannelViewer::Produce(const ChannelSource& source, int& height, int& width) {
    std::string image = source.image;
    for (const std::string& request : source.requests) {
        const std::string answer = Exec(request);
        // Applies to band mode, where the first word of the answer names the image; the other
        // modes bring their own name.
        if (image.empty()) image = GetFirstWord(answer);
    }
    // The texts are stored before conversion, so the edits show what the server answered even if
    // AnswerInt then throws.
    heightText_ = Trim(Exec("getheight " + image));
    widthText_ = Trim(Exec("getwidth " + image));
    height = AnswerInt(heightText_);
    width = AnswerInt(widthText_);
    return image;
}

void ChannelViewer::Cleanup(const ChannelSource& source) {
    for (const std::string& request : source.cleanup) Exec(request);
}

void ChannelViewer::ShowChannel(int channel) {
    // Positions are stored unchecked by the scroll handlers, so the range is enforced here before
    // a channel number goes into a command.
    if (nrChannels_ < 1 || channel < 0 || channel >= nrChannels_) return;
    try {
        const ChannelSource source = SourceOfChannel(names_, channel);
        int height = 0, width = 0;
        const std::string image = Produce(source, height, width);
        box_ = FitChannelBox(kViewerBoxWidth, kViewerBoxHeight, width, height);
        picture_ = PictureFromBlock(link_.GetDisplayImageGamma(image, box_.height, box_.width, displayGamma_));
        // Must follow the fetch, since the image just displayed may be one of those deleted.
        Cleanup(source);
    } catch (const EServerInterface& e) {
        shell_.ShowError(e.what());
    } catch (const EConvertError& e) {
        shell_.ShowError(e.what());
    }
}

void ChannelViewer::ChannelScroll(int position, bool endOfScroll) {
    channelPosition_ = position;
    channelText_ = std::to_string(position);
    // With live update on, nothing is drawn here; ChannelChange does it, which avoids drawing the
    // same channel twice.
    if (!liveUpdate_.checked && endOfScroll) ShowChannel(channelPosition_);
}

void ChannelViewer::ChannelChange() {
    if (liveUpdate_.checked) ShowChannel(channelPosition_);
}

void ChannelViewer::ChannelEditChange(const std::string& text) {
    shell_.ShowError("");
    channelText_ = text;
    // Invalid text stays in the edit but leaves the position alone, so a live redraw below still
    // shows the last valid channel. With 8 channels the maximum is 7, and "8" is refused.
    if (const auto channel = ChannelOfText(text, channelMaximum_)) {
        channelPosition_ = *channel;
    } else {
        shell_.ShowError(kInvalidChannel);
    }
    if (liveUpdate_.checked) ShowChannel(channelPosition_);
}

void ChannelViewer::ChannelEditExit() {
    // With live update off, typing has only moved the position, and leaving the edit is what draws
    // it.
    if (!liveUpdate_.checked) ShowChannel(channelPosition_);
}

void ChannelViewer::GammaScroll(int position, bool endOfScroll) {
    gammaPosition_ = position;
    // Gamma is applied by the server when the block is fetched, so a new value becomes visible
    // only through another ShowChannel. Position 12 gives gamma 4.
    displayGamma_ = GammaOfPosition(position);
    gammaText_ = FloatToStr(displayGamma_);
    if (!liveUpdate_.checked && endOfScroll) ShowChannel(channelPosition_);
}

void ChannelViewer::GammaChange() {
    if (liveUpdate_.checked) ShowChannel(channelPosition_);
}

void ChannelViewer::Extract(const std::string& destination) {
    if (nrChannels_ < 1) return;
    try {
        // The channel is produced afresh from the current position, because the temporaries of the
        // last display were deleted after it.
        const ChannelSource source = SourceOfChannel(names_, channelPosition_);
        int height = 0, width = 0;
        const std::string image = Produce(source, height, width);
        box_ = FitChannelBox(kViewerBoxWidth, kViewerBoxHeight, width, height);
        // The copy has to be made before Cleanup, which may delete the image it is taken from; the
        // destination is not on the cleanup list and remains.
        Exec("Copy " + image + " " + destination);
        opener_.DisplayImage(destination);
        Cleanup(source);
    } catch (const EServerInterface& e) {
        shell_.ShowError(e.what());
    } catch (const EConvertError& e) {
        shell_.ShowError(e.what());
    }
}

// The section follows the mode, so each of the three viewers keeps its own choice.
void ChannelViewer::Close() { ini_.WriteCheckBox(liveUpdate_, ViewerSection(names_.mode), "liveupdate"); }

}  // namespace Korvane
