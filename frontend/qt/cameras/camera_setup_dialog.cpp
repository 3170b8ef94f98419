/*
 * Builds the widgets of the camera set-up and ties them to the model in dialog_, which holds the
 * state. User actions go to the model, mostly through Do, which runs a step and then has Refresh
 * copy the model's state back into the controls. The dialog is also the model's host: it forwards
 * requests to the main window's host, but shows the current state first when the model asks to
 * pump messages. While Refresh writes, showing_ keeps the ROI table's signals from being taken for
 * user edits.
 */
#include "frontend/qt/cameras/camera_setup_dialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frontend/core/graph/graph.h"
#include "frontend/qt/cameras/param_rows_view.h"
#include "frontend/qt/tools/plot_box.h"
#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

CameraSetupDialog::CameraSetupDialog(Korvane::CameraSetupHost& host, Korvane::CameraState& state,
                                     ToolPlacement placement, QWidget* parent)
    : ToolWindow(std::move(placement), parent), host_(host), dialog_(*this, state) {
    setObjectName("CamSetUpForm");
    setWindowTitle(Korvane::CameraSetup::kCaption);
    // Makes a button whose click runs the given model method through Do, so the controls are
    // refreshed afterwards. Each one joins buttons_, where Button finds it by caption.
    const auto button = [this](const char* caption, const char* name, void (Korvane::CameraSetup::*handler)()) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, handler] { Do([&] { (dialog_.*handler)(); }); });
        buttons_.push_back(b);
        return b;
    };

    cameras_ = new QComboBox;
    cameras_->setObjectName("CameraCB");
    auto* available = new QGroupBox("Available cameras");
    (new QVBoxLayout(available))->addWidget(cameras_);
    name_ = new QLineEdit;
    name_->setObjectName("CameraEdit");
    type_ = new QLineEdit;
    type_->setObjectName("CameraTypeEdit");
    initString_ = new QLineEdit;
    initString_->setObjectName("InitStringEdit");
    auto* boxes = new QGridLayout;
    boxes->addWidget(new QLabel("camera name"), 0, 0);
    boxes->addWidget(name_, 0, 1);
    boxes->addWidget(new QLabel("camera type"), 1, 0);
    boxes->addWidget(type_, 1, 1);
    boxes->addWidget(new QLabel("init string"), 2, 0);
    boxes->addWidget(initString_, 2, 1);
    auto* serverButtons = new QHBoxLayout;
    serverButtons->addWidget(button("Install", "InstallButton", &Korvane::CameraSetup::InstallClicked));
    serverButtons->addWidget(button("Remove", "RemoveButton", &Korvane::CameraSetup::RemoveClicked));
    auto* iniButtons = new QGroupBox("Available  cams");
    auto* iniLayout = new QHBoxLayout(iniButtons);
    iniLayout->addWidget(button("Add", "AddButton", &Korvane::CameraSetup::AddClicked));
    iniLayout->addWidget(button("Delete", "DeleteButton", &Korvane::CameraSetup::DeleteClicked));
    imageTypes_ = new QComboBox;
    imageTypes_->setObjectName("ImageTypeCB");
    imageTypeGroup_ = new QGroupBox("Image type");
    imageTypeGroup_->setObjectName("ImageTypeGroupBox");
    (new QVBoxLayout(imageTypeGroup_))->addWidget(imageTypes_);

    camInfo_ = new QPlainTextEdit;
    camInfo_->setObjectName("CamInfo");
    camInfo_->setReadOnly(true);
    camInfo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    camInfo_->setFont(QFont("Courier New"));
    camInfoBox_ = new QGroupBox("Camera information for init string");
    camInfoBox_->setObjectName("CamInfoGB");
    (new QVBoxLayout(camInfoBox_))->addWidget(camInfo_);
    params_ = new ParamRowsView(dialog_, [this](const std::function<void()>& step) { Do(step); });
    // The information is shown over the parameter panel.
    middle_ = new QStackedWidget;
    middle_->addWidget(params_);
    middle_->addWidget(camInfoBox_);
    middle_->setFixedHeight(ParamRowsView::kPanelHeight);

    rois_ = new QTableWidget(1, 5);
    rois_->setObjectName("RoiGrid");
    rois_->setHorizontalHeaderLabels({"index", "top", "left", "height", "width"});
    rois_->verticalHeader()->hide();
    rois_->verticalHeader()->setDefaultSectionSize(20);
    for (int c = 0; c < 5; ++c) rois_->setColumnWidth(c, 52);
    rois_->setFixedHeight(110);
    roiGroup_ = new QGroupBox("ROIs");
    roiGroup_->setObjectName("ROIGroupBox");
    auto* roiLayout = new QVBoxLayout(roiGroup_);
    roiLayout->addWidget(rois_);
    auto* roiButtons = new QHBoxLayout;
    roiButtons->addWidget(button("AddROI", "AddROIButton", &Korvane::CameraSetup::AddRoiClicked));
    roiButtons->addWidget(button("RemoveROI", "RemoveROIButton", &Korvane::CameraSetup::RemoveRoiClicked));
    roiLayout->addLayout(roiButtons);
    connect(rois_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Setting cells from ShowRois raises itemChanged too; without the showing_ test the
        // model's own values would come back as edits. Column 0 holds the row index, so the
        // model's field is one less than the table's column: an edit under "left", column 2, is
        // passed as field 1.
        if (showing_ || item->column() == 0) return;
        dialog_.RoiEdited(item->row(), item->column() - 1, item->text().toStdString());
    });
    connect(rois_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!showing_ && row >= 0) dialog_.CurrentRoi(row);
    });

    histogram_ = new PlotBox;
    histogram_->setObjectName("HistoPB");
    histogram_->setFixedSize(250, 130);
    QFont small("Small Fonts");
    small.setPointSize(7);
    histogram_->setFont(small);
    histogram_->SetDraw([this](Korvane::PlotCanvas& canvas) {
        // Reads the model each time the box draws. With no data, or with the histogram hidden, it
        // leaves before data is dereferenced.
        const auto& data = dialog_.Histogram();
        if (!data || !dialog_.HistogramVisible()) return;
        Korvane::DrawBarGraph(canvas, data->lowest, static_cast<int>(data->bins.size()), 10, 5, data->bins.data());
    });
    average_ = new QLineEdit;
    average_->setObjectName("AverageEdit");
    average_->setReadOnly(true);
    // Hidden, they keep their place: the dialog keeps its size.
    for (QWidget* w : std::initializer_list<QWidget*>{histogram_, average_}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }
    histogramGroup_ = new QGroupBox("Histogram ROI 0");
    histogramGroup_->setObjectName("HistoBox");
    auto* histogramLayout = new QVBoxLayout(histogramGroup_);
    histogramLayout->addWidget(histogram_);
    auto* averageRow = new QHBoxLayout;
    averageRow->addWidget(new QLabel("Average"));
    averageRow->addWidget(average_);
    histogramLayout->addLayout(averageRow);

    autoRefresh_ = new QCheckBox("Auto refresh");
    autoRefresh_->setObjectName("AutoRefreshCB");
    connect(autoRefresh_, &QCheckBox::toggled, this, [this](bool on) { dialog_.AutoRefreshClicked(on); });
    auto* runButtons = new QGridLayout;
    runButtons->addWidget(button("SnapshotROIs", "SnapshotButton", &Korvane::CameraSetup::SnapshotClicked), 0, 0);
    runButtons->addWidget(button("Continuous ROI 0", "ContiguousButton", &Korvane::CameraSetup::ContinuousClicked), 0, 1);
    runButtons->addWidget(
        button("Stop continuous Cntr+Y", "StopContinuousButton", &Korvane::CameraSetup::StopContinuousClicked), 1, 1);
    runButtons->addWidget(autoRefresh_, 1, 0);
    runButtons->addWidget(button("Refresh", "RefreshButton", &Korvane::CameraSetup::RefreshClicked), 2, 0);
    // Made without the button helper because a click does two things: the model's step, then the
    // widget's close, which closeEvent can still refuse.
    auto* close = new QPushButton("Close");
    close->setObjectName("CloseButton");
    buttons_.push_back(close);
    connect(close, &QPushButton::clicked, this, [this] {
        Do([&] { dialog_.CloseClicked(); });
        this->close();
    });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(StayOnTopBox());
    bottom->addStretch();
    bottom->addWidget(close);

    auto* left = new QVBoxLayout;
    left->addWidget(available);
    left->addLayout(boxes);
    left->addLayout(serverButtons);
    left->addWidget(iniButtons);
    left->addWidget(imageTypeGroup_);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(middle_);
    auto* lower = new QHBoxLayout;
    lower->addWidget(roiGroup_);
    lower->addWidget(histogramGroup_);
    right->addLayout(lower);
    right->addLayout(runButtons);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(bottom);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // activated and textEdited fire for user input, not for setCurrentIndex or setText, so Refresh
    // can fill these controls without calling the model back. The camera type and init string are
    // only passed on, with no refresh after them.
    connect(cameras_, &QComboBox::activated, this, [this](int index) { Do([&] { dialog_.SelectCamera(index); }); });
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& t) { Do([&] { dialog_.NameEdited(t.toStdString()); }); });
    connect(type_, &QLineEdit::textEdited, this, [this](const QString& t) { dialog_.TypeEdited(t.toStdString()); });
    connect(initString_, &QLineEdit::textEdited, this,
            [this](const QString& t) { dialog_.InitStringEdited(t.toStdString()); });
    connect(imageTypes_, &QComboBox::activated, this, [this](int index) { Do([&] { dialog_.ImageTypeChosen(index); }); });
    // Comes after the widgets exist: a ProcessMessages call from the model runs Refresh, which
    // writes to them.
    dialog_.Create();
    Refresh();
}

