/*
 * Makes the image windows and stands between them and the main window in both directions. Create
 * reads the window options, opens the window with the factory as its host and returns a handle for
 * the main window's commands. What happens in the window comes back through the host methods,
 * which pass it to the event callbacks. The windows are given pointers to the factory and its
 * image numbers, so the factory must outlive them.
 */
#include "frontend/qt/shell/image_window_adapter.h"

#include "frontend/qt/overlay/window_tools.h"

#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"
#include "frontend/qt/image/image_window.h"

namespace KorvaneQt {

namespace {

// The handle refers to its window but does not own it: deleting the handle leaves the window open.
// The pointer turns null once the window is deleted, and from then on the calls do nothing or give
// an empty value.
class ImageWindowAdapter : public ImageWindowHandle {
public:
    ImageWindowAdapter(ImageWindow* window, std::string name, QPrinter& printer)
        : window_(window), name_(std::move(name)), printer_(printer) {}
    // The window's name once it is filled (it may be renamed), the name it was made for before.
    const std::string& ImageName() const override {
        // `name_` also answers after the window is gone, so callers can still ask which image the
        // handle stood for.
        return window_ && !window_->Model().GetImageName().empty() ? window_->Model().GetImageName() : name_;
    }
    void MarkSecond(bool on) override { Mark(Korvane::ImageMark::Second, on); }
    void MarkThird(bool on) override { Mark(Korvane::ImageMark::Third, on); }
    void MarkScriptImage(bool on) override { Mark(Korvane::ImageMark::Script, on); }
    QWidget* Widget() override { return window_; }
    Korvane::ImageWindowModel* Model() override { return window_ ? &window_->Model() : nullptr; }
    QImage Picture() const override { return window_ ? window_->Canvas() : QImage(); }
    std::string ImageType() const override { return window_ ? window_->Model().GetImageType() : std::string(); }
    bool Locked() const override { return window_ && window_->Model().IsLocked(); }
    void Refresh() override {
        if (window_) window_->Refresh();
    }
    void Detach() override {
        if (window_) window_->Model().Detach();
    }
    void HideTools() override {
        if (!window_) return;
        // The window may have no tools yet, in which case there is nothing to hide.
        if (Korvane::TAvailableTools* tools = WidgetToolsOf(*window_).Tools()) tools->HideAll();
    }
    void ZoomIn() override {
        if (window_) window_->Model().ZoomIn();
    }
    void ZoomOut() override {
        if (window_) window_->Model().ZoomOut();
    }
    void SaveAs(const std::string& fileName) override {
        if (window_) window_->SaveImageAs(fileName);
    }
    void Print() override {
        if (!window_) return;
        // The dialog works on the printer shared by all image windows, so accepted settings also
        // hold for the next print. Nothing is printed if it is cancelled.
        QPrintDialog dialog(&printer_, window_);
        if (dialog.exec() == QDialog::Accepted) window_->PrintImage(printer_);
    }
    void OpenAttributes() override {
        if (window_) window_->OpenAttributes();
    }
    void RenameUnique(const std::string& base) override {
        if (window_) window_->Model().RenameUnique(base);
    }

private:
    void Mark(Korvane::ImageMark mark, bool on) {
        // A mark already in the wanted state is left alone, so a repeated call does not reach the
        // model's Mark or Unmark.
        if (!window_ || window_->Model().Marked(mark) == on) return;
        on ? window_->Model().Mark(mark) : window_->Model().Unmark(mark);
    }
    QPointer<ImageWindow> window_;
    std::string name_;
    QPrinter& printer_;
};

}  // namespace

std::unique_ptr<ImageWindowHandle> ImageWindowAdapterFactory::Create(const std::string& imageName) {
    ImageWindowOptions options;
    // Only the first word of the entry counts, so "4 fast" gives 4. An entry that is missing or
    // not a number gives 1.
    const std::int64_t factor = Korvane::StrToIntDef(Korvane::GetFirstWord(ini_.ReadString("options", "reducefactor")), 1);
    // A factor outside 1 to 64 falls back to 1 and is not moved to the nearest limit: 64 stays, 65
    // becomes 1. The test runs on the 64-bit value, so the cast to int can't cut off a large
    // number.
    options.reduceFactor = factor < 1 || factor > 64 ? 1 : static_cast<int>(factor);
    // All windows share this one counter object, which NewImageName uses too.
    options.numbers = &numbers_;
    options.host = this;
    options.ini = &ini_;
    options.printScale = Korvane::IniPrintScale(ini_);
    auto* window = new ImageWindow(link_, imageName, options);
    WidgetToolsOf(*window);
    return std::make_unique<ImageWindowAdapter>(window, imageName, printer_);
}

void ImageWindowAdapterFactory::ImageWindowActivated(Korvane::ImageWindowModel&) {
    // Any callback may be left unset. Calling an empty std::function would throw, hence the test
    // here and in the methods below.
    if (events_.activated) events_.activated();
}

void ImageWindowAdapterFactory::ForgetMark(Korvane::ImageMark mark) {
    if (events_.forgetMark) events_.forgetMark(mark);
}

void ImageWindowAdapterFactory::SelectMark(Korvane::ImageMark mark, Korvane::ImageWindowModel& window) {
    // Hands on the image name, not the model, so the receiver has to find its own handle by that
    // name.
    if (events_.selectMark) events_.selectMark(mark, window.GetImageName());
}

void ImageWindowAdapterFactory::ImageWindowClosed(Korvane::ImageWindowModel& window) {
    // The name is read from the model during the call, while the closing window's model can still
    // be used.
    if (events_.closed) events_.closed(window.GetImageName());
}

}  // namespace KorvaneQt
