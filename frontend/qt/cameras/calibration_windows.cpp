/*
 * Connects two Qt windows to the dialog objects that hold their texts and carry out their work.
 * Typing is copied into the dialog's edit models, and button clicks run dialog steps. In the
 * calibration window, Refresh then copies the models, grids and button states back to the widgets,
 * with showing_ set so that its own cell changes are not taken for the user's. Closing either
 * window stores its settings and only hides it, so it can be shown again with its state.
 */
#include "frontend/qt/cameras/calibration_windows.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

std::vector<Korvane::FileFilter> CalibrationFileFilters() {
    return {{"Camera calibration (*.txt)", "*.txt"}, {"All files (*.*)", "*.*"}};
}

namespace {

// A group "<caption>" with a file box and its Open and Save buttons.
QGroupBox* FileGroup(const char* caption, QLineEdit* edit, QPushButton* open, QPushButton* save) {
    // Created without a parent; it gets one when the layout that receives it is installed on the
    // window.
    auto* group = new QGroupBox(caption);
    auto* layout = new QHBoxLayout(group);
    layout->addWidget(edit);
    layout->addWidget(open);
    layout->addWidget(save);
    return group;
}

// Starts with a single row, as ShowGrid sets the real row count from the data.
QTableWidget* Grid(const QStringList& headings, int width) {
    auto* grid = new QTableWidget(1, static_cast<int>(headings.size()));
    grid->setHorizontalHeaderLabels(headings);
    grid->verticalHeader()->setDefaultSectionSize(20);
    for (int c = 0; c < grid->columnCount(); ++c) grid->setColumnWidth(c, width);
    return grid;
}

// Brings the grid to the given rows, reusing existing items and touching only cells whose text
// differs. Each change still raises itemChanged, so the caller sets showing_ around it.
void ShowGrid(QTableWidget* grid, const auto& rows) {
    grid->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            QTableWidgetItem* item = grid->item(static_cast<int>(r), static_cast<int>(c));
            if (item == nullptr) {
                // The grid takes ownership of the new item.
                grid->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(Q(rows[r][c])));
            } else if (item->text() != Q(rows[r][c])) {
                item->setText(Q(rows[r][c]));
            }
        }
    }
}

}  // namespace

