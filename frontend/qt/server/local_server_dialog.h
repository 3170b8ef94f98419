#pragma once
// The local server dialog ("Local Server"): the command line that starts korvhost on this
// machine, kept on OK, started by Start, started and then connected to by Start and connect.

#include <QDialog>
#include <functional>
#include <string>

#include "frontend/core/server/local_server.h"

class QLineEdit;
class QPushButton;

namespace KorvaneQt {

class LocalServerDialog : public QDialog {
    Q_OBJECT
public:
    // `link`: the current server link; `programFolder`: where the server is started from;
    // `reconnect`: the main window's reconnect command.
    LocalServerDialog(Korvane::TInitFile& iniFile, Korvane::Shell& shell,
                      std::function<Korvane::TServerInterface&()> link, std::string programFolder,
                      std::function<void()> reconnect, QWidget* parent = nullptr);

    // Empties the status panels and shows the kept command line.
    void ShowDialog();

    QLineEdit* FileNameEdit() const { return edit_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* StartConnectButton() const { return startConnect_; }

private:
    Korvane::LocalServer model_;
    std::function<Korvane::TServerInterface&()> link_;
    std::string programFolder_;
    std::function<void()> reconnect_;
    QLineEdit* edit_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* start_;
    QPushButton* startConnect_;
};

}  // namespace KorvaneQt
