/*
 * Builds and runs two analysis windows, one showing the row and column profiles around a pixel,
 * the other a histogram with a table of statistics. User input goes through ToolStep into the
 * model, and Refresh copies the model's state back into the widgets. The pixel inspector's model
 * gets callbacks for closing and refreshing, while the histogram window calls Refresh itself after
 * a change of type. In both, Start sets the stay-on-top box, starts the model, refreshes and then
 * shows the window, so the first display already has the model's values.
 */
#include "frontend/qt/tools/analyse_windows.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frontend/qt/tools/tool_controls.h"
#include "frontend/qt/tools/tool_layouts.h"

namespace KorvaneQt {

PixelInspectorWindow::PixelInspectorWindow(Korvane::ToolDesktop& desktop, ToolPlacement placement, QWidget* parent)
    : ToolWindow(std::move(placement), parent),
      desktop_(desktop),
      inspector_(desktop, [this] { close(); }, [this] { Refresh(); }) {
    setObjectName("AnalysePixelsForm");
    setWindowTitle(Korvane::PixelInspector::kCaption);
    SetShift(Shift::Vertical);
    QFont small("Small Fonts");
    small.setPointSize(8);
    horizontal_ = new PlotBox;
    vertical_ = new PlotBox;
    for (PlotBox* box : {horizontal_, vertical_}) {
        box->setFixedSize(289, 153);
        box->setFont(small);
    }
    horizontal_->SetDraw([this](Korvane::PlotCanvas& canvas) { inspector_.DrawRowProfile(canvas); });
    vertical_->SetDraw([this](Korvane::PlotCanvas& canvas) { inspector_.DrawColumnProfile(canvas); });
    x_ = new QSpinBox;
    y_ = new QSpinBox;
    pixel_ = new QLineEdit;
    pixel_->setReadOnly(true);
    done_ = new QPushButton("Done");
    auto* coordinates = new QGroupBox("Coordinates");
    auto* coordinateLayout = new QHBoxLayout(coordinates);
    coordinateLayout->addWidget(new QLabel("X"));
    coordinateLayout->addWidget(x_);
    coordinateLayout->addWidget(new QLabel("Y"));
    coordinateLayout->addWidget(y_);
    auto* value = new QGroupBox("Pixel value");
    (new QHBoxLayout(value))->addWidget(pixel_);
    auto* row = new QHBoxLayout;
    row->addWidget(coordinates);
    row->addWidget(value);
    auto* bottom = EndsLayout(StayOnTopBox(), done_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Horizontal pixels"));
    layout->addWidget(horizontal_);
    layout->addWidget(new QLabel("Vertical pixels"));
    layout->addWidget(vertical_);
    layout->addLayout(row);
    layout->addLayout(bottom);
    // The window keeps the size its layout asks for, so the user cannot resize it around the fixed
    // plot boxes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Both spin boxes share this handler, which passes the pair, so the model gets a complete
    // coordinate whichever of the two changed.
    const auto moved = [this] {
        ToolStep(desktop_.GetShell(), [&] { inspector_.CoordinatesEdited(x_->value(), y_->value()); });
    };
    connect(x_, &QSpinBox::valueChanged, this, moved);
    connect(y_, &QSpinBox::valueChanged, this, moved);
    // Done goes to the model, which holds the close callback from the constructor, instead of
    // closing the widget here.
    connect(done_, &QPushButton::clicked, this, [this] { ToolStep(desktop_.GetShell(), [&] { inspector_.DoneClicked(); }); });
}

bool PixelInspectorWindow::Start(Korvane::ImageWindowModel& window, bool stayOnTop) {
    {
        // The blocker lasts until the inner block ends, so setting the box by code reaches no
        // slot. The same flag is handed to ShowAt further down.
        const QSignalBlocker quiet(StayOnTopBox());
        StayOnTopBox()->setChecked(stayOnTop);
    }
    // When the model refuses the window, nothing is refreshed or shown; the caller learns it from
    // the false result.
    if (!inspector_.Start(window)) return false;
    Refresh();
    ShowAt(470, stayOnTop ? 45 : 15, stayOnTop);
    return true;
}

// Also serves as the model's refresh callback, so it must cope with being called from within a
// model step as well as from Start.
void PixelInspectorWindow::Refresh() {
    setWindowTitle(Q(inspector_.Caption()));
    ShowSpin(x_, inspector_.X());
    ShowSpin(y_, inspector_.Y());
    pixel_->setText(Q(inspector_.PixelText()));
    horizontal_->Redraw();
    vertical_->Redraw();
}

void PixelInspectorWindow::closeEvent(QCloseEvent* event) {
    // The model is closed before the base class handles the event. The title bar and close() both
    // arrive here, so neither way of closing skips it.
    inspector_.Close();
    ToolWindow::closeEvent(event);
}

HistogramToolWindow::HistogramToolWindow(Korvane::ToolDesktop& desktop, ToolPlacement placement, QWidget* parent)
    : ToolWindow(std::move(placement), parent), desktop_(desktop), histogram_(desktop) {
    setObjectName("AnalyseHistoForm");
    setWindowTitle(Korvane::HistogramWindow::kCaption);
    box_ = new PlotBox;
    QFont arial("Arial");
    arial.setPointSize(11);
    box_->setFont(arial);
    box_->setMinimumSize(200, 120);
    box_->SetDraw([this](Korvane::PlotCanvas& canvas) { histogram_.DrawHistogram(canvas); });
    type_ = new QComboBox;
    statistics_ = new QTableWidget(0, 2);
    statistics_->horizontalHeader()->hide();
    statistics_->verticalHeader()->hide();
    statistics_->setColumnWidth(0, 100);
    statistics_->setColumnWidth(1, 100);
    statistics_->verticalHeader()->setDefaultSectionSize(18);
    statistics_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Width is the two columns of 100 plus 4, height is nine rows of 18 plus 4, which gives 204 x
    // 166. A change to the column widths or the row height has to be repeated here.
    statistics_->setFixedSize(204, 18 * 9 + 4);
    done_ = new QPushButton("Done");
    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel("type"));
    side->addWidget(type_);
    side->addWidget(StayOnTopBox());
    side->addWidget(done_);
    side->addStretch();
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(statistics_);
    bottom->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box_, 1);
    layout->addLayout(bottom);
    resize(448, 337);
    connect(type_, &QComboBox::currentTextChanged, this, [this](const QString& text) {
        // The model takes the new type first; Refresh then reads the caption, the statistics and
        // the graph that belong to it.
        ToolStep(desktop_.GetShell(), [&] { histogram_.TypeChosen(text.toStdString()); });
        Refresh();
    });
    connect(done_, &QPushButton::clicked, this, &QWidget::close);
}

