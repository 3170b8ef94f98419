/*
 * Asks the user through modal Qt dialogs and converts between the core's std::string and Qt's
 * QString on the way in and out. File filters are rewritten into Qt's syntax by two local helpers
 * that the file dialogs share. Cancelling shows up as false, an empty list or an empty name, and
 * reference arguments are written only after the user accepts.
 */
#include "frontend/qt/shell/qt_prompt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QStringList>

namespace KorvaneQt {

namespace {

// Qt wants the patterns in brackets with spaces between them: the description "Pictures" with
// "*.bmp;*.png" becomes "Pictures (*.bmp *.png)".
QStringList FilterList(const std::vector<Korvane::FileFilter>& filters) {
    QStringList parts;
    for (const auto& [description, patterns] : filters) {
        QString list = QString::fromStdString(patterns);
        list.replace(';', ' ');
        parts << QString::fromStdString(description) + " (" + list + ")";
    }
    return parts;
}

// The static file dialog functions take one string, with a double semicolon between filters.
QString FilterText(const std::vector<Korvane::FileFilter>& filters) { return FilterList(filters).join(";;"); }

}  // namespace

void QtPrompt::Tell(const std::string& text, const std::string& caption) {
    QMessageBox::information(parent_, QString::fromStdString(caption), QString::fromStdString(text));
}

// Closing the box or pressing Escape counts as Cancel and gives false.
bool QtPrompt::Confirm(const std::string& text, const std::string& caption) {
    return QMessageBox::question(parent_, QString::fromStdString(caption), QString::fromStdString(text),
                                 QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok) == QMessageBox::Ok;
}

Korvane::Prompt::Reply QtPrompt::AskYesNo(const std::string& text, const std::string& caption, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    switch (QMessageBox::question(parent_, QString::fromStdString(caption), QString::fromStdString(text), buttons,
                                  QMessageBox::Yes)) {
        case QMessageBox::Yes: return Reply::Yes;
        case QMessageBox::No: return Reply::No;
        default: break;
    }
    // Closing the box without Cancel answers No.
    return withCancel ? Reply::Cancel : Reply::No;
}

// The incoming value is the initial text. It is replaced only on OK, so a cancelled dialog leaves
// it as it was.
bool QtPrompt::Input(const std::string& caption, const std::string& prompt, std::string& value) {
    bool ok = false;
    const QString text = QInputDialog::getText(parent_, QString::fromStdString(caption), QString::fromStdString(prompt),
                                               QLineEdit::Normal, QString::fromStdString(value), &ok);
    if (ok) value = text.toStdString();
    return ok;
}

bool QtPrompt::Choose(const std::string& caption, const std::string& label, const std::vector<std::string>& items,
                      std::string& choice) {
    QStringList list;
    int current = 0;
    for (const auto& item : items) {
        // The size before the append is the index this item will get: for items a, b, c and choice
        // c it is 2. With duplicates the last match wins, and without a match the first item is
        // preselected.
        if (item == choice) current = static_cast<int>(list.size());
        list << QString::fromStdString(item);
    }
    bool ok = false;
    // The false argument makes the list read-only, so the user can pick an item but not type
    // another.
    const QString chosen = QInputDialog::getItem(parent_, QString::fromStdString(caption), QString::fromStdString(label),
                                                 list, current, false, &ok);
    if (ok) choice = chosen.toStdString();
    return ok;
}

bool QtPrompt::Password(std::string& password) {
    bool ok = false;
    QString text = QInputDialog::getText(parent_, "Password", "password", QLineEdit::Password, QString(), &ok);
    if (ok) password = text.toStdString();
    // Overwrites the characters of the local string. The caller's password is a separate converted
    // copy and stays intact.
    text.fill(QChar(' '));
    return ok;
}

// A cancelled dialog gives an empty vector.
std::vector<std::string> QtPrompt::OpenFileNames(const std::vector<Korvane::FileFilter>& filters) {
    std::vector<std::string> names;
    for (const auto& name : QFileDialog::getOpenFileNames(parent_, "Open", QString(), FilterText(filters))) {
        names.push_back(name.toStdString());
    }
    return names;
}

// Given a path that includes a file name, Qt opens the dialog in its folder with that file
// selected.
std::vector<std::string> QtPrompt::OpenFileNamesAt(const std::vector<Korvane::FileFilter>& filters,
                                                   const std::string& fileName) {
    std::vector<std::string> names;
    for (const auto& name :
         QFileDialog::getOpenFileNames(parent_, "Open", QString::fromStdString(fileName), FilterText(filters))) {
        names.push_back(name.toStdString());
    }
    return names;
}

std::string QtPrompt::SaveFileName(const Korvane::SaveDialog& spec) {
    QFileDialog dialog(parent_, "Save As");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    const QStringList filters = FilterList(spec.filters);
    dialog.setNameFilters(filters);
    // The index counts from 0. One outside the list, such as -1, leaves Qt's own initial filter in
    // place.
    if (spec.filterIndex >= 0 && spec.filterIndex < filters.size()) dialog.selectNameFilter(filters[spec.filterIndex]);
    // Appended by the dialog when the user types a name without an extension.
    dialog.setDefaultSuffix(QString::fromStdString(spec.defaultExtension));
    dialog.selectFile(QString::fromStdString(spec.fileName));
    // The empty string is the answer for a cancelled dialog, so callers must test for it before
    // writing.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return "";
    return dialog.selectedFiles().front().toStdString();
}

}  // namespace KorvaneQt
