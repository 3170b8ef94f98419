/*
 * Builds the editor window for a class image set or a class feature set and keeps it in step with
 * its model. Input runs one way: a click, a scroll or a typed character is handed to editor_, and
 * a Refresh then reads the model back into the widgets. Buttons, class rows and the scroll bar go
 * through Do, while text fields and feature rows go through bind_, which calls Refresh itself. The
 * refreshing_ flag stops a refresh from starting another one or from being taken for user input.
 */
#include "frontend/qt/classify/class_set_editor_view.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "frontend/qt/support/qt_text.h"
#include "frontend/qt/tools/tool_controls.h"

namespace KorvaneQt {

using Kind = Korvane::ClassSetEditor::Kind;

// Lays out the window once for the given kind, which is not consulted again for the layout
// afterwards. Both the model and the bindings get Refresh as their callback, so a change from
// either side ends in the same redraw.
ClassSetEditorView::ClassSetEditorView(Korvane::ClassDesktop& desktop, Kind kind, ToolPlacement placement,
                                       QWidget* parent)
    : ToolWindow(std::move(placement), parent),
      desktop_(desktop),
      editor_(desktop, kind, [this] { Refresh(); }),
      bind_([this] { Refresh(); }) {
    const bool features = kind == Kind::Feature;
    // The lambdas below capture e by reference. As e is itself a reference to the member editor_,
    // they stay valid after the constructor has returned.
    auto& e = editor_;
    setObjectName(features ? "CFSForm" : "CISForm");
    SetShift(Shift::Vertical);

    auto* fields = new QFormLayout;
    // Bindings without a setter make read-only edits, so the name, the info and the sizes are
    // shown here but cannot be typed over.
    AddRow(fields, "File name", bind_.Edit("NameEdit", [&e] { return e.Name(); }));
    AddRow(fields, "Info", bind_.Edit("InfoEdit", [&e] { return e.Info(); }));
    // Only an image set has a height, a width and a pixel range. For a feature set these edits are
    // not created, so a lookup by name finds nothing.
    if (!features) {
        AddRow(fields, "Image height", bind_.Edit("HeightEdit", [&e] { return e.ImageHeight(); }));
        AddRow(fields, "Image width", bind_.Edit("WidthEdit", [&e] { return e.ImageWidth(); }));
        auto* range = new QHBoxLayout;
        range->addWidget(bind_.Edit("MinPixelEdit", [&e] { return e.MinPixel(); }));
        range->addWidget(bind_.Edit("MaxPixelEdit", [&e] { return e.MaxPixel(); }));
        auto* rangeBox = new QWidget;
        rangeBox->setLayout(range);
        // Without the layout's own margins the two pixel edits line up with the single edits in
        // the rows above.
        range->setContentsMargins(0, 0, 0, 0);
        AddRow(fields, "Min Max pixel value ", rangeBox);
    }

    classGroup_ = new QGroupBox("Class table");
    // The return type must be spelled out: without it the lambda would return a copy of the grid,
    // and the reference handed to the binding would point to a destroyed temporary. Row numbers
    // arrive counted from 1.
    auto* classes = bind_.Grid("ClassTableGrid", [&e]() -> const Korvane::TextGrid& { return e.Classes(); },
                               [this](int row) { Do([&] { editor_.ClassRowClicked(row); }); });
    const int widths[2][3] = {{115, 48, 57}, {107, 40, 72}};
    for (int column = 0; column < 3; ++column) classes->setColumnWidth(column, widths[features ? 1 : 0][column]);
    auto* addClass = Button("AddClassButton", "Add class", [&e] { e.AddClassClicked(); });
    auto* removeClass = Button("RemoveClassButton", "Remove class", [&e] { e.RemoveClassClicked(); });
    // Refresh sets the enabled state of these widgets from ClassTableEnabled. Disabling the group
    // box also disables the grid and the name edit inside it, so they need no entry of their own.
    classControls_ = {classGroup_, addClass, removeClass};
    auto* classLayout = new QGridLayout(classGroup_);
    classLayout->addWidget(classes, 0, 0, 1, 2);
    classLayout->addWidget(bind_.Edit("ClassNameEdit", [&e] { return e.ClassNameEdit(); },
                                      [&e](const std::string& t) { e.ClassNameEdited(t); }),
                           1, 0, 1, 2);
    classLayout->addWidget(addClass, 2, 0);
    classLayout->addWidget(removeClass, 2, 1);

    imageGroup_ = new QGroupBox("Image table");
    const Korvane::BoxSize box = editor_.DesignedBox();
    // The area keeps the designed size while the label inside it, which is in no layout, is
    // resized to the model's picture box on each refresh. A picture of another shape therefore
    // does not move the controls around it.
    auto* pictureArea = new QWidget;
    pictureArea->setFixedSize(box.width, box.height);
    picture_ = new QLabel(pictureArea);
    picture_->setObjectName("Image");
    // The pixmap is stretched to the label, so the size of the box decides how large the image
    // appears, not its pixel count.
    picture_->setScaledContents(true);
    scroll_ = new QScrollBar(Qt::Horizontal);
    scroll_->setObjectName("ImageSB");
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int position) {
        // A position set by Refresh must not come back to the model as a scroll by the user.
        if (!refreshing_) Do([&] { editor_.ImageScrolled(position); });
    });
    auto* index = bind_.Edit("ImageIndexEdit", [&e] { return e.ImageIndex(); });
    // An edit disabled explicitly stays disabled when Refresh enables the group box around it, so
    // the index remains greyed whatever the state of the image table.
    index->setEnabled(false);
    auto* addImage = Button("AddImageButton", "Add image", [&e] { e.AddImageClicked(); });
    auto* removeImage = Button("RemoveImageButton", "Remove image", [&e] { e.RemoveImageClicked(); });
    auto* extract = Button("ExtractImageButton", "Extract image", [&e] { e.ExtractImageClicked(); });
    imageControls_ = {imageGroup_, addImage, removeImage, extract};
    auto* imageLayout = new QGridLayout(imageGroup_);
    imageLayout->addWidget(pictureArea, 0, 0, 1, 2, Qt::AlignCenter);
    imageLayout->addWidget(scroll_, 1, 0, 1, 2);
    imageLayout->addWidget(new QLabel("Image index"), 2, 0);
    imageLayout->addWidget(index, 2, 1);
    imageLayout->addWidget(addImage, 3, 0);
    imageLayout->addWidget(removeImage, 3, 1);
    imageLayout->addWidget(extract, 4, 0);
    imageLayout->addWidget(bind_.Edit("ExtractImageEdit", [&e] { return e.ExtractImage(); },
                                      [&e](const std::string& t) { e.ExtractImageEdited(t); }),
                           4, 1);

    // The tables share the spare width, while the image group gets no stretch because its picture
    // area has a fixed size.
    auto* tables = new QHBoxLayout;
    tables->addWidget(classGroup_, 1);
    tables->addWidget(imageGroup_);
    if (features) {
        auto* featureGroup = new QGroupBox("Feature table");
        auto* featureLayout = new QGridLayout(featureGroup);
        // The row goes straight to the model without Do. The binding refreshes the view
        // afterwards, so the edit below shows the feature name that belongs to the new selection.
        featureLayout->addWidget(bind_.Grid("FeatureTableGrid",
                                            [&e]() -> const Korvane::TextGrid& { return e.Features(); },
                                            [&e](int row) { e.FeatureRowClicked(row); }),
                                 0, 0, 1, 2);
        featureLayout->addWidget(bind_.Edit("FeatureNameEdit", [&e] { return e.FeatureNameEdit(); },
                                            [&e](const std::string& t) { e.FeatureNameEdited(t); }),
                                 1, 0, 1, 2);
        featureLayout->addWidget(Button("AddFeatureButton", "Add feature", [&e] { e.AddFeatureClicked(); }), 2, 0);
        featureLayout->addWidget(Button("RemoveFeatureButton", "Remove feature", [&e] { e.RemoveFeatureClicked(); }),
                                 2, 1);
        auto* script = new QGroupBox("Script");
        auto* scriptLayout = new QHBoxLayout(script);
        // The script name is read-only here and changes only through the model, for instance after
        // the Select button.
        scriptLayout->addWidget(bind_.Edit("ScriptNameEdit", [&e] { return e.ScriptName(); }), 1);
        scriptLayout->addWidget(Button("OpenScriptButton", "Select", [&e] { e.SelectScriptClicked(); }));
        scriptLayout->addWidget(Button("ScriptButton", "Execute", [&e] { e.ExecuteClicked(); }));
        featureLayout->addWidget(script, 3, 0, 1, 2);
        tables->addWidget(featureGroup, 1);
    }

    auto* close = new QPushButton("Close");
    close->setObjectName("CloseButton");
    // The button takes the same path as the window frame: close() leads to closeEvent, where the
    // model can refuse. The explicit this is needed because the local variable close hides the
    // method.
    connect(close, &QPushButton::clicked, this, [this] { this->close(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(StayOnTopBox());
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(tables, 1);
    layout->addLayout(bottom);
    if (features) {
        resize(820, 490);
    } else {
        resize(500, 450);
    }
    // The first fill has to come last, since Refresh uses scroll_ and picture_ without a null
    // check and reads the widget lists filled above.
    Refresh();
}

// The step runs inside ToolStep with the desktop's shell, and the view is refreshed once that
// returns, even if the model did not report a change. The body stands in this file, so only code
// in this file can instantiate it.
template <class Step>
void ClassSetEditorView::Do(Step&& step) {
    ToolStep(desktop_.GetShell(), step);
    Refresh();
}

// The click handler is copied into the connection because the parameter is gone by the time the
// button is pressed. The button has no parent yet; the layout it is added to gives it one.
QPushButton* ClassSetEditorView::Button(const char* name, const char* caption, std::function<void()> click) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    connect(button, &QPushButton::clicked, this, [this, click] { Do(click); });
    return button;
}

// A feature set editor starts at 100 and an image set editor at 400, so the two kinds do not open
// on the same spot.
void ClassSetEditorView::ShowFirst(bool stayOnTop) {
    ShowAt(editor_.GetKind() == Kind::Feature ? 100 : 400, 0, stayOnTop);
}

// Nested calls return at once: the model's change callback is this same method, so a model call
// made during a refresh could otherwise recurse.
void ClassSetEditorView::Refresh() {
    if (refreshing_) return;
    refreshing_ = true;
    setWindowTitle(Q(editor_.Caption()));
    bind_.Refresh();
    for (QWidget* widget : classControls_) widget->setEnabled(editor_.ClassTableEnabled());
    for (QWidget* widget : imageControls_) widget->setEnabled(editor_.ImageTableEnabled());
    {
        // Setting the range can clamp the old position and emit valueChanged, so signals are held
        // back until both values are in place. The range goes first because setValue clamps to it:
        // with an old range of 0 to 2, a new position of 5 would end up as 2.
        const QSignalBlocker quiet(scroll_);
        // A negative maximum from the model becomes 0, which gives the bar a single position.
        scroll_->setRange(0, std::max(editor_.ScrollMaximum(), 0));
        scroll_->setValue(editor_.ScrollPosition());
    }
    ShowPicture(picture_, editor_.ImagePicture(), editor_.PictureBox());
    refreshing_ = false;
}

void ClassSetEditorView::closeEvent(QCloseEvent* event) {
    // The model gets the event first, and the base class handles the close only when the model
    // agrees.
    if (ModelAllowsClose(desktop_.GetShell(), editor_, event)) ToolWindow::closeEvent(event);
}

}  // namespace KorvaneQt
