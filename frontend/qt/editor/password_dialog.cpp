/*
 * Asks for a password in a modal dialog and hands it back as a string. OK passes the entry to a
 * check in the core, and a refused entry leaves the dialog open; Ask wraps one showing and empties
 * the edit box before and after it.
 */
#include "frontend/qt/editor/password_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "frontend/core/editor/password_entry.h"

namespace KorvaneQt {

PasswordDialog::PasswordDialog(Korvane::Shell& shell, QWidget* parent)
    : QDialog(parent), shell_(shell), edit_(new QLineEdit(this)), ok_(new QPushButton("Ok", this)),
      cancel_(new QPushButton("Cancel", this)) {
    setWindowTitle("Encryption");
    setModal(true);
    edit_->setObjectName("password");
    edit_->setEchoMode(QLineEdit::Password);
    ok_->setDefault(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Password", this), 0, 0);
    layout->addWidget(edit_, 0, 1, 1, 2);
    layout->addWidget(ok_, 1, 1);
    layout->addWidget(cancel_, 1, 2);
    connect(ok_, &QPushButton::clicked, this, &PasswordDialog::OkClicked);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

void PasswordDialog::OkClicked() {
    // The check gets a copy, which goes to ForgetPassword on both outcomes. The edit keeps its
    // text here because Ask still reads it once exec returns.
    std::string typed = edit_->text().toStdString();
    const bool accepted = Korvane::AcceptPassword(shell_, typed);
    Korvane::ForgetPassword(typed);
    if (accepted) accept();
}

void PasswordDialog::Forget() {
    // Overwritten before it is emptied, so the old text does not linger in the edit's buffer.
    edit_->setText(QString(edit_->text().size(), QLatin1Char(' ')));
    edit_->clear();
}

bool PasswordDialog::Ask(std::string& password) {
    Forget();
    edit_->setFocus();
    const bool ok = exec() == QDialog::Accepted;
    // On Cancel the caller's string keeps its old value.
    if (ok) password = edit_->text().toStdString();
    Forget();
    return ok;
}

}  // namespace KorvaneQt
