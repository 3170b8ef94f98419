/*
 * Builds the form and keeps its widgets in step with dialog_, which holds the settings and does
 * the work. Buttons, lists and most edits run their step through Do, which ends in Refresh, and
 * Refresh copies dialog_ back into the widgets. During a run dialog_ calls back into the window,
 * which refreshes and processes events, so handlers can execute inside the handler that started
 * the run. Activation and closing therefore test dialog_.Running() first. Two other members guard
 * the flow: showing_ mutes the table's signals while Refresh fills it, and activations_ lets Open
 * tell whether showing the window already activated it.
 */
#include "frontend/qt/multicore/mcp_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

// The callback handed to dialog_ calls Refresh, which uses widgets created in the body below, so
// it must not run before the constructor has finished.
McpWindow::McpWindow(Korvane::Shell& shell, Korvane::TInitFile& ini, Korvane::RequestLink& requests,
                     Korvane::Prompt& prompt, ToolPlacement placement, QWidget* parent)
    : ToolWindow(std::move(placement), parent),
      shell_(shell),
      prompt_(prompt),
      dialog_(ini, requests, [this] {
          // Between the rounds of a run: the window shows its counts, and Abort is seen.
          Refresh();
          // Clicks, key presses and close requests are delivered from here while the run is still
          // on the stack, so whatever they trigger must cope with a run in progress.
          QCoreApplication::processEvents();
      }) {
    setObjectName("MCPForm");
    setWindowTitle(Korvane::McpDialog::kCaption);
    // Makes an edit and pairs it in edits_ with the model text that Refresh shows. textEdited
    // reports only the user's typing, not setText, so Refresh does not set off the handler. With a
    // null `changed` the typed text is just stored in the model, with no step and no refresh. The
    // handler keeps a reference to the model, which must live as long as the window, as members of
    // dialog_ do.
    const auto edit = [this](const char* name, Korvane::EditModel& model, void (Korvane::McpDialog::*changed)(const std::string&),
                             bool readOnly = false) {
        auto* e = new QLineEdit;
        e->setObjectName(name);
        e->setReadOnly(readOnly);
        e->setEnabled(!readOnly);
        edits_.emplace_back(e, &model);
        connect(e, &QLineEdit::textEdited, this, [this, &model, changed](const QString& t) {
            if (changed == nullptr) {
                model.text = t.toStdString();
                return;
            }
            Do([&] { (dialog_.*changed)(t.toStdString()); });
        });
        return e;
    };
    // The work is copied into the handler, so a temporary lambda may be passed. Each click goes
    // through Do and so ends with a refresh of the whole window.
    const auto button = [this](const char* caption, const char* name, std::function<void()> work) {
        auto* b = new QPushButton(caption);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, [this, work] { Do(work); });
        return b;
    };
    using D = Korvane::McpDialog;
    nested_ = new QComboBox;
    nested_->setObjectName("NestedParCB");
    enabled_ = new QComboBox;
    enabled_->setObjectName("EnabledCB");
    // activated is emitted for the user's choice only, so Refresh can set the current entry of
    // either list without starting a step.
    connect(nested_, &QComboBox::activated, this,
            [this](int i) { Do([&] { dialog_.NestedChosen(nested_->itemText(i).toStdString()); }); });
    connect(enabled_, &QComboBox::activated, this,
            [this](int i) { Do([&] { dialog_.EnabledChosen(enabled_->itemText(i).toStdString()); }); });

    auto* general = new QGroupBox("MCP General");
    auto* generalLayout = new QGridLayout(general);
    const std::pair<const char*, QWidget*> fields[] = {
        {"Nr of cores", edit("NrOfCoresEdit", dialog_.nrOfCores, nullptr, true)},
        {"Nr of threads", edit("NrOfThreadsEdit", dialog_.nrOfThreads, &D::ThreadsEdited)},
        {"Affinity mask", edit("AffinityMaskEdit", dialog_.affinityMask, &D::AffinityMaskEdited)},
        {"Nested parallelism", nested_},
        {"Auto Multi Core", enabled_}};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        generalLayout->addWidget(new QLabel(fields[i].first), static_cast<int>(i), 0);
        generalLayout->addWidget(fields[i].second, static_cast<int>(i), 1);
    }
    auto* autoGroup = new QGroupBox("  Auto Multi Core");
    auto* autoLayout = new QGridLayout(autoGroup);
    autoLayout->addWidget(new QLabel("Threshold"), 0, 0);
    autoLayout->addWidget(edit("ThresholdEdit", dialog_.threshold, &D::ThresholdEdited), 0, 1);
    autoLayout->addWidget(new QLabel("Image size"), 1, 0);
    autoLayout->addWidget(edit("SizeEdit", dialog_.imageSize, &D::ImageSizeEdited), 1, 1);
    autoLayout->addWidget(new QLabel("Gain"), 2, 0);
    autoLayout->addWidget(edit("GainEdit", dialog_.gain, &D::GainEdited), 2, 1);
    autoLayout->addWidget(new QLabel("Last"), 3, 0);
    autoLayout->addWidget(edit("LastEdit", dialog_.last, nullptr, true), 3, 1);
    autoLayout->addWidget(button("Calibrate", "CalibrateButton", [this] { dialog_.CalibrateClicked(); }), 4, 0);
    auto* repeat = new QHBoxLayout;
    repeat->addWidget(new QLabel("repeat"));
    repeat->addWidget(edit("AutoMCPRepeatEdit", dialog_.autoMcpRepeat, nullptr));
    autoLayout->addLayout(repeat, 4, 1);
    // Beside the general fields, so the table fits below them in the area.
    const int fieldRows = static_cast<int>(std::size(fields));
    // The group sits in column 2 and spans the five field rows, 0 to 4; the file buttons then take
    // row 5 across all three columns.
    generalLayout->addWidget(autoGroup, 0, 2, fieldRows, 1);
    auto* files = new QHBoxLayout;
    files->addWidget(button("Refresh", "RefreshButton", [this] { dialog_.RefreshClicked(); }));
    // An empty result means nothing was chosen, and dialog_ is left alone. If several names come
    // back, only the first is opened.
    files->addWidget(button("Open", "OpenButton", [this] {
        const auto chosen = prompt_.OpenFileNames({{"Text files (*.txt)", "*.txt"}, {"All files (*.*)", "*.*"}});
        if (!chosen.empty()) dialog_.OpenFile(chosen.front());
    }));
    files->addWidget(button("Save", "SaveButton", [this] {
        Korvane::SaveDialog save;
        save.filters = {{"Text files (*.txt)", "*.txt"}, {"All files (*.*)", "*.*"}};
        save.defaultExtension = "txt";
        save.fileName = Korvane::McpDialog::kCalibFile;
        const std::string chosen = prompt_.SaveFileName(save);
        if (!chosen.empty()) dialog_.SaveFile(chosen);
    }));
    generalLayout->addLayout(files, fieldRows, 0, 1, 3);

    advanced_ = new QCheckBox("Advanced");
    advanced_->setObjectName("AdvancedCB");
    // ApplyAdvanced follows the step because it reads dialog_.advanced, which must have its new
    // value by then.
    connect(advanced_, &QCheckBox::toggled, this, [this](bool on) {
        Do([&] { dialog_.AdvancedClicked(on); });
        ApplyAdvanced();
    });

    table_ = new QTableWidget(0, 4);
    table_->setObjectName("CalibSG");
    table_->setHorizontalHeaderLabels({"Operator", "Best", "Last", "Default"});
    const int widths[] = {206, 80, 80, 80};
    for (int c = 0; c < 4; ++c) table_->setColumnWidth(c, widths[c]);
    table_->verticalHeader()->setDefaultSectionSize(20);
    table_->setMinimumSize(490, 220);
    // itemChanged also fires when code fills or alters a cell. Without the showing_ test, Refresh
    // would write the values it is displaying back into dialog_ one by one.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!showing_) dialog_.SetCell(item->row(), item->column(), item->text().toStdString());
    });
    // The row is -1 when the table has no current cell, for instance after its last row is
    // removed; that is not passed on.
    connect(table_, &QTableWidget::currentCellChanged, this, [this](int row, int, int, int) {
        if (!showing_ && row >= 0) dialog_.SetCurrentRow(row);
    });
    tableGroup_ = new QGroupBox("MCP Calibration Table");
    tableGroup_->setObjectName("MCPCalibTabGB");
    auto* tableLayout = new QGridLayout(tableGroup_);
    tableLayout->addWidget(table_, 0, 0, 1, 6);
    tableLayout->addWidget(button("Optimize", "OptimizeButton", [this] { dialog_.OptimizeClicked(); }), 1, 0);
    tableLayout->addWidget(button("Optimize All", "OptimizeAllButton", [this] { dialog_.OptimizeAllClicked(); }), 1, 1);
    tableLayout->addWidget(new QLabel("repeat"), 1, 2);
    tableLayout->addWidget(edit("RepeatEdit", dialog_.repeat, nullptr), 1, 3);
    tableLayout->addWidget(button("Set", "SetButton", [this] { dialog_.SetClicked(); }), 2, 0);
    tableLayout->addWidget(button("Default", "DefaultButton", [this] { dialog_.DefaultClicked(); }), 2, 1);
    tableLayout->addWidget(button("Zeros", "ZerosButton", [this] { dialog_.ZerosClicked(); }), 2, 2);
    tableLayout->addWidget(button("Defaults", "DefaultsButton", [this] { dialog_.DefaultsClicked(); }), 2, 3);

    done_ = new QPushButton("Done");
    done_->setObjectName("DoneButton");
    connect(done_, &QPushButton::clicked, this, &QWidget::close);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(advanced_);
    bottom->addStretch();
    bottom->addWidget(StayOnTopBox());
    bottom->addWidget(done_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(general);
    layout->addWidget(tableGroup_);
    layout->addLayout(bottom);
    // Ties the window to the layout's size hint, so it shrinks and grows as the calibration table
    // is hidden and shown, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    ApplyAdvanced();
}

