/*
 * Puts an edit box and four buttons in front of a model that does the storing and starting. The
 * box is read at the moment of a click and its text handed to the model, whose result decides
 * whether a start closes the dialog. ShowDialog refills the box from the model, so text left over
 * from a cancelled visit does not come back.
 */
#include "frontend/qt/server/local_server_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace KorvaneQt {

LocalServerDialog::LocalServerDialog(Korvane::TInitFile& iniFile, Korvane::Shell& shell,
                                     std::function<Korvane::TServerInterface&()> link, std::string programFolder,
                                     std::function<void()> reconnect, QWidget* parent)
    : QDialog(parent),
      model_(iniFile, shell),
      link_(std::move(link)),
      programFolder_(std::move(programFolder)),
      reconnect_(std::move(reconnect)) {
    setWindowTitle("Local Server");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    edit_ = new QLineEdit(this);
    edit_->setMinimumWidth(300);
    ok_ = new QPushButton("OK", this);
    cancel_ = new QPushButton("Cancel", this);
    start_ = new QPushButton("Start", this);
    startConnect_ = new QPushButton("Start and connect", this);
    auto* form = new QFormLayout;
    form->addRow("File name", edit_);
    auto* buttons = new QHBoxLayout;
    for (auto* button : {ok_, cancel_, start_, startConnect_}) buttons->addWidget(button);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(form);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);  // sized to its contents

    // Captures only the dialog pointer, so each handler can hold its own copy.
    const auto text = [this] { return edit_->text().toStdString(); };
    connect(ok_, &QPushButton::clicked, this, [this, text] {
        // OK closes without waiting for a result, unlike the two start buttons.
        model_.Keep(text());
        close();
    });
    connect(cancel_, &QPushButton::clicked, this, &QDialog::close);
    connect(start_, &QPushButton::clicked, this, [this, text] {
        // link_ is called at each click, so a link replaced since construction is picked up. If
        // the start reports false, the dialog stays open with the text intact.
        if (model_.Start(link_(), text(), programFolder_)) close();
    });
    connect(startConnect_, &QPushButton::clicked, this, [this, text] {
        // The reconnect command is only handed over here; the model decides when to run it.
        if (model_.StartAndConnect(link_(), text(), programFolder_, reconnect_)) close();
    });
}

void LocalServerDialog::ShowDialog() {
    edit_->setText(QString::fromStdString(model_.Show()));
    show();
}

}  // namespace KorvaneQt
