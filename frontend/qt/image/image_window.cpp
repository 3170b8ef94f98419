/*
 * Connects a Korvane::ImageWindowModel to Qt in both directions. Mouse events enter through the
 * inner PictureView, pass the registered listeners and reach the model; wheel, key, focus and
 * close events come from the scroll area itself. The model answers through the PictureCanvas
 * methods, which draw on canvas_ and ask for a repaint, and through the host methods, which go on
 * to the main window's host if there is one. The shared state is canvas_: painting, printing, the
 * clipboard and the size hint all read it.
 */
#include "frontend/qt/image/image_window.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "frontend/core/util/child_placement.h"
#include "frontend/qt/image/image_attributes_dialog.h"
#include "frontend/qt/image/picture_image.h"

namespace KorvaneQt {

// The picture at the top left of the scrolled area, in window pixels.
class ImageWindow::PictureView : public QWidget {
public:
    explicit PictureView(ImageWindow& window) : window_(window) {
        setObjectName("picture");
        // Without tracking, Qt would send moves only while a button is held.
        setMouseTracking(true);
        // Qt does not clear the background first, so the image has to cover the whole widget.
        // FitToPicture() ensures that by giving the widget the canvas's size.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, window_.canvas_);
    }
    void mousePressEvent(QMouseEvent* event) override { window_.PicturePress(event); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { window_.PictureDoubleClick(event); }
    void mouseMoveEvent(QMouseEvent* event) override { window_.PictureMove(event); }
    void mouseReleaseEvent(QMouseEvent* event) override { window_.PictureRelease(event); }

private:
    ImageWindow& window_;
};


ImageWindow* FindImageWindow(const QMdiArea& area, const std::string& imageName) {
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder)) {
        // Frames that hold another kind of widget, or none, give null here and are passed over.
        auto* window = qobject_cast<ImageWindow*>(sub->widget());
        if (window != nullptr && window->Model().GetImageName() == imageName) return window;
    }
    return nullptr;
}

// Members are made in the header's order with model_ last, since it receives this object as canvas
// and host and may use ownNumbers_. A reduce factor below 1 becomes 1. An own counter is made only
// when the options bring none, and the ini file's print scale goes before the one in the options.
ImageWindow::ImageWindow(Korvane::TServerInterface& link, const std::string& imageName, ImageWindowOptions options,
                         QWidget* parent)
    : QScrollArea(parent),
      firstName_(imageName),
      firstFactor_(std::max(options.reduceFactor, 1)),
      ownNumbers_(options.numbers == nullptr ? std::make_unique<Korvane::ImageNumbers>() : nullptr),
      host_(options.host),
      ini_(options.ini),
      picture_(new PictureView(*this)),
      model_(link, *this, *this, options.numbers != nullptr ? *options.numbers : *ownNumbers_,
             options.ini != nullptr ? Korvane::IniPrintScale(*options.ini) : options.printScale) {
    setMinimumWidth(200);
    setFrameShape(QFrame::NoFrame);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The scroll area owns the picture widget from here on but does not resize it; FitToPicture()
    // does.
    setWidget(picture_);
    setFocusPolicy(Qt::StrongFocus);
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    setWindowTitle(QString::fromStdString(imageName));
}

ImageWindow::~ImageWindow() = default;

// An exception ends the step where it was thrown, and what the step did before that stays done.
// Only types derived from std::exception are caught.
template <class Step>
void ImageWindow::Guard(Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        model_.Link().GetShell().ShowError(e.what());
    }
}

// Before the first fill the model has no name or factor to repeat, so the constructor's are used;
// later the model's current ones are. There is no Guard() here, so the caller gets the errors.
void ImageWindow::Refresh() {
    model_.Display(model_.Filled() ? model_.GetImageName() : firstName_,
                   model_.Filled() ? model_.GetReduceFactor() : firstFactor_);
}

void ImageWindow::AddMouseListener(PictureMouseListener* listener) { listeners_.push_back(listener); }

