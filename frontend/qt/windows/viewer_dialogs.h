/*
 * Declares two dialogs that each pair a prompt object, holding the texts, with the Qt edits that
 * show them. The caller supplies a callback at construction; the dialog stores it and calls it
 * from the OK handler, so whatever it captures must still exist when OK is clicked.
 */
#pragma once
// The dialogs that open a band viewer and a mosaic viewer. OK hands the choice to `open`, which
// makes and shows the viewer.

#include <QDialog>
#include <functional>

#include "frontend/core/windows/viewer_prompts.h"

class QLineEdit;
class QPushButton;

namespace KorvaneQt {

class BandViewerDialog : public QDialog {
    Q_OBJECT
public:
    using Open = std::function<void(const std::string& arrayName)>;
    BandViewerDialog(Korvane::TInitFile& ini, Open open, QWidget* parent = nullptr);
    QLineEdit* ImageTabEdit() const { return imageTab_; }
    QPushButton* OkButton() const { return ok_; }

private:
    // Constructed before the constructor body runs, which reads the edit's starting text from it.
    Korvane::BandViewerPrompt prompt_;
    Open open_;
    QLineEdit* imageTab_;
    QPushButton* ok_;
};

class MosaicViewerDialog : public QDialog {
    Q_OBJECT
public:
    using Open = std::function<void(const std::string& image, int nrHBands, int nrVBands)>;
    MosaicViewerDialog(Korvane::Shell& shell, Korvane::TServerInterface& link, Korvane::TInitFile& ini,
                       const std::string& activeOrdImage, Open open, QWidget* parent = nullptr);
    QLineEdit* ImageEdit() const { return image_; }
    QLineEdit* NrHBandsEdit() const { return nrHBands_; }
    QLineEdit* NrVBandsEdit() const { return nrVBands_; }
    QPushButton* OkButton() const { return ok_; }

private:
    Korvane::MosaicViewerPrompt prompt_;
    Open open_;
    // The widgets are children of the dialog, which deletes them; these pointers are not owners.
    QLineEdit* image_;
    QLineEdit* nrHBands_;
    QLineEdit* nrVBands_;
    QPushButton* ok_;
};

}  // namespace KorvaneQt