void HistogramToolWindow::Start(const Korvane::ImageWindowModel& image, const std::string& roiName, bool stayOnTop) {
    {
        const QSignalBlocker quiet(StayOnTopBox());
        StayOnTopBox()->setChecked(stayOnTop);
    }
    histogram_.Start(image, roiName);
    Refresh();
    ShowAt(470, stayOnTop ? 45 : 15, stayOnTop);
}

void HistogramToolWindow::ImageWindowClosed(const std::string& imageName) {
    // Example: with image "a" and mask "b", closing "b" closes the histogram while UseRoi() holds.
    // Without a mask in use, the name in RoiName() is not looked at.
    if (imageName == histogram_.ImageName() || (histogram_.UseRoi() && imageName == histogram_.RoiName())) close();
}

void HistogramToolWindow::Refresh() {
    setWindowTitle(Q(histogram_.Caption()));
    ShowCombo(type_, histogram_.Type());
    const auto& rows = histogram_.Statistics();
    // The row count comes before the items because setItem needs an existing row. The table owns
    // the new items and deletes those they replace.
    statistics_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        statistics_->setItem(static_cast<int>(i), 0, new QTableWidgetItem(Q(rows[i].first)));
        statistics_->setItem(static_cast<int>(i), 1, new QTableWidgetItem(Q(rows[i].second)));
    }
    box_->Redraw();
}

}  // namespace KorvaneQt