// Takes out each entry of this listener, also when it was added twice; an unknown one changes
// nothing. The list holds plain pointers, so a listener has to be removed before it is destroyed.
void ImageWindow::RemoveMouseListener(PictureMouseListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

// A canvas of 120 by 90 gives 200 by 90, in line with the minimum width set in the constructor.
QSize ImageWindow::sizeHint() const { return QSize(std::max(canvas_.width(), 200), canvas_.height()); }

QWidget* ImageWindow::PictureWidget() const { return picture_; }

void ImageWindow::CanvasChanged() { picture_->update(); }

// The window takes the picture's size, within the part of the area the user sees: a larger
// picture scrolls.
void ImageWindow::FitToPicture() {
    picture_->resize(canvas_.size());
    // Makes the frame's layout ask for sizeHint() again, so that the frame's own hint below
    // follows the new canvas.
    updateGeometry();
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (sub == nullptr) {
        resize(sizeHint());
        return;
    }
    const QWidget* area = sub->mdiArea() != nullptr ? sub->mdiArea()->viewport() : nullptr;
    const int areaWidth = area != nullptr ? area->width() : 0, areaHeight = area != nullptr ? area->height() : 0;
    QSize wanted = sub->sizeHint();
    Korvane::ChildRect fitted = Korvane::FitInArea({sub->x(), sub->y(), wanted.width(), wanted.height()}, areaWidth,
                                                   areaHeight);
    // A picture cut in one direction gets a scroll bar across the other: room is made for it.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    const bool cutHeight = fitted.height < wanted.height(), cutWidth = fitted.width < wanted.width();
    // If 300 by 900 is wanted and 300 by 600 comes back, only the height was cut; with a bar of 16
    // pixels, 316 by 900 is fitted anew. When both directions are cut both bars are needed anyway,
    // and when neither is, none appears.
    if (cutHeight != cutWidth) {
        wanted += cutHeight ? QSize(bar, 0) : QSize(0, bar);
        fitted = Korvane::FitInArea({sub->x(), sub->y(), wanted.width(), wanted.height()}, areaWidth, areaHeight);
    }
    sub->setGeometry(fitted.x, fitted.y, fitted.width, fitted.height);
}

void ImageWindow::PicturePress(QMouseEvent* event) {
    // Loops over a copy, so a listener may add or remove listeners during the call. One that is
    // removed meanwhile is still called and must live until the event is over.
    for (PictureMouseListener* listener : std::vector(listeners_)) {
        if (listener->PictureMousePress(event)) return;
    }
    // The position counts from the picture widget's corner, so it is a canvas pixel even when the
    // view is scrolled.
    const QPoint at = event->position().toPoint();
    Guard([&] { model_.MouseDown(at.x(), at.y(), event->button() == Qt::LeftButton, false); });
}

// Qt sends this in place of the second press, and the listeners are not asked. MouseUp() follows
// once the modal dialog has closed, so the end of the press does not depend on a release event
// that the dialog may have kept from the picture.
void ImageWindow::PictureDoubleClick(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Guard([&] {
        model_.MouseDown(at.x(), at.y(), event->button() == Qt::LeftButton, true);
        if (event->button() == Qt::LeftButton && model_.DoubleClick()) OpenAttributes();
        model_.MouseUp();
    });
}

void ImageWindow::PictureMove(QMouseEvent* event) {
    for (PictureMouseListener* listener : std::vector(listeners_)) {
        if (listener->PictureMouseMove(event)) return;
    }
    const QPoint at = event->position().toPoint();
    Guard([&] { model_.MouseMove(at.x(), at.y()); });
}

void ImageWindow::PictureRelease(QMouseEvent* event) {
    for (PictureMouseListener* listener : std::vector(listeners_)) {
        if (listener->PictureMouseRelease(event)) return;
    }
    // Runs outside Guard(), as do Activate() and Close() below, so none of them may throw.
    model_.MouseUp();
}

void ImageWindow::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    // A turn towards the user gives a negative delta: -120 passes true and 120 passes false, while
    // a purely sideways turn gives 0 and does nothing. The event is accepted in each case, so the
    // wheel does not scroll the picture.
    if (delta != 0) Guard([&] { model_.WheelTurned(delta < 0); });
    event->accept();
}

void ImageWindow::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    // Compares the typed text, not the key code, so the numeric pad's keys work too. Other keys
    // keep the scroll area's own handling.
    if (text == "+" || text == "-") {
        Guard([&] { model_.KeyPressed(static_cast<char>(text[0].unicode())); });
    } else {
        QScrollArea::keyPressEvent(event);
    }
}

void ImageWindow::focusInEvent(QFocusEvent* event) {
    model_.Activate();
    QScrollArea::focusInEvent(event);
}

void ImageWindow::closeEvent(QCloseEvent* event) {
    // A closed window can receive another close event; the model is closed only at the first.
    if (!closed_) {
        closed_ = true;
        model_.Close();
    }
    event->accept();
}

void ImageWindow::PrintImage(QPrinter& printer) {
    QPainter painter;
    if (!painter.begin(&printer)) throw std::runtime_error("can not start the print job");
    try {
        // The height of one text line in the printer's font, from which the model works out the
        // page layout.
        const int h = painter.fontMetrics().boundingRect("qwerty").height();
        const Korvane::PrintLayout layout = model_.PrintLayoutFor(h);
        const QImage picture = canvas_;  // the picture from memory, as it is now
        // A QRect made from two points includes both, hence the -1: left 100 and right 500 give a
        // width of 400.
        painter.drawImage(QRect(QPoint(layout.left, layout.top), QPoint(layout.right - 1, layout.bottom - 1)), picture);
        for (const Korvane::PrintText& text : layout.texts) {
            painter.drawText(QRect(text.x, text.y, painter.device()->width(), h), Qt::AlignLeft | Qt::AlignTop,
                             QString::fromStdString(text.text));
        }
    } catch (...) {
        painter.end();
        throw;
    }
    painter.end();
}

