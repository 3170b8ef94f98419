/*
 * Declares two tool windows that hold their model as a member and display it through child
 * widgets. The constructor builds the widgets, Start binds the model to an image and shows the
 * window, and Refresh brings the widgets up to date with the model. The accessors hand out the
 * live model and widgets, so a change made through them acts on the window itself.
 */
#pragma once
// The pixel inspector's and the histogram's windows: views of Korvane::PixelInspector and
// Korvane::HistogramWindow with their graphs in plot boxes.

#include "frontend/core/tools/histogram_window.h"
#include "frontend/core/tools/pixel_inspector.h"
#include "frontend/qt/tools/plot_box.h"
#include "frontend/qt/tools/tool_window.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace KorvaneQt {

class PixelInspectorWindow : public ToolWindow {
    Q_OBJECT
public:
    PixelInspectorWindow(Korvane::ToolDesktop& desktop, ToolPlacement placement, QWidget* parent = nullptr);
    // Returns false, without showing the window, when the model does not accept the image window.
    bool Start(Korvane::ImageWindowModel& window, bool stayOnTop);

    Korvane::PixelInspector& Model() { return inspector_; }
    PlotBox* HorizontalBox() const { return horizontal_; }
    PlotBox* VerticalBox() const { return vertical_; }
    QSpinBox* XEdit() const { return x_; }
    QSpinBox* YEdit() const { return y_; }
    QLineEdit* PixelEdit() const { return pixel_; }
    QPushButton* DoneButton() const { return done_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void Refresh();

    // Held by reference, so the desktop must outlive the window.
    Korvane::ToolDesktop& desktop_;
    // Its callbacks capture the window's this pointer, so the model must not be used beyond the
    // window's life.
    Korvane::PixelInspector inspector_;
    // The widgets belong to the window through Qt's parent relation; these pointers do not own
    // them.
    PlotBox* horizontal_;
    PlotBox* vertical_;
    QSpinBox* x_;
    QSpinBox* y_;
    QLineEdit* pixel_;
    QPushButton* done_;
};

class HistogramToolWindow : public ToolWindow {
    Q_OBJECT
public:
    HistogramToolWindow(Korvane::ToolDesktop& desktop, ToolPlacement placement, QWidget* parent = nullptr);
    // `roiName` "" for the whole image.
    void Start(const Korvane::ImageWindowModel& image, const std::string& roiName, bool stayOnTop);
    // An image window closes: the histogram closes too when it was its image or its mask.
    void ImageWindowClosed(const std::string& imageName);

    Korvane::HistogramWindow& Model() { return histogram_; }
    PlotBox* Box() const { return box_; }
    QComboBox* TypeBox() const { return type_; }
    QTableWidget* StatisticsGrid() const { return statistics_; }
    QPushButton* DoneButton() const { return done_; }

private:
    void Refresh();

    Korvane::ToolDesktop& desktop_;
    Korvane::HistogramWindow histogram_;
    PlotBox* box_;
    QComboBox* type_;
    QTableWidget* statistics_;
    QPushButton* done_;
};

}  // namespace KorvaneQt
