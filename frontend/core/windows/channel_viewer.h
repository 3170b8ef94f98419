#pragma once
// The viewer that pages through the channels of a multi-channel image one at a time: band
// images listed in an image tab, channels of a multi-channel image, or channels of an image
// demosaiced from a mosaic sensor. The server produces, zooms and gamma-corrects each channel;
// the viewer only shows the display block it gets back.

#include <optional>
#include <string>

#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/shell/shell.h"
#include "frontend/core/image/display_picture.h"
#include "frontend/core/windows/window_opener.h"

namespace Korvane {

enum class ViewerMode { Band = 0, MultiChannel = 1, Mosaic = 2 };

inline constexpr const char* kInvalidChannel = "Invalid channel";
// The picture box at creation: the largest size a channel is drawn with.
inline constexpr int kViewerBoxWidth = 705;
inline constexpr int kViewerBoxHeight = 473;
// The gamma scroll bar: 2 to the power (position - 10).
inline constexpr int kGammaMinPosition = 5;
inline constexpr int kGammaMaxPosition = 15;
inline constexpr int kGammaUnitPosition = 10;

double GammaOfPosition(int position);

struct BoxSize {
    int width = 0;
    int height = 0;
    bool operator==(const BoxSize&) const = default;
};
// The size a width x height channel is drawn with in a box of at most boxWidth x boxHeight:
// its own size when it fits, else scaled down keeping its aspect (products truncate, but a
// side keeps at least one pixel).
BoxSize FitChannelBox(int boxWidth, int boxHeight, int width, int height);

// The channel a typed text selects: an integer in 0..maximum, else nothing.
std::optional<int> ChannelOfText(const std::string& text, int maximum);

// "[bandviewer]", "[mcviewer]" or "[mosaicviewer]" without the brackets.
const char* ViewerSection(ViewerMode mode);

// Where channel c comes from and what is deleted after it was shown.
struct ChannelSource {
    std::string image;                   // empty in band mode: the answer of the first request
    std::vector<std::string> requests;   // in order
    std::vector<std::string> cleanup;    // "Delete" requests, in order
};
struct ViewerNames {
    ViewerMode mode = ViewerMode::MultiChannel;
    std::string mcImageName;
    std::string mosaicImageName;
    std::string imageTabName;
    int nrHBands = 0;
    int nrVBands = 0;
};
ChannelSource SourceOfChannel(const ViewerNames& names, int channel);

class ChannelViewer {
public:
    ChannelViewer(Shell& shell, TServerInterface& link, TInitFile& ini, WindowOpener& opener);

    // Called once, before the window is shown.
    void StartBandViewer(const std::string& arrayName);
    void StartMCViewer(const std::string& imageName, int channelCount);
    void StartMosaicViewer(const std::string& imageName, int nrHBands, int nrVBands);

    // Produces, measures and shows channel c; a server error is shown and ends the action.
    void ShowChannel(int channel);

    // The channel scroll bar moved to `position`; `endOfScroll` when the user released it.
    void ChannelScroll(int position, bool endOfScroll);
    // The channel scroll bar's position changed.
    void ChannelChange();
    // The user changed the text of the channel edit.
    void ChannelEditChange(const std::string& text);
    // Either edit lost the focus.
    void ChannelEditExit();
    void GammaScroll(int position, bool endOfScroll);
    void GammaChange();
    // Copies the channel on show to an image of its own and shows that in an image window.
    void Extract(const std::string& destination);
    // Remembers the live-update choice of this mode.
    void Close();

    // What the window shows.
    const ViewerNames& Names() const { return names_; }
    const std::string& Caption() const { return caption_; }
    int NrChannels() const { return nrChannels_; }
    int ChannelMaximum() const { return channelMaximum_; }
    int ChannelPosition() const { return channelPosition_; }
    const std::string& ChannelText() const { return channelText_; }
    const std::string& HeightText() const { return heightText_; }
    const std::string& WidthText() const { return widthText_; }
    double DisplayGamma() const { return displayGamma_; }
    int GammaPosition() const { return gammaPosition_; }
    const std::string& GammaText() const { return gammaText_; }
    BoxSize Box() const { return box_; }
    const Korvane::Picture& Picture() const { return picture_; }
    bool LiveUpdate() const { return liveUpdate_.checked; }
    void SetLiveUpdate(bool on) { liveUpdate_.checked = on; }

private:
    void Start(int channelCount);
    // Steps shared by showing and extracting: the channel image, its size into the edits.
    std::string Produce(const ChannelSource& source, int& height, int& width);
    void Cleanup(const ChannelSource& source);
    std::string Exec(const std::string& command);

    Shell& shell_;
    TServerInterface& link_;
    TInitFile& ini_;
    WindowOpener& opener_;
    ViewerNames names_;
    std::string caption_ = "HSI Viewer";
    int nrChannels_ = 0;
    int channelMaximum_ = 0;
    int channelPosition_ = 0;
    std::string channelText_;
    std::string heightText_;
    std::string widthText_;
    double displayGamma_ = 1.0;
    int gammaPosition_ = kGammaUnitPosition;
    std::string gammaText_ = "1";
    BoxSize box_{kViewerBoxWidth, kViewerBoxHeight};
    Korvane::Picture picture_;
    CheckBoxModel liveUpdate_;
};

}  // namespace Korvane
