#pragma once
// The checks by which menu commands refuse the wrong kind of active window, and the analyse
// items' checks in their order. A refusal has already put its message in the error panel.

#include <functional>
#include <string>

#include "frontend/core/app/request_link.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

enum class WindowKind { None, Image, Script, ServerLog, Variables, Notepad, Other };

// What the checks need to know of the active child window.
struct ActiveChild {
    WindowKind kind = WindowKind::None;
    std::string imageName;  // image windows
    std::string imageType;  // the type word of the image window
    bool locked = false;    // held by a tool window
};

bool IsImageWindowActive(Shell& shell, const ActiveChild& active);
bool IsOrdImageActive(Shell& shell, const ActiveChild& active);
bool IsIntOrColorImageActive(Shell& shell, const ActiveChild& active);
bool IsIntImageActive(Shell& shell, const ActiveChild& active);
// True (and the message shown) for a multi-channel image shown in one-channel mode.
bool IsMCOneChanImage(Shell& shell, RequestLink& link, const std::string& imageName);
// False (and the message shown) when the server no longer holds the image.
bool ImageExists(Shell& shell, RequestLink& link, const std::string& imageName);
// The active image's name, or "no_active_image" after the messages.
std::string GetActiveImageName(Shell& shell, const ActiveChild& active);

enum class AnalyseItem {
    Attributes, Edit, Histogram, HistogramRoi, Pixels, ThresholdTool, OpticalCorrectionTool, FishEyeTool,
    MCViewer, MosaicViewer, BandViewer, DynamicTool
};

struct AnalyseCheck {
    bool open = false;  // every check passed: the item's window opens
    int channels = 0;   // MC Viewer: the image's channel count
};

// Runs an analyse item's checks in order. `secondImage` is the second image's name ("" when
// none is selected); `hideTools` hides the active window's widget tools where the item asks.
AnalyseCheck CheckAnalyseItem(Shell& shell, RequestLink& link, AnalyseItem item, const ActiveChild& active,
                              const std::string& secondImage, const std::function<void()>& hideTools);

}  // namespace Korvane