CamCalibWindow::CamCalibWindow(Korvane::Shell& shell, Korvane::TInitFile& ini, Korvane::RequestLink& requests,
                               Korvane::Prompt& prompt, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      shell_(shell),
      prompt_(prompt),
      dialog_(shell, ini, requests, [this] {
          // The grids show each generation; Stop and Close are seen between them.
          Refresh();
          // Handles waiting events in the middle of a run, so slots of this window can be entered
          // while the Start step is still on the stack.
          QCoreApplication::processEvents();
      }) {
    setObjectName("CamCalibForm");
    setWindowTitle("Camera Calibration");
    coords_ = Grid({"pixel coordinates", "world coordinates", "calculated"}, 130);
    coords_->setObjectName("CoordSG");
    params_ = Grid({"parameter", "value", "minimum", "maximum"}, 80);
    params_->setObjectName("ParamsSG");
    // Makes a line edit tied to a model and lists the pair in edits_ for Refresh. textEdited
    // reports typing but not setText, so a refresh does not write back into the model. The model
    // is held by reference and has to live as long as the window, as the members of dialog_ do.
    const auto edit = [this](const char* name, Korvane::EditModel& model, bool readOnly = false) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        edits_.emplace_back(e, &model);
        connect(e, &QLineEdit::textEdited, this, [this, &model](const QString& t) { model.text = t.toStdString(); });
        return e;
    };
    // Makes a button whose click runs the work through Do, so the widgets are refreshed after it.
    const auto button = [this](const char* caption, const char* name, std::function<void()> work) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, work] { Do(work); });
        return b;
    };
    // Wraps a reader in a file question; an empty name means that nothing was chosen, and the
    // reader is not called.
    const auto open = [this](std::function<void(const std::string&)> read) {
        return [this, read] {
            const std::string file = AskOpen();
            if (!file.empty()) read(file);
        };
    };
    // Holds the box by reference, so the proposed name is the text at the time of the click, not
    // at construction. The closure outlives this call, so the box has to be a member of dialog_.
    const auto save = [this](Korvane::EditModel& box, std::function<void(const std::string&)> write) {
        return [this, &box, write] {
            const std::string file = AskSave(box.text);
            if (!file.empty()) write(file);
        };
    };
    using C = Korvane::CamCalibDialog;
    QLineEdit* numCoords = edit("NumCoordsEdit", dialog_.numCoords);
    // A second slot on the same signal. Slots run in the order they were connected, so the model
    // already holds the new text when NumCoordsEdited is called.
    connect(numCoords, &QLineEdit::textEdited, this,
            [this](const QString& t) { Do([&] { dialog_.NumCoordsEdited(t.toStdString()); }); });
    auto* left = new QVBoxLayout;
    left->addWidget(coords_);
    auto* count = new QHBoxLayout;
    count->addWidget(new QLabel("number of coordinates "));
    count->addWidget(numCoords);
    left->addLayout(count);
    left->addWidget(FileGroup(
        "Pixel coordinate file", edit("PixelEdit", dialog_.pixelFile),
        button("Open", "PixelOpenButton", open([this](const std::string& f) { dialog_.OpenCoords(C::PixelColumn, f); })),
        button("Save", "PixelSaveButton",
               save(dialog_.pixelFile, [this](const std::string& f) { dialog_.SaveCoords(C::PixelColumn, f); }))));
    left->addWidget(FileGroup(
        "World coordinate file", edit("WorldEdit", dialog_.worldFile),
        button("Open", "WorldOpenButton", open([this](const std::string& f) { dialog_.OpenCoords(C::WorldColumn, f); })),
        button("Save", "WorldSaveButton",
               save(dialog_.worldFile, [this](const std::string& f) { dialog_.SaveCoords(C::WorldColumn, f); }))));
    auto* right = new QVBoxLayout;
    right->addWidget(params_);
    right->addWidget(FileGroup(
        "Calibration file", edit("CalFileEdit", dialog_.calFile),
        button("Open", "CalibFileOpenButton", open([this](const std::string& f) { dialog_.OpenCalibration(f); })),
        button("Save", "CalibFileSaveButton",
               save(dialog_.calFile, [this](const std::string& f) { dialog_.SaveCalibration(f); }))));
    right->addWidget(FileGroup(
        "MinMax file", edit("MinMaxEdit", dialog_.minMaxFile),
        button("Open", "MinMaxOpenButton", open([this](const std::string& f) { dialog_.OpenMinMax(f); })),
        button("Save", "MinMaxSaveButton",
               save(dialog_.minMaxFile, [this](const std::string& f) { dialog_.SaveMinMax(f); }))));

    // Has to exist before the fields table below, which places it in the settings grid.
    init_ = new QComboBox;
    init_->setObjectName("InitCB");
    // activated is raised by the user's choice only, so setting the box from the program does not
    // come back here.
    connect(init_, &QComboBox::activated, this, [this](int index) {
        dialog_.init.itemIndex = index;
        dialog_.init.text = init_->itemText(index).toStdString();
    });
    auto* settings = new QGridLayout;
    const std::pair<const char*, QWidget*> fields[] = {
        {"image height", edit("HeightEdit", dialog_.height)},     {"image width", edit("WidthEdit", dialog_.width)},
        {"mean error", edit("MeanErrorEdit", dialog_.meanError)}, {"max error", edit("MaxErrorEdit", dialog_.maxError)},
        {"min error", edit("MinErrorEdit", dialog_.minError)},    {"max generations", edit("MaxGenEdit", dialog_.maxGen)},
        {"population size", edit("PopSizeEdit", dialog_.popSize)}, {"initialize", init_},
        {"generation", edit("GenerationEdit", dialog_.generation, true)}};
    // Lays the fields out three to a pair of rows, label above widget. Field 4, "min error", has
    // its label in row 2, column 1 and its edit in row 3 below.
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        settings->addWidget(new QLabel(fields[i].first), static_cast<int>(i / 3) * 2, static_cast<int>(i % 3));
        settings->addWidget(fields[i].second, static_cast<int>(i / 3) * 2 + 1, static_cast<int>(i % 3));
    }
    auto* details = new QGroupBox("Details");
    auto* detailsLayout = new QGridLayout(details);
    const std::pair<const char*, QWidget*> detailFields[] = {
        {"mutation propability", edit("MutationPEdit", dialog_.mutationP)},
        {"delta propablity", edit("DeltaPEdit", dialog_.deltaP)},
        {"micro propability", edit("MicroPEdit", dialog_.microP)},
        {"trace", edit("TraceEdit", dialog_.trace)},
        {"trace file", edit("TraceFileEdit", dialog_.traceFile)}};
    // All of these share one pair of rows: labels in row 0, edits in row 1.
    for (std::size_t i = 0; i < std::size(detailFields); ++i) {
        detailsLayout->addWidget(new QLabel(detailFields[i].first), 0, static_cast<int>(i));
        detailsLayout->addWidget(detailFields[i].second, 1, static_cast<int>(i));
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(button("Start calibration", "StartButton", [this] { dialog_.StartClicked(); }));
    buttons->addWidget(button("Stop calibration", "StopButton", [this] { dialog_.StopClicked(); }));
    buttons->addStretch();
    auto* close = new QPushButton("Close");
    close->setObjectName("CloseButton");
    // Connected directly instead of through the button helper, so no Refresh follows once the
    // window is hidden.
    connect(close, &QPushButton::clicked, this, [this] {
        dialog_.CloseClicked();
        // The local button pointer is also called close, so this-> is needed to reach the window's
        // method, which leads to closeEvent.
        this->close();
    });
    buttons->addWidget(close);

    auto* grids = new QHBoxLayout;
    grids->addLayout(left);
    grids->addLayout(right);
    // Installing this layout makes the window the ancestor of the widgets collected above, which
    // findChild needs in Refresh.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grids);
    layout->addLayout(settings);
    layout->addWidget(details);
    layout->addLayout(buttons);

    connect(coords_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Cells filled by Refresh raise the same signal; without the test they would be written
        // back to the dialog as if typed.
        if (!showing_) dialog_.SetCoordCell(item->row(), item->column(), item->text().toStdString());
    });
    connect(params_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!showing_) dialog_.SetParamCell(item->row(), item->column(), item->text().toStdString());
    });
    coords_->setMinimumSize(420, 240);
    params_->setMinimumSize(350, 240);
    // Comes last because Refresh needs the grids, the combo box and both named buttons in place.
    dialog_.Create();
    Refresh();
}

