#pragma once
// One image window without widgets: which server image it shows and how (name, type, size, LUT,
// reduce factor), its caption and marks, the lock a tool window takes, the overlays drawn in
// image coordinates, zoom, close, save and the print layout. The pixels stay on the server; the
// window holds the display rendering on its canvas.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frontend/core/image/display_picture.h"
#include "frontend/core/image/image_rules.h"
#include "frontend/core/image/picture_canvas.h"
#include "frontend/core/config/init_file.h"
#include "frontend/core/link/server_interface.h"

namespace Korvane {

class ImageWindowModel;

// A tool window working on an image. Points come in image coordinates.
class LockHolder {
public:
    virtual ~LockHolder() = default;
    // Closes the tool window; its close handler unlocks the image window.
    virtual void CloseHolder() = 0;
    // A left press on the picture, and each move while it is held.
    virtual void PressAt(std::int32_t /*x*/, std::int32_t /*y*/) {}
    // A move with no press in progress.
    virtual void HoverAt(std::int32_t /*x*/, std::int32_t /*y*/) {}
    // A move while pressed: the rectangle from the press point to here.
    virtual void DragRectangle(std::int32_t /*top*/, std::int32_t /*left*/, std::int32_t /*height*/,
                               std::int32_t /*width*/) {}
};

// What an image window tells the main window.
class ImageWindowHost {
public:
    virtual ~ImageWindowHost() = default;
    // The window became active and shows one of the fourteen types: the main window sets its
    // menus by the type and makes it the last active child.
    virtual void ImageWindowActivated(ImageWindowModel& /*window*/) {}
    virtual void ForgetMark(ImageMark /*mark*/) {}
    virtual void SelectMark(ImageMark /*mark*/, ImageWindowModel& /*window*/) {}
    // The window closes: the main window turns the operator menus off when it was the last child.
    virtual void ImageWindowClosed(ImageWindowModel& /*window*/) {}
    // A fill ended; `first` at the window's first fill (its overlay tools are made then).
    virtual void ImageWindowFilled(ImageWindowModel& /*window*/, bool /*first*/) {}
};

// The lines of a printed image: texts at printer positions and the picture's rectangle.
struct PrintText {
    std::int32_t x = 0, y = 0;
    std::string text;
    bool operator==(const PrintText&) const = default;
};
struct PrintLayout {
    std::vector<PrintText> texts;
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;  // where the picture is stretched to
};

class ImageWindowModel {
public:
    // `printScale`: printer pixels per image pixel (the ini's "printscale", 10 by default).
    ImageWindowModel(TServerInterface& link, PictureCanvas& canvas, ImageWindowHost& host, ImageNumbers& numbers,
                     std::int32_t printScale = 10);
    ImageWindowModel(const ImageWindowModel&) = delete;
    ImageWindowModel& operator=(const ImageWindowModel&) = delete;

    const std::string& GetImageName() const { return imageName_; }
    const std::string& GetImageType() const { return imageType_; }
    std::int32_t GetImageHeight() const { return imageHeight_; }
    std::int32_t GetImageWidth() const { return imageWidth_; }
    const std::string& GetLUTName() const { return lutName_; }
    std::int32_t GetPrintScale() const { return printScale_; }
    std::int32_t GetReduceFactor() const { return reduceFactor_; }
    const std::string& Caption() const { return caption_; }
    bool Detached() const { return detached_; }
    bool Filled() const { return filled_; }
    void SetReduceFactor(std::int32_t n) { reduceFactor_ = n; }
    void SetImageHeight(std::int32_t n) { imageHeight_ = n; }
    void SetImageWidth(std::int32_t n) { imageWidth_ = n; }
    void SetPrintScale(std::int32_t n) { printScale_ = n; }

    // Fills the window from a display block (checked before anything changes). Returns true
    // at the first fill.
    bool SetImage(const std::string& name, const DisplayBlock& block);
    // A placeholder for an image an operation is about to create.
    bool SetEmptyImage(const std::string& name, std::int32_t height, std::int32_t width, std::int32_t factor);
    // "*displayimage <name> <factor>" and SetImage.
    bool Display(const std::string& name, std::int32_t factor);
    // Redisplays the window's image at its factor; false when the server no longer holds it.
    // A locked window refuses with EServerInterface.
    bool Redisplay();

