#pragma once
// The ROI dialog for scripts without widgets: source, destination, origin and size of a region,
// and the line "<command> <source> <dest> <x> <y> <height> <width>" that Ok always hands back
// (GetNewCmdLine, which empties it); the callers record it or put it in place of the edited
// script line. The [roi] keys x, y, height and width hold a line whose first word the dialog
// shows and replaces.

#include <string>

#include "frontend/core/config/init_file.h"

namespace Korvane {

class RoiScriptDialog {
public:
    static constexpr const char* kSection = "roi";

    explicit RoiScriptDialog(TInitFile& ini) : ini_(ini) {}

    void SetCmdLine(const std::string& line) { cmdLine_ = line; }
    // The line built by Ok (or the one set and not replaced); the dialog forgets it.
    std::string GetNewCmdLine();
    void Show();

    void SetSource(const std::string& text) { source_ = text; }
    void SetDest(const std::string& text) { dest_ = text; }
    void SetX(const std::string& text) { x_ = text; }
    void SetY(const std::string& text) { y_ = text; }
    void SetHeight(const std::string& text) { height_ = text; }
    void SetWidth(const std::string& text) { width_ = text; }
    void OkClicked();

    int HelpContext() const { return helpContext_; }
    const std::string& Source() const { return source_; }
    const std::string& Dest() const { return dest_; }
    const std::string& X() const { return x_; }
    const std::string& Y() const { return y_; }
    const std::string& Height() const { return height_; }
    const std::string& Width() const { return width_; }

private:
    void WriteFirstWord(const char* key, const std::string& value);

    TInitFile& ini_;
    std::string cmdLine_;
    int helpContext_ = 0;
    std::string source_ = "<imageName>", dest_ = "<imageName>";
    std::string x_, y_, height_, width_;
};

}  // namespace Korvane