// Cuts every connection from the frame to this window, not just the one made by WatchFrame. It has
// to happen here, while the object is still a complete McpWindow.
McpWindow::~McpWindow() {
    // The frame still tells its state changes while the window goes: no longer to this one.
    if (QWidget* frame = parentWidget()) disconnect(frame, nullptr, this, nullptr);
}

// These lookups go by object name and give null when no child of that type has it. Refresh uses
// three of the buttons without a null test, so the names given in the constructor must stay the
// same as those used there.
QLineEdit* McpWindow::Edit(const QString& objectName) const { return findChild<QLineEdit*>(objectName); }
QComboBox* McpWindow::Combo(const QString& objectName) const { return findChild<QComboBox*>(objectName); }
QPushButton* McpWindow::Button(const QString& objectName) const { return findChild<QPushButton*>(objectName); }

template <class Step>
void McpWindow::Do(Step&& step) {
    // The refresh comes after the step, so side effects on other fields show too: typing a thread
    // count, say, can alter any other text or caption that dialog_ derives from it.
    ToolStep(shell_, step);
    Refresh();
}

void McpWindow::Open(bool stayOnTop) {
    dialog_.Show();
    Refresh();
    // The count is taken before showing. If ShowAt activates the window, activations_ goes from,
    // say, 0 to 1 and the settings have already been read; if it is still 0 afterwards, Activated
    // is called directly. Either way the first display reads them.
    const int before = activations_;
    ShowAt(40, 20, stayOnTop);
    WatchFrame();
    // Showing activates the window, which refreshes it; otherwise it is refreshed here.
    if (activations_ == before) Activated();
}