// Looks the button up by object name through all nested children and gives null for an unknown
// name. The names set in the constructor therefore have to match those used in Refresh.
QPushButton* CamCalibWindow::Button(const QString& objectName) const { return findChild<QPushButton*>(objectName); }

QLineEdit* CamCalibWindow::Edit(const QString& objectName) const { return findChild<QLineEdit*>(objectName); }

// Runs one user action through ToolStep and then shows the resulting state. It can be entered
// again during a run, for instance by Stop while Start has not returned yet.
template <class Step>
void CamCalibWindow::Do(Step&& step) {
    // The calibration run refreshes the window between its generations.
    ToolStep(shell_, [&] { step(); });
    Refresh();
}

std::string CamCalibWindow::AskOpen() const {
    // Only the first of several chosen files is used; an empty string stands for no choice.
    const auto files = prompt_.OpenFileNames(CalibrationFileFilters());
    return files.empty() ? std::string() : files.front();
}

std::string CamCalibWindow::AskSave(const std::string& proposed) const {
    Korvane::SaveDialog dialog;
    dialog.filters = CalibrationFileFilters();
    dialog.defaultExtension = "txt";
    dialog.fileName = proposed;
    return prompt_.SaveFileName(dialog);
}

// Copies the dialog's state to the widgets, for a finished step as well as between generations.
// showing_ is a plain flag, so it has to stay set until both grids are filled.
void CamCalibWindow::Refresh() {
    showing_ = true;
    for (const auto& [edit, model] : edits_) {
        // Setting a text moves the cursor to the end, so a box that already matches its model is
        // left alone and typing in its middle is not disturbed.
        if (edit->text() != Q(model->text)) edit->setText(Q(model->text));
    }
    ShowCombo(init_, dialog_.init);
    ShowGrid(coords_, dialog_.Coords());
    ShowGrid(params_, dialog_.Params());
    Button("StartButton")->setEnabled(dialog_.StartEnabled());
    Button("StopButton")->setEnabled(dialog_.StopEnabled());
    showing_ = false;
}

