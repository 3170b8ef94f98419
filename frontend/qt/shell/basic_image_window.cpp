/*
 * Shows a server image in a label and offers it to the shell as a window handle. Refresh fetches
 * the display block, turns it into 32-bit pixels, scales them by the zoom and updates the caption;
 * both zoom commands end in Refresh, so each zoom step asks the server again. The factory creates
 * these handles and numbers new image names.
 */
#include "frontend/qt/shell/basic_image_window.h"

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <climits>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/display_palette.h"

namespace KorvaneQt {

namespace {

class BasicImageWindow : public ImageWindowHandle {
public:
    BasicImageWindow(Korvane::TServerInterface& link, std::string name)
        : link_(link), name_(std::move(name)), label_(new QLabel) {
        label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label_->setWindowTitle(QString::fromStdString(name_));
        label_->setMinimumSize(64, 48);
    }
    // An exception leaving a destructor would end the program, so a link failure is stopped here.
    ~BasicImageWindow() override {
        if (!detached_) {
            try {
                link_.DeleteImage(name_);
            } catch (const Korvane::ESocketsCom&) {
                // The window closes anyway; the link has shown the failure.
            }
        }
    }
    const std::string& ImageName() const override { return name_; }
    void MarkSecond(bool on) override { marks_[0] = on; Caption(); }
    void MarkThird(bool on) override { marks_[1] = on; Caption(); }
    void MarkScriptImage(bool on) override { marks_[2] = on; Caption(); }
    QWidget* Widget() override { return label_; }
    std::string ImageType() const override { return type_; }
    bool Locked() const override { return false; }
    void Refresh() override {
        const auto block = link_.FetchDisplayBlock(name_, 1);
        type_ = block.imageType;
        // The block holds either palette indices in bytes or direct values in colours, and empty
        // bytes select the latter. The row count follows from the data: 250 values at width 100
        // give 2 rows, and the incomplete third is dropped. A width of 0 divides by 1 instead.
        const int rows = static_cast<int>(block.bytes.empty() ? block.colours.size() / std::max(1, block.width)
                                                                : block.bytes.size() / std::max(1, block.width));
        // At least one pixel each way, so an empty block still gives a valid white picture.
        QImage image(std::max(1, block.width), std::max(1, rows), QImage::Format_RGB32);
        image.fill(Qt::white);
        const auto palette = Korvane::MakeLUTPalette(Korvane::LUTIndexOf(block.lutName));
        for (int y = 0; y < rows; ++y) {
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < block.width; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(block.width) + x;
                if (block.bytes.empty()) {
                    // The low 24 bits are kept and alpha is set to opaque: 0x00123456 becomes
                    // 0xFF123456.
                    line[x] = 0xFF000000u | (static_cast<std::uint32_t>(block.colours[at]) & 0xFFFFFFu);
                } else {
                    const auto& entry = palette[block.bytes[at]];
                    line[x] = qRgb(entry.red, entry.green, entry.blue);
                }
            }
        }
        // The default scaling does not smooth, so at zoom 4 each pixel becomes a 4 x 4 square.
        label_->setPixmap(QPixmap::fromImage(image.scaled(image.width() * zoom_, image.height() * zoom_)));
        label_->adjustSize();
        Caption();
    }
    void Detach() override { detached_ = true; }
    void HideTools() override {}
    void ZoomIn() override {
        // The zoom runs through 1, 2, 4, 8 and 16. At either end the factor stays, but the picture
        // is still fetched anew.
        if (zoom_ < 16) zoom_ *= 2;
        Refresh();
    }
    void ZoomOut() override {
        if (zoom_ > 1) zoom_ /= 2;
        Refresh();
    }
    void SaveAs() override {}
    void Print() override {}
    void RenameUnique(const std::string&) override {}

private:
    void Caption() {
        // Type and marks follow the name, as in "a  (grey) [2nd] [script]"; before the first
        // Refresh the type is empty and left out.
        std::string caption = name_ + (type_.empty() ? "" : "  (" + type_ + ")");
        if (marks_[0]) caption += " [2nd]";
        if (marks_[1]) caption += " [3rd]";
        if (marks_[2]) caption += " [script]";
        if (label_) label_->setWindowTitle(QString::fromStdString(caption));
    }

    Korvane::TServerInterface& link_;
    std::string name_;
    std::string type_;
    // Becomes null when the label is destroyed elsewhere, which is why Caption tests it: a mark
    // can still change after that.
    QPointer<QLabel> label_;
    bool marks_[3] = {false, false, false};
    bool detached_ = false;
    int zoom_ = 1;
};

}  // namespace

std::unique_ptr<ImageWindowHandle> BasicImageWindowFactory::Create(const std::string& imageName) {
    return std::make_unique<BasicImageWindow>(link_, imageName);
}

std::string BasicImageWindowFactory::NewImageName(const std::string& base) {
    // Counted up before use, so the first name for base "img" is "img%1". After the largest 32-bit
    // value it restarts at 0 rather than overflowing, and from then on numbers repeat.
    imageNumber_ = imageNumber_ == INT32_MAX ? 0 : imageNumber_ + 1;
    return base + "%" + std::to_string(imageNumber_);
}

}  // namespace KorvaneQt