// Called both from Open and on every change of parent, so the same frame may be met repeatedly;
// UniqueConnection keeps one connection. That works only with a member function as the slot, as Qt
// cannot recognise a repeated lambda. Without an MDI frame as parent nothing is connected.
void McpWindow::WatchFrame() {
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        connect(frame, &QMdiSubWindow::windowStateChanged, this, &McpWindow::FrameStateChanged, Qt::UniqueConnection);
    }
}

// Only the step from inactive to active counts. Maximising a frame that is already active has the
// flag in both states and is ignored.
void McpWindow::FrameStateChanged(Qt::WindowStates before, Qt::WindowStates now) {
    if (!(before & Qt::WindowActive) && (now & Qt::WindowActive)) Activated();
}

// The count rises even when the rest is skipped, since Open only asks whether an activation
// arrived. Reading the settings again is held back during a run, whose event processing can
// deliver activations in the middle of its work.
void McpWindow::Activated() {
    ++activations_;
    if (dialog_.Running() || isHidden()) return;
    Do([&] { dialog_.RefreshClicked(); });
}

// The order matters: the table's visibility changes the size hint, the window then adopts it, and
// the frame is fitted around the window last. When this is a window of its own, its parent is not
// a frame around it and must not be resized.
void McpWindow::ApplyAdvanced() {
    tableGroup_->setVisible(dialog_.advanced);
    adjustSize();
    if (auto* frame = parentWidget(); frame != nullptr && !isWindow()) frame->adjustSize();
}

