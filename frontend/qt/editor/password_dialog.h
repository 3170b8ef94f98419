#pragma once
// The password dialog ("Encryption"): the password echoed as dots, an empty one refused with
// "enter password", and the text forgotten as soon as the dialog has been used.

#include <QDialog>
#include <string>

#include "frontend/core/shell/shell.h"

class QLineEdit;
class QPushButton;

namespace KorvaneQt {

class PasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit PasswordDialog(Korvane::Shell& shell, QWidget* parent = nullptr);

    // Shows the dialog modally; true with the password on OK. The dialog keeps no text.
    bool Ask(std::string& password);

    QLineEdit* PasswordEdit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

private:
    void OkClicked();
    void Forget();

    Korvane::Shell& shell_;
    QLineEdit* edit_;
    QPushButton* ok_;
    QPushButton* cancel_;
};

}  // namespace KorvaneQt