void CamCalibWindow::closeEvent(QCloseEvent* event) {
    ToolStep(shell_, [&] { dialog_.WriteSettings(); });
    // The window is kept; a run still going ends after its generation.
    dialog_.StopClicked();
    // Hiding and then ignoring the event keeps Qt from closing the window itself, so the object
    // and its dialog remain usable.
    hide();
    event->ignore();
}

// --- Pixel to world

PixelToWorldWindow::PixelToWorldWindow(Korvane::Shell& shell, Korvane::TInitFile& ini, Korvane::RequestLink& requests,
                                       Korvane::Prompt& prompt, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      shell_(shell),
      prompt_(prompt),
      dialog_(ini, requests) {
    setObjectName("PixelToWorldCForm");
    setWindowTitle("Pixel to world coordinate");
    pixel_ = new QLineEdit;
    pixel_->setObjectName("pixelEdit");
    file_ = new QLineEdit;
    file_->setObjectName("fileEdit");
    // The name cannot be typed; a mouse press on the box opens the file question through the event
    // filter installed next.
    file_->setReadOnly(true);
    file_->installEventFilter(this);
    ok_ = new QPushButton("Ok");
    ok_->setObjectName("OkButton");
    auto* close = new QPushButton("Close");
    close->setObjectName("CloseButton");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("pixel coordinate"), 0, 0);
    layout->addWidget(pixel_, 0, 1);
    layout->addWidget(new QLabel("camcalib file "), 1, 0);
    layout->addWidget(file_, 1, 1);
    layout->addWidget(ok_, 2, 0);
    layout->addWidget(close, 2, 1);
    connect(pixel_, &QLineEdit::textEdited, this, [this](const QString& t) { dialog_.pixel.text = t.toStdString(); });
    // Unlike the calibration window, nothing is copied back to the boxes after the step.
    connect(ok_, &QPushButton::clicked, this, [this] { ToolStep(shell_, [&] { dialog_.OkClicked(); }); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Create runs before the texts are copied, so the boxes show what it has put into the models.
    dialog_.Create();
    pixel_->setText(Q(dialog_.pixel.text));
    file_->setText(Q(dialog_.file.text));
}

// Turns a mouse press on the file box into a file question. Returning true consumes the press even
// when no file was chosen, in which case the old name stays. Other events go on to the base class.
bool PixelToWorldWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == file_ && event->type() == QEvent::MouseButtonPress) {
        const auto files = prompt_.OpenFileNames(CalibrationFileFilters());
        if (!files.empty()) {
            dialog_.file.text = files.front();
            file_->setText(Q(files.front()));
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void PixelToWorldWindow::closeEvent(QCloseEvent* event) {
    // The settings are written from the dialog's models, which typing and the file question keep
    // up to date.
    dialog_.WriteSettings();
    hide();
    event->ignore();
}

}  // namespace KorvaneQt
