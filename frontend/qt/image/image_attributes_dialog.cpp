/*
 * Lays out a fixed-size form by pixel positions and ties it to a Korvane::ImageAttributesModel.
 * The constructor lets the model fill itself from the image window, ShowModel() copies it into the
 * controls, and TakeControls() copies the controls back before the model acts on a left channels
 * field or on Ok. Name and print scale also reach the model while they are being edited. The flag
 * showing_ keeps the scale's handler quiet while ShowModel() fills the controls.
 */
#include "frontend/qt/image/image_attributes_dialog.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QSpinBox>

#include <stdexcept>

#include "frontend/qt/image/image_window.h"
#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {
namespace {

// Returns the control with its own type, so the result can go straight into a member. The caption
// ends 4 pixels left of the control: for left 72 it starts at 6 and is 62 wide, so it ends at 68.
// A null label gives no caption.
template <class Control>
Control* Place(QWidget* parent, Control* control, int left, int top, int width, const char* label) {
    control->setParent(parent);
    control->setGeometry(left, top, width, 21);
    if (label != nullptr) {
        auto* caption = new QLabel(label, parent);
        caption->setGeometry(left - 66, top + 3, 62, 16);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    return control;
}


}  // namespace

ImageAttributesDialog::ImageAttributesDialog(Korvane::ImageWindowModel& window, ImageWindow* view,
                                             const Korvane::TInitFile& ini, QWidget* parent)
    : QDialog(parent), view_(view) {
    setWindowTitle("Image Attributes");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint | Qt::WindowTitleHint);
    QFont font("Arial");
    font.setPixelSize(11);
    setFont(font);
    // The options are loaded first because the model is built from them.
    options_.Load(ini);
    model_ = std::make_unique<Korvane::ImageAttributesModel>(ini, options_);

    name_ = Place(this, new QLineEdit, 72, 8, 121, "Name");
    type_ = Place(this, new QLineEdit, 72, 32, 121, "Type");
    type_->setReadOnly(true);
    type_->setEnabled(false);
    type_->setFocusPolicy(Qt::NoFocus);
    lut_ = Place(this, new QComboBox, 72, 56, 121, "LUT");
    connected_ = Place(this, new QComboBox, 72, 80, 121, "Connected");
    connected_->setEditable(true);
    channels_ = Place(this, new QLineEdit, 280, 8, 121, "nrChans");
    channels_->setFocusPolicy(Qt::ClickFocus);
    // Lets eventFilter() see the field lose the focus, which is when the model handles the
    // channels text.
    channels_->installEventFilter(this);
    size_ = Place(this, new QLineEdit, 280, 32, 121, "Height*width");
    size_->setReadOnly(true);
    size_->setEnabled(false);
    size_->setFocusPolicy(Qt::NoFocus);
    reduce_ = Place(this, new QSpinBox, 280, 56, 121, "Reduce");
    scale_ = Place(this, new QSpinBox, 280, 80, 121, "Print scale");
    auto* group = new QGroupBox("History", this);
    group->setGeometry(8, 112, 393, 193);
    memo_ = new QPlainTextEdit(group);
    memo_->setGeometry(16, 16, 361, 161);
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setFocusPolicy(Qt::NoFocus);
    print_ = new QPushButton("Print image and history", this);
    print_->setGeometry(8, 312, 145, 25);
    clipboard_ = new QPushButton("Image to clipboard", this);
    clipboard_->setGeometry(256, 312, 145, 25);
    ok_ = new QPushButton("Ok", this);
    ok_->setGeometry(176, 344, 75, 25);
    cancel_ = new QPushButton("Cancel", this);
    cancel_->setGeometry(328, 344, 75, 25);
    // Half a button height is the margin at the right and bottom: 25 / 2 is 12, so the dialog
    // measures 328 + 75 + 12 = 415 by 344 + 25 + 12 = 381.
    const int half = cancel_->height() / 2;
    setFixedSize(cancel_->x() + cancel_->width() + half, cancel_->y() + cancel_->height() + half);

    if (view_ != nullptr) move(view_->mapToGlobal(QPoint(40, 80)));
    // The model is filled and shown before the signals below are connected, so the first fill
    // triggers none of their handlers.
    model_->ShowFor(window);
    ShowModel();

