#pragma once
// The server options dialog ("Current server"): the connection settings of the link, the
// named server list of the initialisation file, and Connect, which replaces the link.

#include <QDialog>
#include <functional>

#include "frontend/core/server/server_options.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace KorvaneQt {

class ServerOptionsDialog : public QDialog {
    Q_OBJECT
public:
    ServerOptionsDialog(Korvane::TInitFile& iniFile, Korvane::Shell& shell, QWidget* parent = nullptr);

    // What Connect asks of the main window: its disconnect command, and a new link in place
    // of the old one.
    void SetConnectActions(std::function<void()> disconnect, Korvane::ServerOptions::LinkFactory replace);
    // Shows the settings of the current link and the server list.
    void ShowFor(const Korvane::TServerInterface& link);

    QComboBox* NameBox() const { return name_; }
    QLineEdit* HostNameEdit() const { return host_; }
    QSpinBox* PortNumberEdit() const { return port_; }
    QSpinBox* TimeOutEdit() const { return timeOut_; }
    QRadioButton* NetworkButton() const { return network_; }
    QRadioButton* NativeButton() const { return native_; }
    QPushButton* AddButton() const { return add_; }
    QPushButton* RemoveButton() const { return remove_; }
    QPushButton* ConnectButton() const { return connect_; }
    QPushButton* CancelButton() const { return cancel_; }

signals:
    // After Connect: whether the new link is connected (the server menu follows it).
    void connectionChanged(bool connected);

private:
    void ShowModel();
    void ReadWidgets();
    void Connect();

    Korvane::ServerOptions model_;
    std::function<void()> disconnect_;
    Korvane::ServerOptions::LinkFactory replace_;
    QComboBox* name_;
    QPushButton* add_;
    QPushButton* remove_;
    QLineEdit* host_;
    QSpinBox* port_;
    QSpinBox* timeOut_;
    QRadioButton* network_;
    QRadioButton* native_;
    QPushButton* connect_;
    QPushButton* cancel_;
};

}  // namespace KorvaneQt