void ImageWindow::SaveImageAs(const std::string& fileName) {
    Guard([&] { model_.SaveImageAs(fileName); });
}

void ImageWindow::OpenAttributes() {
    // The dialog can not be built without the ini file, so nothing opens.
    if (ini_ == nullptr) return;
    ImageAttributesDialog dialog(model_, this, *ini_);
    // Replaces the position that the dialog's constructor chose. The press point is in picture
    // coordinates and is mapped to the screen.
    dialog.move(picture_->mapToGlobal(QPoint(model_.MouseDownX(), model_.MouseDownY())));
    dialog.exec();
}

// --- The canvas ---

void ImageWindow::SetPicture(const Korvane::Picture& picture) {
    // Replaces the whole canvas, possibly with another size, so the window is fitted again.
    // DrawPicture() instead paints over the present canvas and keeps its size.
    canvas_ = ToQImage(picture);
    FitToPicture();
    picture_->update();
}

Korvane::Picture ImageWindow::GetPicture() const { return FromQImage(canvas_); }

void ImageWindow::DrawPicture(const Korvane::Picture& picture) {
    QPainter painter(&canvas_);
    painter.drawImage(0, 0, ToQImage(picture));
    painter.end();
    picture_->update();
}

namespace {

QPen QtPen(const Korvane::Pen& pen) {
    // White xor-ed into a pixel inverts its colour.
    QPen q(pen.invert ? QColor(Qt::white) : QColor(Qt::black));
    q.setWidth(pen.width);
    q.setStyle(pen.dotted ? Qt::DotLine : Qt::SolidLine);
    return q;
}

}  // namespace

void ImageWindow::Polyline(const std::vector<Korvane::WindowPoint>& points, const Korvane::Pen& pen) {
    QPainter painter(&canvas_);
    // Drawing the same line twice restores the picture: a colour value of 0x30 xor 0xFF gives
    // 0xCF, and a second xor gives 0x30 again. Without invert, black simply covers the pixels.
    if (pen.invert) painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QtPen(pen));
    std::vector<QPoint> path;
    for (const auto& p : points) path.emplace_back(p.x, p.y);
    painter.drawPolyline(path.data(), static_cast<int>(path.size()));
    painter.end();
    picture_->update();
}

void ImageWindow::Ellipse(Korvane::WindowPoint topLeft, Korvane::WindowPoint bottomRight, const Korvane::Pen& pen) {
    QPainter painter(&canvas_);
    if (pen.invert) painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QtPen(pen));
    // The bottom right corner is exclusive, but QRect includes it: corners (10, 10) and (20, 20)
    // give a rectangle 10 wide and 10 high.
    painter.drawEllipse(QRect(QPoint(topLeft.x, topLeft.y), QPoint(bottomRight.x - 1, bottomRight.y - 1)));
    painter.end();
    picture_->update();
}

void ImageWindow::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void ImageWindow::WriteBitmapFile(const Korvane::Picture& picture, const std::string& fileName) {
    // Written beside the target and renamed only when complete.
    QSaveFile file(QString::fromStdString(fileName));
    // The steps stop at the first failure, so commit() runs only after a complete save. Otherwise
    // the target file keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || !ToQImage(picture).save(&file, "BMP") || !file.commit()) {
        throw std::runtime_error("can not write file: " + fileName);
    }
}

// --- The host ---

void ImageWindow::ImageWindowActivated(Korvane::ImageWindowModel& window) {
    if (host_ != nullptr) host_->ImageWindowActivated(window);
}

void ImageWindow::ForgetMark(Korvane::ImageMark mark) {
    if (host_ != nullptr) host_->ForgetMark(mark);
}

void ImageWindow::SelectMark(Korvane::ImageMark mark, Korvane::ImageWindowModel& window) {
    if (host_ != nullptr) host_->SelectMark(mark, window);
}

void ImageWindow::ImageWindowClosed(Korvane::ImageWindowModel& window) {
    if (host_ != nullptr) host_->ImageWindowClosed(window);
}

void ImageWindow::ImageWindowFilled(Korvane::ImageWindowModel& window, bool first) {
    // The host hears of the fill before the signal's receivers do; the signal is sent even without
    // a host.
    if (host_ != nullptr) host_->ImageWindowFilled(window, first);
    emit filled(first);
}

}  // namespace KorvaneQt
