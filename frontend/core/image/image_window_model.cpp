/*
 * Keeps one window's picture, caption and marks in step with an image held by the server. Every
 * fill goes through SetImage or SetEmptyImage, which store the new state, build the caption, set
 * the canvas and end in FinishFill, where marks are put back and the host is told. Locking hands
 * the window to one holder and saves the picture, and overlay drawing starts again from that copy.
 * Mouse events are scaled up by the reduce factor for the holder, while overlays are scaled down
 * by it. Zooming changes the factor and fetches the image again, which a locked window refuses.
 */
#include "frontend/core/image/image_window_model.h"

#include <algorithm>
#include <limits>

#include "frontend/core/link/local_file_cmds.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

const char* const kImageLockedMessage = "image is locked, operation aborted";

namespace {

// FinishFill puts prefixes back in this order, each in front of the last, so a window with all
// three marks reads "*S 3rd 2nd " before its name.
constexpr ImageMark kMarks[] = {ImageMark::Second, ImageMark::Third, ImageMark::Script};

// Helps only if the caller has already widened to 64 bits before adding or multiplying.
std::int32_t Clamped(std::int64_t v) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

bool PreparesDestinationWindow(const TInitFile& ini, const std::string& section) {
    const std::string source = ini.ReadString(section, "source");
    return source == "copy" || source == "original";
}

std::int32_t IniPrintScale(const TInitFile& ini) {
    const std::int64_t scale = StrToIntDef(GetFirstWord(ini.ReadString("options", "printscale")), 10);
    return Clamped(scale);
}

// The references are kept, so all four objects must outlive the window. The blank 10 by 10 picture
// matches the initial height and width, and detached_ starts true, so closing a window that was
// never filled deletes nothing on the server.
ImageWindowModel::ImageWindowModel(TServerInterface& link, PictureCanvas& canvas, ImageWindowHost& host,
                                   ImageNumbers& numbers, std::int32_t printScale)
    : link_(link), shell_(link.GetShell()), canvas_(canvas), host_(host), numbers_(numbers), printScale_(printScale) {
    canvas_.SetPicture(BlankPicture(10, 10));
}

bool ImageWindowModel::SetImage(const std::string& name, const DisplayBlock& block) {
    const Picture picture = PictureFromBlock(block);  // a faulty block changes nothing
    imageName_ = name;
    imageType_ = block.imageType;
    reduceFactor_ = block.reduceFactor;
    imageHeight_ = block.height;
    imageWidth_ = block.width;
    lutName_ = block.lutName;
    // From here on Close deletes the server image, unless Detach is called again.
    detached_ = false;
    UpdateCaptionMC();
    canvas_.SetPicture(picture);
    if (savedPicture_) savedPicture_ = picture;  // the next restore shows the new image
    return FinishFill();
}

bool ImageWindowModel::SetEmptyImage(const std::string& name, std::int32_t height, std::int32_t width,
                                     std::int32_t factor) {
    const Picture picture = BlankPicture(height, width);
    imageName_ = name;
    imageType_ = "RGB888Image";
    lutName_ = "Default";
    imageHeight_ = height;
    imageWidth_ = width;
    reduceFactor_ = factor;
    detached_ = false;
    // The plain caption is used because UpdateCaptionMC would ask the server for the channels of
    // an image that may not exist yet.
    UpdateCaption();
    canvas_.SetPicture(picture);
    // With no saved picture, Restore and Unlock leave the placeholder alone instead of drawing the
    // former image over it.
    savedPicture_.reset();
    return FinishFill();
}

// Runs after the caption was rebuilt without prefixes. Each set mark is forgotten at the host and
// cleared, then set and selected again, so caption, flag and host agree.
bool ImageWindowModel::FinishFill() {
    for (const ImageMark mark : kMarks) {
        if (!Marked(mark)) continue;
        host_.ForgetMark(mark);
        marks_[static_cast<int>(mark)] = false;
        Mark(mark);
        host_.SelectMark(mark, *this);
    }
    Activate();
    const bool first = !filled_;
    // Set before the host is called, so Filled() is already true there; the first argument carries
    // the old state.
    filled_ = true;
    host_.ImageWindowFilled(*this, first);
    return first;
}

bool ImageWindowModel::Display(const std::string& name, std::int32_t factor) {
    return SetImage(name, link_.FetchDisplayBlock(name, factor));
}

// The lock is checked before any request. The image is fetched only after the server has answered
// "ok" to isimage, and any other answer leaves the window as it was.
bool ImageWindowModel::Redisplay() {
    if (IsLocked()) {
        throw EServerInterface("Can not redisplay/synchronize due to locked image " + imageName_ +
                               ", advice: unlock image and use synchronise in server menu");
    }
    std::string answer;
    link_.Exchange(false, [&] {
        link_.SendRequest("isimage " + imageName_);
        link_.ReceiveAnswer(false, answer);
    });
    if (GetFirstWord(answer) != "ok") return false;
    // SetImage gets a reference to imageName_ itself; its assignment is then a harmless
    // self-assignment.
    SetImage(imageName_, link_.FetchDisplayBlock(imageName_, reduceFactor_));
    return true;
}

void ImageWindowModel::SetCaption(const std::string& caption) {
    caption_ = caption;
    canvas_.SetCaption(caption_);
}

void ImageWindowModel::SetImageName(const std::string& name) {
    imageName_ = name;
    UpdateCaptionMC();
}

// The server renames first. If it refuses with EServerInterface, the error is shown and the local
// name and caption stay, so the window still refers to an existing name.
void ImageWindowModel::ChangeImageName(const std::string& newName) {
    try {
        std::string answer;
        link_.ExecCmd("changeimagename " + imageName_ + " " + newName, true, answer);
    } catch (const EServerInterface& e) {
        shell_.ShowError(e.what());
        return;
    }
    imageName_ = newName;
    UpdateCaptionMC();
}

void ImageWindowModel::RenameUnique(const std::string& base) { ChangeImageName(numbers_.NewImageName(base)); }

// Neither caption nor picture changes here; the new LUT becomes visible with a later redisplay.
void ImageWindowModel::SetLUT(const std::string& lutName) {
    lutName_ = lutName;
    std::string answer;
    link_.ExecCmd("setlut " + imageName_ + " " + lutName, true, answer);
}

void ImageWindowModel::UpdateCaption() {
    SetCaption(ImageCaption(imageName_, imageType_, lutName_, reduceFactor_, false));
}

void ImageWindowModel::UpdateCaptionMC() {
    // The channel query must not replace the status text.
    const std::string kept = shell_.StatusText();
    std::string answer;
    link_.ExecCmd("mcgetnrchans " + imageName_, false, answer);
    // Any first word other than "1", an empty answer included, counts as multi-channel.
    SetCaption(ImageCaption(imageName_, imageType_, lutName_, reduceFactor_, GetFirstWord(answer) != "1"));
    shell_.ShowStatus(kept);
}

// Does not test whether the mark is already set: a second call would stack the prefix, and Unmark
// takes out just one.
void ImageWindowModel::Mark(ImageMark mark) {
    SetCaption(MarkPrefix(mark) + caption_);
    marks_[static_cast<int>(mark)] = true;
}

void ImageWindowModel::Unmark(ImageMark mark) {
    SetCaption(WithoutPrefix(caption_, MarkPrefix(mark)));
    marks_[static_cast<int>(mark)] = false;
}

// One holder at a time; even the current holder is refused a second lock. Only the pointer is
// kept, so the holder must unlock before it goes away.
bool ImageWindowModel::Lock(LockHolder& holder) {
    if (holder_ != nullptr) {
        shell_.ShowError(kImageLockedMessage);
        return false;
    }
    holder_ = &holder;
    savedPicture_ = canvas_.GetPicture();
    return true;
}

void ImageWindowModel::Unlock(LockHolder& holder) {
    // A call from anyone but the current holder is ignored, which lets Close unlock a second time
    // without harm.
    if (&holder != holder_) return;
    if (savedPicture_) canvas_.DrawPicture(*savedPicture_);
    savedPicture_.reset();
    holder_ = nullptr;
}

void ImageWindowModel::Restore() {
    // Without a lock there is usually no saved picture, so overlays drawn on an unlocked window
    // pile up.
    if (savedPicture_) canvas_.DrawPicture(*savedPicture_);
}

void ImageWindowModel::DrawCross(std::int32_t y, std::int32_t x) {
    Restore();
    const Pen invert{true, 1, false};
    const std::int32_t f = reduceFactor_;
    // Both bars span the whole scaled image. At factor 4, x=10 falls on window column 2, as 2.5
    // ties to even.
    canvas_.Polyline({{0, ToWindow(y, f)}, {ToWindow(imageWidth_, f), ToWindow(y, f)}}, invert);
    canvas_.Polyline({{ToWindow(x, f), 0}, {ToWindow(x, f), ToWindow(imageHeight_, f)}}, invert);
}

void ImageWindowModel::DrawRectangle(std::int32_t x, std::int32_t y, std::int32_t height, std::int32_t width) {
    Restore();
    // Summed in 64 bits, so a far corner beyond int32 is clamped instead of overflowing.
    const std::int32_t right = Clamped(std::int64_t{x} + width), bottom = Clamped(std::int64_t{y} + height);
    canvas_.Polyline({At(x, y), At(x, bottom), At(right, bottom), At(right, y), At(x, y)}, Pen{true, 1, false});
}

// Draws without restoring first, so earlier overlays remain; DrawLine is the variant that clears
// them.
void ImageWindowModel::DrawLineXor(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    canvas_.Polyline({At(x1, y1), At(x2, y2)}, Pen{true, 3, false});
}

void ImageWindowModel::DrawLine(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
    Restore();
    DrawLineXor(x1, y1, x2, y2);
}

void ImageWindowModel::DrawPolarLine(bool restore, double r, double phi) {
    ImagePoint from, to;
    // The ends are found in image coordinates, and the line methods scale them afterwards; scaling
    // here as well would shrink them twice.
    PolarLineEnds(r, phi, imageHeight_, imageWidth_, from, to);
    if (restore) {
        DrawLine(from.x, from.y, to.x, to.y);
    } else {
        DrawLineXor(from.x, from.y, to.x, to.y);
    }
}

// Circles add up, since nothing is restored. The bounding box is computed in image coordinates,
// and its corners are then scaled.
void ImageWindowModel::DrawCircle(std::int32_t x, std::int32_t y, std::int32_t radius) {
    canvas_.Ellipse(At(Clamped(std::int64_t{x} - radius), Clamped(std::int64_t{y} - radius)),
                    At(Clamped(std::int64_t{x} + radius), Clamped(std::int64_t{y} + radius)), Pen{false, 1, true});
}

void ImageWindowModel::Zoom(std::int32_t factor) {
    // Must precede Redisplay, which fetches at reduceFactor_. The callers test the lock
    // beforehand, because Redisplay would throw only after the factor had changed.
    reduceFactor_ = factor;
    Redisplay();
}

void ImageWindowModel::ZoomIn() {
    // At full size this returns silently, even when the window is locked.
    if (reduceFactor_ <= 1) return;
    if (IsLocked()) {
        shell_.ShowError(kImageLockedMessage);
        return;
    }
    Zoom(ZoomInFactor(reduceFactor_));
}

void ImageWindowModel::ZoomOut() {
    if (IsLocked()) {
        shell_.ShowError(kImageLockedMessage);
        return;
    }
    Zoom(ZoomOutFactor(reduceFactor_, imageHeight_, imageWidth_));
}

void ImageWindowModel::KeyPressed(char key) {
    if (key == '+') ZoomIn();
    if (key == '-') ZoomOut();
}

void ImageWindowModel::Activate() {
    // A window not yet filled has an empty type, so the host is not told.
    if (IsImageTypeWord(imageType_)) host_.ImageWindowActivated(*this);
}

void ImageWindowModel::Close() {
    // Kept in a local because the holder's close handler may call Unlock, which sets holder_ to
    // null.
    if (LockHolder* holder = holder_) {
        holder->CloseHolder();
        Unlock(*holder);  // in case its close handler did not
    }
    for (const ImageMark mark : kMarks) {
        if (Marked(mark)) host_.ForgetMark(mark);
    }
    if (!detached_) {
        try {
            link_.DeleteImage(imageName_);
        } catch (const ESocketsCom& e) {
            // Showing the communication error here lets ImageWindowClosed still reach the host.
            shell_.ShowError(e.what());
        }
    }
    host_.ImageWindowClosed(*this);
}

void ImageWindowModel::MouseDown(std::int32_t x, std::int32_t y, bool leftButton, bool partOfDoubleClick) {
    // Any button activates the window, but only a single left press starts a drag.
    Activate();
    if (partOfDoubleClick || !leftButton) return;
    mouseDownX_ = x;
    mouseDownY_ = y;
    mouseButtonDown_ = true;
    const std::int64_t f = reduceFactor_;
    // The stored press point stays in window coordinates; only the holder gets image coordinates,
    // so window x 10 at factor 4 arrives as 40.
    if (holder_ != nullptr) holder_->PressAt(Clamped(x * f), Clamped(y * f));
}

void ImageWindowModel::MouseMove(std::int32_t x, std::int32_t y) {
    if (holder_ == nullptr) return;
    const std::int64_t f = reduceFactor_;
    if (!mouseButtonDown_) {
        holder_->HoverAt(Clamped(x * f), Clamped(y * f));
        return;
    }
    // The rectangle takes top before left, while PressAt takes x first. The added 1 includes the
    // pixel under the pointer: pressed at 10 and moved to 12 at factor 2, left is 20 and the width
    // 6. Dragging back to 7 gives -4, so holders must expect zero or negative sizes.
    holder_->DragRectangle(Clamped(mouseDownY_ * f), Clamped(mouseDownX_ * f),
                           Clamped((std::int64_t{y} - mouseDownY_ + 1) * f),
                           Clamped((std::int64_t{x} - mouseDownX_ + 1) * f));
    holder_->PressAt(Clamped(x * f), Clamped(y * f));
}

bool ImageWindowModel::DoubleClick() {
    // Keeps later moves from counting as a drag.
    mouseButtonDown_ = false;
    std::string answer;
    link_.ExecCmd("isimage " + imageName_, true, answer);
    if (GetFirstWord(answer) == "ok") return true;
    shell_.ShowError("image " + imageName_ + " does not exits (anymore ?)");
    return false;
}

void ImageWindowModel::SaveImageAs(const std::string& fileName) {
    switch (SaveKindOf(fileName)) {
        case SaveKind::DisplayBitmap:
            // Fetched again at factor 1, so the file gets the full size whatever the zoom.
            canvas_.WriteBitmapFile(PictureFromBlock(link_.FetchDisplayBlock(imageName_, 1)), fileName);
            break;
        case SaveKind::NumPy: LWriteNumPy(link_, fileName, imageName_); break;
        case SaveKind::Png: LWritePNG(link_, fileName, imageName_); break;
        case SaveKind::TextImage:
            if (link_.GetHostName() == "localhost") {
                link_.WriteAscii(imageName_, fileName);
            } else {
                link_.LWriteAscii(imageName_, fileName);
            }
            break;
        case SaveKind::ImageStream:
            try {
                link_.LWrite(imageName_, fileName);
            } catch (const EServerInterface& e) {
                shell_.ShowError(e.what());
            }
            break;
    }
    // The folder is dropped and a number added: saving to "/tmp/a.png" asks for the name "a.png%1"
    // if the counter is fresh. An exception leaving the switch skips this.
    RenameUnique(FileNameOnly(fileName));
}

// With h=20, print scale 10 and an image 100 high and 50 wide, the picture spans 40 to 1040
// vertically and 0 to 500 horizontally. History starts at 1100 and advances by 20 a line.
PrintLayout ImageWindowModel::PrintLayoutFor(std::int32_t h) {
    PrintLayout layout;
    layout.texts.push_back({0, 0, imageName_ + " " + imageType_ + " (" + std::to_string(imageHeight_) + "x" +
                                      std::to_string(imageWidth_) + ") "});
    layout.left = 0;
    layout.top = Clamped(2 * std::int64_t{h});
    layout.right = Clamped(std::int64_t{printScale_} * imageWidth_);
    layout.bottom = Clamped(2 * std::int64_t{h} + std::int64_t{printScale_} * imageHeight_);
    std::string history;
    link_.ExecCmd("gethistory " + imageName_, true, history);
    std::int64_t y = std::int64_t{layout.bottom} + 3 * std::int64_t{h};
    // RemoveFirstLine takes the line off history, which is what ends the loop. y stays in 64 bits,
    // and positions are clamped only when stored.
    while (!history.empty()) {
        const std::string line = RemoveFirstLine(history);
        layout.texts.push_back({0, Clamped(y), line});
        y += h;
    }
    return layout;
}

}  // namespace Korvane
