#pragma once
// The options window: one control per option of the OptionsModel, the eleven default LUTs in
// a group of their own, and Done. A change by the user sends its request at once; loading
// sends nothing; after a connection only what differs from the server's defaults is sent.

#include <QDialog>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "frontend/core/dialogs/options_model.h"

class QPushButton;

namespace KorvaneQt {

class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    // Sends the requests, showing a failing one and going on with the next.
    using Send = std::function<void(const std::vector<std::string>&)>;

    OptionsDialog(Korvane::OptionsModel& model, Korvane::TInitFile& ini, Send send, QWidget* parent = nullptr);

    // Fills the controls from the file's [options] lines; sends nothing.
    void Load();
    // After every successful connection.
    void ApplyToServer();
    // Selects an entry of the image-creation box; the entry selected before.
    int SetImageCreation(int index);

    // The control of an [options] key (QComboBox, QSpinBox or QLineEdit).
    QWidget* Control(const std::string& key) const { return controls_.at(key); }
    QPushButton* DoneButton() const { return done_; }

signals:
    // The server log box switched the log window on or off.
    void serverLogSwitched(bool logging);
    // The tool-box box switched the tool bar; Done has run.
    void toolBoxSwitched(bool visible);
    // Done wrote the options back: the image windows are to be redisplayed.
    void saved();

private:
    void Done();
    void ShowModel();
    void Changed(const std::string& key);
    QWidget* MakeControl(const Korvane::OptionControl& control);

    Korvane::OptionsModel& model_;
    Korvane::TInitFile& ini_;
    Send send_;
    std::map<std::string, QWidget*> controls_;
    std::map<std::string, QWidget*> labels_;
    QPushButton* done_;
};

}  // namespace KorvaneQt
