/*
 * Builds two modal dialogs in which the core object dialog_ holds the state and the widgets only
 * mirror it. A user's change goes from a Qt signal to Do, which runs the step on dialog_ through
 * ToolStep and then has Refresh write the model's state back to the widgets. Typing in the source,
 * destination and extra fields skips Do and just stores the text. The templates at the top serve
 * both views; each constructor adds the rows that only its dialog has.
 */
#include "frontend/qt/masks/binary_mask_dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "frontend/qt/masks/mask_dialog_parts.h"
#include "frontend/qt/masks/mask_grid.h"
#include "frontend/qt/tools/tool_layouts.h"

namespace KorvaneQt {

namespace {

// The controls both dialogs have, and the layout of the size and the origin.
MaskControls MakeControls(QGridLayout& geometry) {
    // Only the size and origin boxes are placed in geometry here; the caller has to lay out the
    // other six controls. The widgets have no parent yet: Qt gives them one when their layout is
    // installed in the dialog.
    MaskControls c;
    c.source = new QLineEdit;
    c.dest = new QLineEdit;
    c.height = new QSpinBox;
    c.width = new QSpinBox;
    c.orgX = new QSpinBox;
    c.orgY = new QSpinBox;
    c.clearAll = new QPushButton("ClearAll");
    c.setAll = new QPushButton("SetAll");
    c.ok = new QPushButton("Ok");
    c.ok->setDefault(true);
    c.cancel = new QPushButton("Cancel");
    geometry.addWidget(new QLabel("Height"), 0, 0);
    geometry.addWidget(c.height, 0, 1);
    geometry.addWidget(new QLabel("Width"), 0, 2);
    geometry.addWidget(c.width, 0, 3);
    geometry.addWidget(new QLabel("OrgX"), 1, 0);
    geometry.addWidget(c.orgX, 1, 1);
    geometry.addWidget(new QLabel("OrgY"), 1, 2);
    geometry.addWidget(c.orgY, 1, 3);
    return c;
}

template <class Dialog>
void ShowControls(const MaskControls& c, const Dialog& d) {
    const QSignalBlocker b1(c.source), b2(c.dest);
    // Setting equal text again would still move the cursor to the end of the field, so it is
    // skipped.
    if (c.source->text() != Q(d.Source())) c.source->setText(Q(d.Source()));
    if (c.dest->text() != Q(d.Dest())) c.dest->setText(Q(d.Dest()));
    ShowSpin(c.height, d.Height());
    ShowSpin(c.width, d.Width());
    ShowSpin(c.orgX, d.OrgX());
    ShowSpin(c.orgY, d.OrgY());
}

// The user's changes of the shared controls go to the dialog's model; `run` refreshes after.
template <class Dialog, class Run>
void ConnectControls(QDialog& view, const MaskControls& c, Dialog& d, Run run) {
    // textEdited fires for typing but not for setText, so ShowControls cannot feed its own text
    // back to the model. These two do not use run, so typing a name causes no refresh.
    QObject::connect(c.source, &QLineEdit::textEdited, &view, [&d](const QString& t) { d.SetSource(t.toStdString()); });
    QObject::connect(c.dest, &QLineEdit::textEdited, &view, [&d](const QString& t) { d.SetDest(t.toStdString()); });
    // valueChanged, unlike textEdited, also fires when code sets the value. A refresh must
    // therefore set these boxes with their signals held back, or it would start a new step from
    // within itself.
    QObject::connect(c.height, &QSpinBox::valueChanged, &view, [&d, run](int v) { run([&] { d.HeightEdited(v); }); });
    QObject::connect(c.width, &QSpinBox::valueChanged, &view, [&d, run](int v) { run([&] { d.WidthEdited(v); }); });
    QObject::connect(c.orgX, &QSpinBox::valueChanged, &view, [&d, run](int v) { run([&] { d.OrgXEdited(v); }); });
    QObject::connect(c.orgY, &QSpinBox::valueChanged, &view, [&d, run](int v) { run([&] { d.OrgYEdited(v); }); });
    QObject::connect(c.clearAll, &QPushButton::clicked, &view, [&d, run] { run([&] { d.ClearAllClicked(); }); });
    QObject::connect(c.setAll, &QPushButton::clicked, &view, [&d, run] { run([&] { d.SetAllClicked(); }); });
    QObject::connect(c.cancel, &QPushButton::clicked, &view, &QDialog::reject);
}

// The grid of set and clear cells with its headers; a click toggles a cell through `run`.
template <class Dialog, class Run>
MaskGridSource CellGrid(Dialog& d, Run run) {
    // The counts include a header row and column, which MaskGridModel takes off again: GridColumns
    // of 4 shows 3 columns, and the first cell is (1, 1). Filling set makes the grid paint cells
    // black or white and use text for the headers alone. As edited stays empty, cells cannot be
    // typed into.
    MaskGridSource source;
    source.columns = [&d] { return d.GridColumns(); };
    source.rows = [&d] { return d.GridRows(); };
    source.text = [&d](int c, int r) { return d.HeaderText(c, r); };
    source.set = [&d](int c, int r) { return d.CellIsSet(c, r); };
    source.clicked = [&d, run](int c, int r) { run([&] { d.CellClicked(c, r); }); };
    return source;
}

}  // namespace

BinMorphDialogView::BinMorphDialogView(Korvane::ToolDesktop& desktop, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), desktop_(desktop), dialog_(desktop) {
    setObjectName("BinMorphForm");
    setWindowTitle("Binary Morphology");
    auto* geometry = new QGridLayout;
    controls_ = MakeControls(*geometry);
    maskBox_ = new QGroupBox("Mask");
    groupBox_ = new QGroupBox;
    hit_ = new QRadioButton("Hit");
    miss_ = new QRadioButton("Miss");
    auto* group = new QHBoxLayout(groupBox_);
    group->addWidget(hit_);
    group->addWidget(miss_);
    // A click comes back through Do, which then refreshes this same grid. The width of 24 equals
    // the row height MaskGrid sets, so the cells are square.
    grid_ = new MaskGrid(CellGrid(dialog_, [this](auto step) { Do(step); }), 24);
    auto* maskLayout = new QVBoxLayout(maskBox_);
    maskLayout->addLayout(geometry);
    auto* row = new QHBoxLayout;
    row->addWidget(groupBox_);
    row->addWidget(controls_.clearAll);
    row->addWidget(controls_.setAll);
    maskLayout->addLayout(row);
    maskLayout->addWidget(grid_, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(NamesLayout(controls_.source, controls_.dest));
    layout->addWidget(maskBox_, 1);
    layout->addLayout(EndsLayout(controls_.ok, controls_.cancel));
    resize(360, 420);
    ConnectControls(*this, controls_, dialog_, [this](auto step) { Do(step); });
    connect(hit_, &QRadioButton::clicked, this,
            [this] { Do([&] { dialog_.GroupChosen(Korvane::BinMorphDialog::Group::Hit); }); });
    connect(miss_, &QRadioButton::clicked, this,
            [this] { Do([&] { dialog_.GroupChosen(Korvane::BinMorphDialog::Group::Miss); }); });
    ConnectOk(*this, controls_.ok, desktop_, [this] { dialog_.OkClicked(); });
}

// Refresh also follows a step whose failure ToolStep has reported, so a widget showing a value the
// model did not take returns to the model's value.
template <class Step>
void BinMorphDialogView::Do(Step&& step) {
    ToolStep(desktop_.GetShell(), step);
    Refresh();
}

bool BinMorphDialogView::ShowModal() {
    Do([&] { dialog_.Show(); });
    // With a main window at x 0 and 1000 wide, a frame of 4 and this dialog 360 wide, the left
    // edge lands at 1000 - 364 - 5 = 631. Without a parent the dialog is not moved.
    PlaceTopRight(*this, 5);
    return exec() == QDialog::Accepted;
}

void BinMorphDialogView::Refresh() {
    setWindowTitle(Q(dialog_.Caption()));
    ShowControls(controls_, dialog_);
    maskBox_->setTitle(Q(dialog_.MaskBoxCaption()));
    groupBox_->setEnabled(dialog_.GroupEnabled());
    const QSignalBlocker b1(hit_), b2(miss_);
    // The radio buttons exclude each other, and Qt ignores unchecking the checked one. Going from
    // Hit to Miss, this line therefore changes nothing, and checking miss_ on the next line is
    // what clears hit_.
    hit_->setChecked(dialog_.SelectedGroup() == Korvane::BinMorphDialog::Group::Hit);
    miss_->setChecked(dialog_.SelectedGroup() == Korvane::BinMorphDialog::Group::Miss);
    grid_->Refresh();
}

RankDialogView::RankDialogView(Korvane::ToolDesktop& desktop, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), desktop_(desktop), dialog_(desktop) {
    setObjectName("RankingForm");
    setWindowTitle("Ranking Operators");
    auto* geometry = new QGridLayout;
    controls_ = MakeControls(*geometry);
    names_ = MakeNameBox();
    add_ = new QPushButton("Add");
    remove_ = new QPushButton("Remove");
    edge_ = new QComboBox;
    extraLabel_ = new QLabel("Extra param");
    extra_ = new QLineEdit;
    grid_ = new MaskGrid(CellGrid(dialog_, [this](auto step) { Do(step); }), 24);
    auto* mask = new QGroupBox("Mask");
    auto* maskLayout = new QVBoxLayout(mask);
    auto* library = new QHBoxLayout;
    library->addWidget(names_, 1);
    library->addWidget(add_);
    library->addWidget(remove_);
    maskLayout->addLayout(library);
    maskLayout->addLayout(geometry);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Edge"));
    row->addWidget(edge_);
    row->addWidget(controls_.clearAll);
    row->addWidget(controls_.setAll);
    maskLayout->addLayout(row);
    maskLayout->addWidget(grid_, 1);
    auto* extra = new QHBoxLayout;
    extra->addWidget(extraLabel_);
    extra->addWidget(extra_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(NamesLayout(controls_.source, controls_.dest));
    layout->addWidget(mask, 1);
    layout->addLayout(extra);
    layout->addLayout(EndsLayout(controls_.ok, controls_.cancel));
    resize(380, 460);
    ConnectControls(*this, controls_, dialog_, [this](auto step) { Do(step); });
    // Typing a name only stores it, while choosing one, Add and Remove run as full steps, so the
    // size, edge and cells are shown anew afterwards.
    ConnectLibrary(*this, names_, add_, remove_, dialog_, [this](auto step) { Do(step); });
    connect(edge_, &QComboBox::activated, this, [this](int index) { Do([&] { dialog_.EdgeSelected(index); }); });
    connect(extra_, &QLineEdit::textEdited, this, [this](const QString& t) { dialog_.SetExtra(t.toStdString()); });
    ConnectOk(*this, controls_.ok, desktop_, [this] { dialog_.OkClicked(); });
}

template <class Step>
void RankDialogView::Do(Step&& step) {
    ToolStep(desktop_.GetShell(), step);
    Refresh();
}

bool RankDialogView::ShowModal() {
    Do([&] { dialog_.Show(); });
    PlaceTopRight(*this, 5);
    return exec() == QDialog::Accepted;
}

void RankDialogView::Refresh() {
    setWindowTitle(Q(dialog_.Caption()));
    ShowControls(controls_, dialog_);
    ShowNames(names_, dialog_.Names());
    ShowCombo(edge_, dialog_.Edge());
    extraLabel_->setText(Q(dialog_.ExtraLabel()));
    // Label and field are shown or hidden together. The text is updated below even while hidden,
    // so it is current when a later step reveals the field.
    extraLabel_->setVisible(dialog_.ExtraShown());
    extra_->setVisible(dialog_.ExtraShown());
    const QSignalBlocker quiet(extra_);
    if (extra_->text() != Q(dialog_.Extra())) extra_->setText(Q(dialog_.Extra()));
    grid_->Refresh();
}

}  // namespace KorvaneQt
