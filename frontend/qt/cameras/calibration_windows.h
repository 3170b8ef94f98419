#pragma once
// The camera calibration window and the pixel-to-world window: views of
// Korvane::CamCalibDialog and Korvane::PixelToWorldDialog. Both are made once and kept;
// closing hides them and writes their settings.

#include <QWidget>

#include "frontend/core/cameras/camera_calibration.h"
#include "frontend/core/shell/prompt.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace KorvaneQt {

class CamCalibWindow : public QWidget {
    Q_OBJECT
public:
    CamCalibWindow(Korvane::Shell& shell, Korvane::TInitFile& ini, Korvane::RequestLink& requests,
                   Korvane::Prompt& prompt, QWidget* parent = nullptr);

    Korvane::CamCalibDialog& Model() { return dialog_; }
    QTableWidget* CoordGrid() const { return coords_; }
    QTableWidget* ParamGrid() const { return params_; }
    QPushButton* Button(const QString& objectName) const;
    QLineEdit* Edit(const QString& objectName) const;
    void Refresh();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    template <class Step>
    void Do(Step&& step);
    // A file dialog over the calibration filter; "" when cancelled.
    std::string AskOpen() const;
    std::string AskSave(const std::string& proposed) const;

    Korvane::Shell& shell_;
    Korvane::Prompt& prompt_;
    Korvane::CamCalibDialog dialog_;
    QTableWidget* coords_;
    QTableWidget* params_;
    QComboBox* init_;
    std::vector<std::pair<QLineEdit*, Korvane::EditModel*>> edits_;
    bool showing_ = false;
};

class PixelToWorldWindow : public QWidget {
    Q_OBJECT
public:
    PixelToWorldWindow(Korvane::Shell& shell, Korvane::TInitFile& ini, Korvane::RequestLink& requests,
                       Korvane::Prompt& prompt, QWidget* parent = nullptr);
    Korvane::PixelToWorldDialog& Model() { return dialog_; }
    QLineEdit* PixelEdit() const { return pixel_; }
    QLineEdit* FileEdit() const { return file_; }
    QPushButton* OkButton() const { return ok_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Korvane::Shell& shell_;
    Korvane::Prompt& prompt_;
    Korvane::PixelToWorldDialog dialog_;
    QLineEdit* pixel_;
    QLineEdit* file_;
    QPushButton* ok_;
};

// The calibration files' filters for the file dialogs.
std::vector<Korvane::FileFilter> CalibrationFileFilters();

}  // namespace KorvaneQt
