#pragma once
// The file-drop camera window: a view of Korvane::FileDropCamera in the main window's area,
// driven by a 10 ms timer. A close asked for while a tick takes files waits for the tick to
// end.

#include <QWidget>

#include "frontend/core/cameras/file_drop.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimer;

namespace KorvaneQt {

class FileDropWindow : public QWidget, private Korvane::FileDropHost {
    Q_OBJECT
public:
    explicit FileDropWindow(Korvane::FileDropHost& host, QWidget* parent = nullptr);
    // The boxes from the initialisation file.
    void ShowSettings();

    Korvane::FileDropCamera& Model() { return camera_; }
    QLineEdit* Edit(const QString& objectName) const;
    QSpinBox* DigitsBox() const { return digits_; }
    QComboBox* ExtensionBox() const { return extension_; }
    QPushButton* StartButton() const { return start_; }
    QPushButton* StopButton() const { return stop_; }
    QPushButton* CloseButton() const { return close_; }
    QTimer* Timer() const { return timer_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    template <class Step>
    void Do(Step&& step);
    void Refresh();
    void TimerTimer();

    // --- Korvane::FileDropHost: the main window's, the window shown before each pump
    Korvane::Shell& GetShell() override { return host_.GetShell(); }
    Korvane::TInitFile& Ini() override { return host_.Ini(); }
    void ReadImage(const std::string& extension, const std::string& fileName, const std::string& image) override {
        host_.ReadImage(extension, fileName, image);
    }
    bool ImageWindowExists(const std::string& image) override { return host_.ImageWindowExists(image); }
    void ChangeImageName(const std::string& oldName, const std::string& newName) override {
        host_.ChangeImageName(oldName, newName);
    }
    void ShowScriptImage(const std::string& image) override { host_.ShowScriptImage(image); }
    void RunScript(const Korvane::ScriptFileRun& run) override { host_.RunScript(run); }
    void SynchroniseImages() override { host_.SynchroniseImages(); }
    void ProcessMessages() override;

    Korvane::FileDropHost& host_;
    Korvane::FileDropCamera camera_;
    std::vector<std::pair<QLineEdit*, Korvane::EditModel*>> edits_;
    QSpinBox* digits_;
    QComboBox* extension_;
    QPushButton *start_, *stop_, *close_;
    QTimer* timer_;
    bool closeAsked_ = false;
};

}  // namespace KorvaneQt
