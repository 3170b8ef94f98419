#pragma once
// The recorder window: a view of Korvane::RecorderDialog that stays on top of the others. It is
// made once and kept; Close ends the server's recorder and hides it.

#include <QWidget>

#include "frontend/core/cameras/recorder.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace KorvaneQt {

class RecorderWindow : public QWidget {
    Q_OBJECT
public:
    RecorderWindow(Korvane::Shell& shell, Korvane::TInitFile& ini, Korvane::RequestLink& requests,
                   const Korvane::CameraState& camera, QWidget* parent = nullptr);
    // Shows the window with the settings read again.
    void ShowRecorder();

    Korvane::RecorderDialog& Model() { return dialog_; }
    QLineEdit* BaseEdit() const { return base_; }
    QSpinBox* FirstShotBox() const { return first_; }
    QSpinBox* ShotsBox() const { return shots_; }
    QPlainTextEdit* Memo() const { return memo_; }
    QPushButton* InitialiseButton() const { return initialise_; }
    QPushButton* RecordButton() const { return record_; }
    QPushButton* CloseButton() const { return close_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    template <class Step>
    void Do(Step&& step);
    void Refresh();

    Korvane::Shell& shell_;
    Korvane::RecorderDialog dialog_;
    QLineEdit* base_;
    QSpinBox *first_, *shots_;
    QPlainTextEdit* memo_;
    QPushButton *initialise_, *record_, *close_;
};

}  // namespace KorvaneQt