// Searches by visible text, not object name: "Continuous ROI 0" finds the button named
// ContiguousButton. Returns null when no caption matches.
QPushButton* CameraSetupDialog::Button(const QString& caption) const {
    for (QPushButton* b : buttons_) {
        if (b->text() == caption) return b;
    }
    return nullptr;
}

// Steps capture by reference, such as the index of the chosen camera, so they must run before this
// returns and cannot be queued for later. Refresh comes last to show what the step changed.
template <class Step>
void CameraSetupDialog::Do(Step&& step) {
    ToolStep(host_.GetShell(), step);
    Refresh();
}

// The window goes up before the model's Show runs, so messages pumped during that step find it
// already on screen.
void CameraSetupDialog::Open(int left) {
    const bool onTop = dialog_.StayOnTop();
    ShowAt(left, 0, onTop);
    Do([&] { dialog_.Show(); });
}

// Serves the model in the middle of a step, before the refresh at the end of Do. Refreshing ahead
// of the pump means a button the step has just enabled can be clicked during it.
void CameraSetupDialog::ProcessMessages() {
    Refresh();
    host_.ProcessMessages();
}

// Relies on Refresh having set showing_, which silences the table's handlers. setRowCount drops
// surplus rows with their items and leaves new rows without any; the cell helper creates those on
// first use.
void CameraSetupDialog::ShowRois() {
    const auto& rows = dialog_.Rois().Rows();
    rois_->setRowCount(static_cast<int>(rows.size()));
    // Only cells that differ are set, so a cell being edited keeps its editor.
    const auto cell = [this](int row, int column, const QString& text, bool editable) {
        QTableWidgetItem* item = rois_->item(row, column);
        if (item == nullptr) {
            item = new QTableWidgetItem(text);
            if (!editable) item->setFlags(Qt::ItemIsEnabled);
            rois_->setItem(row, column, item);
        } else if (item->text() != text) {
            item->setText(text);
        }
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        const int row = static_cast<int>(r);
        cell(row, 0, QString::number(row), false);
        for (int c = 0; c < 4; ++c) cell(row, c + 1, Q(rows[r][static_cast<std::size_t>(c)]), true);
    }
}

