#pragma once
// The modal "Image Attributes" dialog of one image window, a view of
// Korvane::ImageAttributesModel.

#include <QDialog>

#include <memory>

#include "frontend/core/dialogs/options_model.h"
#include "frontend/core/image/image_attributes.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace KorvaneQt {

class ImageWindow;

class ImageAttributesDialog : public QDialog {
    Q_OBJECT
public:
    // Fills itself from the window (requests to the server; errors are shown and stop the
    // filling). `ini` gives the reduce factor's limits and, through the options, the LUT lists.
    ImageAttributesDialog(Korvane::ImageWindowModel& window, ImageWindow* view, const Korvane::TInitFile& ini,
                          QWidget* parent = nullptr);
    ~ImageAttributesDialog() override;

    Korvane::ImageAttributesModel& Model() { return *model_; }
    QLineEdit* NameEdit() const { return name_; }
    QLineEdit* ChannelsEdit() const { return channels_; }
    QComboBox* LutCombo() const { return lut_; }
    QComboBox* ConnectedCombo() const { return connected_; }
    QSpinBox* ReduceSpin() const { return reduce_; }
    QSpinBox* ScaleSpin() const { return scale_; }
    QPlainTextEdit* History() const { return memo_; }
    QPushButton* OkButton() const { return ok_; }
    QPushButton* CancelButton() const { return cancel_; }

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    void ShowModel();
    void TakeControls();
    void OkClicked();

    Korvane::OptionsModel options_;
    std::unique_ptr<Korvane::ImageAttributesModel> model_;
    ImageWindow* view_;
    QLineEdit* name_;
    QLineEdit* type_;
    QComboBox* lut_;
    QComboBox* connected_;
    QLineEdit* channels_;
    QLineEdit* size_;
    QSpinBox* reduce_;
    QSpinBox* scale_;
    QPlainTextEdit* memo_;
    QPushButton* print_;
    QPushButton* clipboard_;
    QPushButton* ok_;
    QPushButton* cancel_;
    bool showing_ = false;
};

}  // namespace KorvaneQt
