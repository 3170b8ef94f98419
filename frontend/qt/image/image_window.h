#pragma once
// An image window: a widget for a QMdiArea sub-window showing the display rendering of one
// server image on a QImage canvas, with scroll bars when the window is smaller than the picture.
// The rules live in Korvane::ImageWindowModel; this widget draws the canvas, forwards mouse,
// wheel and key events, and prints and saves from memory.

#include <QImage>
#include <QScrollArea>

#include <memory>
#include <string>
#include <vector>

#include "frontend/core/image/image_window_model.h"

class QMdiArea;
class QMouseEvent;
class QPrinter;

namespace KorvaneQt {

// Sees the picture's mouse events before the window does (overlay widgets). A listener that
// returns true took the event and the window's own handling is skipped.
class PictureMouseListener {
public:
    virtual ~PictureMouseListener() = default;
    virtual bool PictureMousePress(QMouseEvent* /*event*/) { return false; }
    virtual bool PictureMouseMove(QMouseEvent* /*event*/) { return false; }
    virtual bool PictureMouseRelease(QMouseEvent* /*event*/) { return false; }
};

struct ImageWindowOptions {
    int reduceFactor = 1;                         // asked of the server at the first fill
    int printScale = 10;                          // when no ini gives it
    Korvane::ImageNumbers* numbers = nullptr;     // the application's counter; own one when none
    Korvane::ImageWindowHost* host = nullptr;     // the main window; none in tests
    const Korvane::TInitFile* ini = nullptr;      // the print scale and the attributes dialog
};

class ImageWindow : public QScrollArea, private Korvane::PictureCanvas, private Korvane::ImageWindowHost {
    Q_OBJECT
public:
    ImageWindow(Korvane::TServerInterface& link, const std::string& imageName, ImageWindowOptions options = {},
                QWidget* parent = nullptr);
    ~ImageWindow() override;

    Korvane::ImageWindowModel& Model() { return model_; }
    const Korvane::ImageWindowModel& Model() const { return model_; }

    // Fetches the display block through the link at the window's reduce factor and shows it.
    // Link errors rise as EServerInterface.
    void Refresh();

    // The picture the window shows, in window pixels; draw on it and call CanvasChanged().
    QImage& Canvas() { return canvas_; }
    const QImage& Canvas() const { return canvas_; }
    void CanvasChanged();
    // The widget that shows the canvas and takes its mouse events (window coordinates).
    QWidget* PictureWidget() const;
    void AddMouseListener(PictureMouseListener* listener);
    void RemoveMouseListener(PictureMouseListener* listener);

    // Prints the name line, the picture from memory and the history on `printer`.
    void PrintImage(QPrinter& printer);
    // Saves by the file name's kind; an error is shown.
    void SaveImageAs(const std::string& fileName);
    // The modal attributes dialog, placed at the last press point.
    void OpenAttributes();

    // The picture's size (at least the window's minimum width): the window needs no scroll bar.
    QSize sizeHint() const override;

signals:
    // A fill ended; `first` at the window's first fill.
    void filled(bool first);

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    class PictureView;
    // The picture's mouse events.
    void PicturePress(QMouseEvent* event);
    void PictureDoubleClick(QMouseEvent* event);
    void PictureMove(QMouseEvent* event);
    void PictureRelease(QMouseEvent* event);
    // The canvas.
    void SetPicture(const Korvane::Picture& picture) override;
    Korvane::Picture GetPicture() const override;
    void DrawPicture(const Korvane::Picture& picture) override;
    void Polyline(const std::vector<Korvane::WindowPoint>& points, const Korvane::Pen& pen) override;
    void Ellipse(Korvane::WindowPoint topLeft, Korvane::WindowPoint bottomRight, const Korvane::Pen& pen) override;
    void SetCaption(const std::string& caption) override;
    void WriteBitmapFile(const Korvane::Picture& picture, const std::string& fileName) override;
    // The host: passed on to the main window's.
    void ImageWindowActivated(Korvane::ImageWindowModel& window) override;
    void ForgetMark(Korvane::ImageMark mark) override;
    void SelectMark(Korvane::ImageMark mark, Korvane::ImageWindowModel& window) override;
    void ImageWindowClosed(Korvane::ImageWindowModel& window) override;
    void ImageWindowFilled(Korvane::ImageWindowModel& window, bool first) override;

    // Runs a step of the rules; an error of the link is shown, never thrown into Qt.
    template <class Step>
    void Guard(Step&& step);
    void FitToPicture();

    std::string firstName_;
    int firstFactor_;
    std::unique_ptr<Korvane::ImageNumbers> ownNumbers_;
    Korvane::ImageWindowHost* host_;
    const Korvane::TInitFile* ini_;
    QImage canvas_;
    PictureView* picture_;
    std::vector<PictureMouseListener*> listeners_;
    bool closed_ = false;
    Korvane::ImageWindowModel model_;  // last: it draws on the canvas while it is made
};

// The first image window of the area, in creation order, that shows the server image of that
// name (exact comparison), or none.
ImageWindow* FindImageWindow(const QMdiArea& area, const std::string& imageName);

// A QImage of a picture and back.
QImage ToQImage(const Korvane::Picture& picture);
Korvane::Picture FromQImage(const QImage& image);

}  // namespace KorvaneQt
