#include "frontend/qt/image/image_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "frontend/qt/image/image_attributes_dialog.h"

namespace KorvaneQt {

QImage ToQImage(const Korvane::Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    for (int row = 0; row < picture.height; ++row) {
        std::memcpy(image.scanLine(row), picture.pixels.data() + static_cast<std::size_t>(row) * picture.width,
                    static_cast<std::size_t>(picture.width) * 4);
    }
    return image;
}

Korvane::Picture FromQImage(const QImage& source) {
    const QImage image = source.format() == QImage::Format_RGB32 ? source : source.convertToFormat(QImage::Format_RGB32);
    Korvane::Picture picture;
    picture.height = image.height();
    picture.width = image.width();
    picture.pixels.resize(static_cast<std::size_t>(picture.height) * picture.width);
    for (int row = 0; row < picture.height; ++row) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(image.constScanLine(row));
        for (int col = 0; col < picture.width; ++col) {
            // Inverting raster operations also flip the unused alpha byte.
            picture.pixels[static_cast<std::size_t>(row) * picture.width + col] = line[col] | 0xff000000u;
        }
    }
    return picture;
}

ImageWindow* FindImageWindow(const QMdiArea& area, const std::string& imageName) {
    for (QMdiSubWindow* sub : area.subWindowList(QMdiArea::CreationOrder)) {
        auto* window = qobject_cast<ImageWindow*>(sub->widget());
        if (window != nullptr && window->Model().GetImageName() == imageName) return window;
    }
    return nullptr;
}

ImageWindow::ImageWindow(Korvane::TServerInterface& link, const std::string& imageName, ImageWindowOptions options,
                         QWidget* parent)
    : QWidget(parent),
      firstName_(imageName),
      firstFactor_(std::max(options.reduceFactor, 1)),
      ownNumbers_(options.numbers == nullptr ? std::make_unique<Korvane::ImageNumbers>() : nullptr),
      host_(options.host),
      ini_(options.ini),
      model_(link, *this, *this, options.numbers != nullptr ? *options.numbers : *ownNumbers_,
             options.ini != nullptr ? Korvane::IniPrintScale(*options.ini) : options.printScale) {
    setMinimumWidth(200);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont font("MS Sans Serif");
    font.setPixelSize(11);
    setFont(font);
    setWindowTitle(QString::fromStdString(imageName));
}

ImageWindow::~ImageWindow() = default;

template <class Step>
void ImageWindow::Guard(Step&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        model_.Link().GetShell().ShowError(e.what());
    }
}

void ImageWindow::Refresh() {
    model_.Display(model_.Filled() ? model_.GetImageName() : firstName_,
                   model_.Filled() ? model_.GetReduceFactor() : firstFactor_);
}

void ImageWindow::AddMouseListener(PictureMouseListener* listener) { listeners_.push_back(listener); }

void ImageWindow::RemoveMouseListener(PictureMouseListener* listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

QSize ImageWindow::sizeHint() const { return QSize(std::max(canvas_.width(), 200), canvas_.height()); }

void ImageWindow::FitToPicture() {
    resize(sizeHint());
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->adjustSize();
    updateGeometry();
}

void ImageWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.drawImage(0, 0, canvas_);
}

void ImageWindow::mousePressEvent(QMouseEvent* event) {
    for (PictureMouseListener* listener : std::vector(listeners_)) {
        if (listener->PictureMousePress(event)) return;
    }
    const QPoint at = event->position().toPoint();
    Guard([&] { model_.MouseDown(at.x(), at.y(), event->button() == Qt::LeftButton, false); });
}

void ImageWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    Guard([&] {
        model_.MouseDown(at.x(), at.y(), event->button() == Qt::LeftButton, true);
        if (event->button() == Qt::LeftButton && model_.DoubleClick()) OpenAttributes();
        model_.MouseUp();
    });
}

void ImageWindow::mouseMoveEvent(QMouseEvent* event) {
    for (PictureMouseListener* listener : std::vector(listeners_)) {
        if (listener->PictureMouseMove(event)) return;
    }
    const QPoint at = event->position().toPoint();
    Guard([&] { model_.MouseMove(at.x(), at.y()); });
}

void ImageWindow::mouseReleaseEvent(QMouseEvent* event) {
    for (PictureMouseListener* listener : std::vector(listeners_)) {
        if (listener->PictureMouseRelease(event)) return;
    }
    model_.MouseUp();
}

void ImageWindow::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta != 0) Guard([&] { model_.WheelTurned(delta < 0); });
    event->accept();
}

void ImageWindow::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (text.size() == 1 && text[0].unicode() < 128) {
        Guard([&] { model_.KeyPressed(static_cast<char>(text[0].unicode())); });
    } else {
        QWidget::keyPressEvent(event);
    }
}

void ImageWindow::focusInEvent(QFocusEvent* event) {
    model_.Activate();
    QWidget::focusInEvent(event);
}

void ImageWindow::closeEvent(QCloseEvent* event) {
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
        const int h = painter.fontMetrics().boundingRect("qwerty").height();
        const Korvane::PrintLayout layout = model_.PrintLayoutFor(h);
        const QImage picture = canvas_;  // the picture from memory, as it is now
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

void ImageWindow::SaveImageAsDialog() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("qz");
    const QStringList filters{"Bitmap (*.bmp)", "Image (*.qz)", "Image text (*.qza)", "NumPy (*.npy)", "All files (*)"};
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters[1]);
    dialog.selectFile(QString::fromStdString(Korvane::ProposedFileName(model_.GetImageName())));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    const std::string file = dialog.selectedFiles().front().toStdString();
    Guard([&] { model_.SaveImageAs(file); });
}

void ImageWindow::OpenAttributes() {
    if (ini_ == nullptr) return;
    ImageAttributesDialog dialog(model_, this, *ini_);
    dialog.move(mapToGlobal(QPoint(model_.MouseDownX(), model_.MouseDownY())));
    dialog.exec();
}

// --- The canvas ---

void ImageWindow::SetPicture(const Korvane::Picture& picture) {
    canvas_ = ToQImage(picture);
    FitToPicture();
    update();
}

Korvane::Picture ImageWindow::GetPicture() const { return FromQImage(canvas_); }

void ImageWindow::DrawPicture(const Korvane::Picture& picture) {
    QPainter painter(&canvas_);
    painter.drawImage(0, 0, ToQImage(picture));
    painter.end();
    update();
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
    if (pen.invert) painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QtPen(pen));
    std::vector<QPoint> path;
    for (const auto& p : points) path.emplace_back(p.x, p.y);
    painter.drawPolyline(path.data(), static_cast<int>(path.size()));
    painter.end();
    update();
}

void ImageWindow::Ellipse(Korvane::WindowPoint topLeft, Korvane::WindowPoint bottomRight, const Korvane::Pen& pen) {
    QPainter painter(&canvas_);
    if (pen.invert) painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    painter.setPen(QtPen(pen));
    painter.drawEllipse(QRect(QPoint(topLeft.x, topLeft.y), QPoint(bottomRight.x - 1, bottomRight.y - 1)));
    painter.end();
    update();
}

void ImageWindow::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void ImageWindow::WriteBitmapFile(const Korvane::Picture& picture, const std::string& fileName) {
    // Written beside the target and renamed only when complete.
    QSaveFile file(QString::fromStdString(fileName));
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
    if (host_ != nullptr) host_->ImageWindowFilled(window, first);
    emit filled(first);
}

}  // namespace KorvaneQt