    void SetImageName(const std::string& name);
    void ChangeImageName(const std::string& newName);
    void RenameUnique(const std::string& base);
    void SetLUT(const std::string& lutName);
    void UpdateCaption();
    void UpdateCaptionMC();
    void Mark(ImageMark mark);
    void Unmark(ImageMark mark);
    bool Marked(ImageMark mark) const { return marks_[static_cast<int>(mark)]; }

    bool Lock(LockHolder& holder);
    void Unlock(LockHolder& holder);
    bool IsLocked() const { return holder_ != nullptr; }
    LockHolder* Holder() const { return holder_; }

    // Overlays in image coordinates.
    void DrawCross(std::int32_t y, std::int32_t x);
    void DrawRectangle(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t width);
    void DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    void DrawLineXor(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    void DrawPolarLine(bool restore, double r, double phi);
    void DrawCircle(std::int32_t x, std::int32_t y, std::int32_t radius);

    void ZoomIn();
    void ZoomOut();
    // "+" zooms in, "-" out; other keys do nothing.
    void KeyPressed(char key);
    // The wheel turned towards the user zooms in, away from the user out.
    void WheelTurned(bool down) { down ? ZoomIn() : ZoomOut(); }
    void Detach() { detached_ = true; }
    // Runs the activation rule (menus by the type word).
    void Activate();
    // Closing: the lock holder closed, marks forgotten, the server image deleted unless detached.
    void Close();

    // Mouse events on the picture, in window coordinates.
    void MouseDown(std::int32_t x, std::int32_t y, bool leftButton, bool partOfDoubleClick);
    void MouseMove(std::int32_t x, std::int32_t y);
    void MouseUp() { mouseButtonDown_ = false; }
    // A double click: true when the attributes dialog may open (the server still holds the image).
    bool DoubleClick();
    std::int32_t MouseDownX() const { return mouseDownX_; }
    std::int32_t MouseDownY() const { return mouseDownY_; }

    // Saves by the file name's kind, then names the image after the file.
    void SaveImageAs(const std::string& fileName);
    // What a print shows, for a text height of `h` printer pixels; asks the server for the history.
    PrintLayout PrintLayoutFor(std::int32_t h);

    TServerInterface& Link() { return link_; }

private:
    void FillPicture(const std::string& name, const Picture& picture, const std::string& type,
                     const std::string& lut, std::int32_t factor, std::int32_t height, std::int32_t width);
    bool FinishFill();
    void Restore();
    void InvertLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2);
    WindowPoint At(std::int32_t x, std::int32_t y) const {
        return {ToWindow(x, reduceFactor_), ToWindow(y, reduceFactor_)};
    }
    void SetCaption(const std::string& caption);
    void Zoom(std::int32_t factor);

    TServerInterface& link_;
    Shell& shell_;
    PictureCanvas& canvas_;
    ImageWindowHost& host_;
    ImageNumbers& numbers_;
    std::string imageName_;
    std::string imageType_;
    std::int32_t reduceFactor_ = 1;
    std::int32_t imageHeight_ = 10;
    std::int32_t imageWidth_ = 10;
    std::string lutName_;
    std::int32_t printScale_;
    std::optional<Picture> savedPicture_;
    bool marks_[3] = {false, false, false};
    bool detached_ = true;
    bool filled_ = false;
    LockHolder* holder_ = nullptr;
    std::int32_t mouseDownX_ = 0, mouseDownY_ = 0;
    bool mouseButtonDown_ = false;
    std::string caption_;
};

// "image is locked, operation aborted"
extern const char* const kImageLockedMessage;

// True when the operation of the ini section works on a copy or the original of its source
// ("source" reads "copy" or "original"): an empty window for its result is made first.
bool PreparesDestinationWindow(const TInitFile& ini, const std::string& section);

// Printer pixels per image pixel: the first word of "printscale" in [options], 10 when it is
// missing or not a number.
std::int32_t IniPrintScale(const TInitFile& ini);

}  // namespace Korvane