bool McpWindow::event(QEvent* event) {
    // Every activation reads the settings again: of the frame in the area, or of the window
    // staying on top.
    if (event->type() == QEvent::ParentChange) WatchFrame();
    const bool handled = ToolWindow::event(event);
    // Qt sends WindowActivate to child widgets as well when their top-level window becomes active.
    // The isWindow test leaves those to FrameStateChanged, so that activating the main window does
    // not count as activating this one.
    if (event->type() == QEvent::WindowActivate && isWindow()) Activated();
    return handled;
}

// Copies the state of dialog_ into the widgets, with showing_ set throughout so that the table's
// handlers stay quiet. Edits are written only where the text differs, because setText moves the
// cursor to the end and would disturb someone typing in the middle of a number.
void McpWindow::Refresh() {
    showing_ = true;
    for (const auto& [edit, model] : edits_) {
        if (edit->text() != Q(model->text)) edit->setText(Q(model->text));
    }
    ShowCombo(nested_, dialog_.nested);
    ShowCombo(enabled_, dialog_.enabled);
    if (nested_->currentIndex() < 0) nested_->setCurrentText(Q(dialog_.nested.text));
    if (enabled_->currentIndex() < 0) enabled_->setCurrentText(Q(dialog_.enabled.text));
    Button("CalibrateButton")->setText(Q(dialog_.CalibrateCaption()));
    Button("OptimizeButton")->setText(Q(dialog_.OptimizeCaption()));
    Button("OptimizeAllButton")->setText(Q(dialog_.OptimizeAllCaption()));
    done_->setEnabled(dialog_.DoneEnabled());
    {
        // toggled fires for changes made by code too; unblocked, it would run Do and so enter
        // Refresh again from within itself.
        const QSignalBlocker quiet(advanced_);
        advanced_->setChecked(dialog_.advanced);
    }
    const auto& rows = dialog_.Table();
    table_->setRowCount(static_cast<int>(rows.size()));
    // Existing items are reused and changed only where their text differs. Rows that setRowCount
    // has just added have no items yet; setItem hands the new ones to the table, which owns and
    // deletes them.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < 4; ++c) {
            QTableWidgetItem* item = table_->item(static_cast<int>(r), static_cast<int>(c));
            if (item == nullptr) {
                table_->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(Q(rows[r][c])));
            } else if (item->text() != Q(rows[r][c])) {
                item->setText(Q(rows[r][c]));
            }
        }
    }
    // The cursor moves only when the row differs, so a refresh keeps the column the user is in. A
    // row beyond the end of the table is not selected.
    if (dialog_.CurrentRow() < table_->rowCount() && table_->currentRow() != dialog_.CurrentRow()) {
        table_->setCurrentCell(dialog_.CurrentRow(), 0);
    }
    showing_ = false;
}

void McpWindow::closeEvent(QCloseEvent* event) {
    // A run's loop is inside this window's handlers: it must end first.
    if (dialog_.Running()) {
        // Ignoring the event keeps the window open. The Done button also arrives here, through
        // close().
        event->ignore();
        return;
    }
    ToolWindow::closeEvent(event);
}

}  // namespace KorvaneQt