    // textEdited comes only from the user's typing, not from setText(), so this handler needs no
    // check of showing_.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        model_->name.text = text.toStdString();
        model_->NameChanged();
    });
    connect(scale_, &QSpinBox::valueChanged, this, [this](int value) {
        if (showing_) return;
        model_->ScaleChanged(value);
        // The model may settle on another value than the one typed. Writing it back emits
        // valueChanged again, and that ends once both agree.
        if (scale_->value() != model_->scale.value) scale_->setValue(model_->scale.value);
    });
    connect(ok_, &QPushButton::clicked, this, &ImageAttributesDialog::OkClicked);
    connect(cancel_, &QPushButton::clicked, this, [this] {
        model_->Cancel();
        memo_->clear();
        reject();
    });
    connect(print_, &QPushButton::clicked, this, [this] {
        if (view_ == nullptr) return;
        try {
            // PrintImage() throws when the print job can not start; the error is shown here so
            // that it does not pass into Qt's event handling.
            QPrinter printer;
            view_->PrintImage(printer);
        } catch (const std::exception& e) {
            model_->Window()->Link().GetShell().ShowError(e.what());
        }
    });
    connect(clipboard_, &QPushButton::clicked, this, [this] {
        if (view_ != nullptr) QApplication::clipboard()->setImage(view_->Canvas());
    });
}

ImageAttributesDialog::~ImageAttributesDialog() = default;

void ImageAttributesDialog::ShowModel() {
    showing_ = true;
    const Korvane::ImageAttributesModel& m = *model_;
    name_->setText(Q(m.name.text));
    type_->setText(Q(m.type));
    size_->setText(Q(m.sizeText));
    lut_->clear();
    for (const auto& item : m.lut.items) lut_->addItem(Q(item));
    // Set after the items, because a combo box selects the first item added to an empty list by
    // itself.
    lut_->setCurrentIndex(m.lut.itemIndex);
    lut_->setEnabled(m.lutEnabled);
    connected_->clear();
    for (const auto& item : m.connected.items) connected_->addItem(Q(item));
    connected_->setCurrentIndex(m.connected.itemIndex);
    // Comes after the index, which also sets the edit text, so a text that is not in the list is
    // kept.
    connected_->setEditText(Q(m.connected.text));
    connected_->setEnabled(m.connectedEnabled);
    channels_->setText(Q(m.channels));
    // The range goes before the value, since a spin box cuts a value to its range: with the
    // default 0 to 99, a 200 would become 99.
    reduce_->setRange(m.reduce.minValue, m.reduce.maxValue);
    reduce_->setValue(m.reduce.value);
    scale_->setRange(m.scale.minValue, m.scale.maxValue);
    scale_->setValue(m.scale.value);
    memo_->clear();
    for (const auto& line : m.history) memo_->appendPlainText(Q(line));
    showing_ = false;
}

// Type and size are display only and are not read. The scale is left out because its handler has
// already passed it on.
void ImageAttributesDialog::TakeControls() {
    Korvane::ImageAttributesModel& m = *model_;
    m.name.text = name_->text().toStdString();
    m.lut.text = lut_->currentText().toStdString();
    m.connected.text = connected_->currentText().toStdString();
    m.channels = channels_->text().toStdString();
    m.reduce.value = reduce_->value();
}

bool ImageAttributesDialog::eventFilter(QObject* object, QEvent* event) {
    if (object == channels_ && event->type() == QEvent::FocusOut && model_->Window() != nullptr) {
        // All fields are taken, not just the channels, so ChannelsExit() works on what the dialog
        // shows now. The event still goes on to the line edit.
        TakeControls();
        model_->ChannelsExit();
    }
    return QDialog::eventFilter(object, event);
}

void ImageAttributesDialog::OkClicked() {
    TakeControls();
    try {
        model_->Ok();
    } catch (const std::exception& e) {
        // The dialog stays open.
        model_->Window()->Link().GetShell().ShowError(e.what());
        return;
    }
    // Reached only when Ok() did not throw.
    memo_->clear();
    accept();
}

}  // namespace KorvaneQt
