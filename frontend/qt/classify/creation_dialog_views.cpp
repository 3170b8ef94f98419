/*
 * Lays out the creation forms and turns a click on Create into a call on the model and then on a
 * callback. The constructor builds the fields once and binds them to the model held in dialog_.
 * ShowModal starts each showing by running Init and refreshing the fields, so callers should use
 * it rather than exec. CreateClicked closes the dialog before calling opened_, but that call still
 * runs inside the modal loop, so ShowModal returns only after the callback has finished.
 */
#include "frontend/qt/classify/creation_dialog_views.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {

namespace {

// Create and Cancel under the form.
QHBoxLayout* Buttons(QDialog* dialog, const std::function<void()>& create) {
    auto* createButton = new QPushButton("Create");
    createButton->setObjectName("CreateButton");
    createButton->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("CancelButton");
    // The dialog is the context object of both connections, so they end with it and no handler can
    // run on a destroyed view.
    QObject::connect(createButton, &QPushButton::clicked, dialog, create);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(createButton);
    buttons->addWidget(cancel);
    return buttons;
}

}  // namespace

ClassSetCreationView::ClassSetCreationView(Korvane::ClassDesktop& desktop, bool featureSet, Opened opened,
                                           QWidget* parent)
    : QDialog(parent), dialog_(desktop, featureSet), opened_(std::move(opened)), bind_({}) {
    // The handlers below capture d, which names the member dialog_ and not a local object, so they
    // stay valid after the constructor returns.
    auto& d = dialog_;
    setObjectName(featureSet ? "CreateCFSForm" : "CreateCISForm");
    setWindowTitle(d.Caption());
    auto* form = new QFormLayout;
    AddRow(form, "name", bind_.Edit("NameEdit", d.name));
    AddRow(form, "info", bind_.Edit("InfoEdit", d.info));
    AddRow(form, "image type",
           bind_.Combo("ImageTypeCB", [&d]() -> const Korvane::ComboBoxModel& { return d.imageType; },
                       [&d](const std::string& t) { d.imageType.text = t; }));
    if (!featureSet) {
        AddRow(form, "image height", bind_.Edit("HeightEdit", d.height));
        AddRow(form, "image width", bind_.Edit("WidthEdit", d.width));
        auto* note = new QLabel("Use height and width = 0\nif no size check is wanted");
        note->setEnabled(false);
        form->addRow(note);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(Buttons(this, [this] { CreateClicked(); }));
    bind_.Refresh();
}

// Refresh follows Init so that the fields show what Init put into the model, not what was left
// from the last showing.
void ClassSetCreationView::ShowModal() {
    dialog_.Init();
    bind_.Refresh();
    exec();
}

// The dialog closes whatever the result: if Create makes nothing, the callback is merely skipped.
// An empty callback is allowed, since calling an empty std::function would throw.
void ClassSetCreationView::CreateClicked() {
    const auto made = dialog_.Create();
    accept();
    if (made && opened_) opened_(*made);
}

// Only presses that no child widget accepts arrive here. For a feature set the press is used up by
// creating, so the base class does not see it.
void ClassSetCreationView::mousePressEvent(QMouseEvent* event) {
    if (dialog_.FeatureSet()) {
        CreateClicked();
        return;
    }
    QDialog::mousePressEvent(event);
}

ClassifierCreationView::ClassifierCreationView(Korvane::ClassDesktop& desktop, bool featureMode, Opened opened,
                                               QWidget* parent)
    : QDialog(parent), dialog_(desktop, featureMode), opened_(std::move(opened)), bind_({}) {
    auto& d = dialog_;
    setObjectName(featureMode ? "CreateFeatBPNForm" : "CreateBPNForm");
    setWindowTitle(d.Caption());
    auto* form = new QFormLayout;
    AddRow(form, "File name", bind_.Edit("NameEdit", d.name));
    setFile_ = bind_.Edit(featureMode ? "CFSNameEdit" : "CISNameEdit", d.setFile);
    setFile_->installEventFilter(this);
    AddRow(form, featureMode ? "Class feature set" : "Class image set", setFile_);
    AddRow(form, "Size first hidden", bind_.Edit("Size1Edit", d.size1));
    AddRow(form, "Size second hidden", bind_.Edit("Size2Edit", d.size2));
    AddRow(form, "Bias nodes",
           bind_.Combo("BiasNodesCB", [&d]() -> const Korvane::ComboBoxModel& { return d.biasNodes; },
                       [&d](const std::string& t) { d.biasNodes.text = t; }));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(Buttons(this, [this] { CreateClicked(); }));
    bind_.Refresh();
}

void ClassifierCreationView::ShowModal() {
    dialog_.Init();
    bind_.Refresh();
    exec();
}

// Refused keeps the dialog open with its fields as they are, so the user can correct them. Every
// other outcome closes it, but only Created has a filled result to hand on.
void ClassifierCreationView::CreateClicked() {
    Korvane::ClassifierCreation made;
    const auto outcome = dialog_.Create(made);
    if (outcome == Korvane::CreateClassifierDialog::Outcome::Refused) return;
    accept();
    if (outcome == Korvane::CreateClassifierDialog::Outcome::Created && opened_) opened_(made);
}

// A double click on the set's edit: the file dialog.
bool ClassifierCreationView::eventFilter(QObject* watched, QEvent* event) {
    // Returning true consumes the event, which keeps the line edit from also selecting the word
    // under the cursor. Refresh then shows whatever the call changed in the model.
    if (watched == setFile_ && event->type() == QEvent::MouseButtonDblClick) {
        dialog_.SetFileDoubleClicked();
        bind_.Refresh();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace KorvaneQt