void CameraSetupDialog::Refresh() {
    // Stays set until the last line of the function. An early return added in between would have
    // to clear it, or later ROI edits would be ignored.
    showing_ = true;
    const Korvane::CameraSetupControls& c = dialog_.Controls();
    ShowCombo(cameras_, dialog_.Cameras());
    ShowCombo(imageTypes_, dialog_.ImageTypes());
    const auto text = [](QLineEdit* edit, const std::string& value) {
        // setText moves the cursor to the end, so equal text is left alone. Otherwise each key
        // typed in the middle of the camera name, which refreshes through Do, would throw the
        // cursor to the end.
        if (edit->text() != Q(value)) edit->setText(Q(value));
    };
    text(name_, dialog_.CameraName());
    text(type_, dialog_.CameraType());
    text(initString_, dialog_.InitString());
    cameras_->setEnabled(c.cameraBox);
    name_->setEnabled(c.nameBoxes);
    type_->setEnabled(c.nameBoxes);
    initString_->setEnabled(c.initStringBox && c.nameBoxes);
    imageTypeGroup_->setEnabled(c.imageTypeGroup);
    roiGroup_->setEnabled(c.roiGroup);
    // These captions are the keys for Button and must match the constructor's texts to the letter.
    // One without a match is passed over, and that button keeps its previous state.
    const std::pair<const char*, bool> enabled[] = {
        {"Install", c.install},       {"Remove", c.remove},          {"Add", c.add},
        {"Delete", c.del},            {"Close", c.close},            {"AddROI", c.addRoi},
        {"RemoveROI", c.removeRoi},   {"SnapshotROIs", c.snapshot},  {"Continuous ROI 0", c.continuous},
        {"Stop continuous Cntr+Y", c.stopContinuous},                {"Refresh", c.refresh}};
    for (const auto& [caption, on] : enabled) {
        if (QPushButton* b = Button(caption)) b->setEnabled(on);
    }
    {
        // setChecked emits toggled when the value changes, which would report the model's own
        // value to AutoRefreshClicked as a click.
        const QSignalBlocker quiet(autoRefresh_);
        autoRefresh_->setChecked(dialog_.AutoRefresh());
    }
    camInfo_->setPlainText(Q([&] {
        std::string all;
        for (const auto& line : dialog_.CamInfo()) all += line + "\n";
        return all;
    }()));
    middle_->setCurrentWidget(dialog_.CamInfoVisible() ? static_cast<QWidget*>(camInfoBox_) : params_);
    params_->Sync();
    ShowRois();
    histogram_->setVisible(dialog_.HistogramVisible());
    average_->setVisible(dialog_.HistogramVisible());
    average_->setText(QString::number(dialog_.Average()));
    histogram_->Redraw();
    // The frame in the area grows with what the dialog shows (the parameter rows' range labels).
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        // Adds only the shortfall on each axis, so the frame can grow here but not shrink. A
        // minimum hint of 620x500 against a size of 600x520 differs by (20, -20); expandedTo makes
        // that (20, 0), and a 610x550 frame becomes 630x550.
        const QSize needed = frame->size() + (minimumSizeHint() - size()).expandedTo(QSize(0, 0));
        if (needed != frame->size()) frame->resize(needed);
    }
    showing_ = false;
}

// The Close button arrives here as well, after its model step. Ignoring the event keeps the window
// open.
void CameraSetupDialog::closeEvent(QCloseEvent* event) {
    if (!dialog_.CanClose()) {
        event->ignore();
        return;
    }
    ToolWindow::closeEvent(event);
}

}  // namespace KorvaneQt
