/*
 * Builds the two dialogs that gather the input for a viewer and pass it to a callback. Each
 * constructor first makes its prompt, then fills the edits from the prompt's texts and wires the
 * buttons. OK copies typed text into the prompt, calls the callback, has the prompt remember and
 * closes the dialog with accept; Cancel rejects without touching the prompt. The mosaic dialog
 * also needs its prompt to accept the two band counts before anything opens.
 */
#include "frontend/qt/windows/viewer_dialogs.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {

BandViewerDialog::BandViewerDialog(Korvane::TInitFile& ini, Open open, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), prompt_(ini), open_(std::move(open)) {
    setWindowTitle("HSI Viewer");
    imageTab_ = new QLineEdit(Q(prompt_.imageTab.text));
    imageTab_->setObjectName("ImageTabNameEdit");
    ok_ = new QPushButton("OK");
    auto* cancel = new QPushButton("Cancel");
    // A layout made on the dialog gives every widget added to it the dialog as parent, so Qt
    // deletes them with it and no delete is needed here.
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("imageTab"), 0, 0);
    layout->addWidget(imageTab_, 0, 1);
    layout->addWidget(ok_, 1, 0);
    layout->addWidget(cancel, 1, 1);
    connect(ok_, &QPushButton::clicked, this, [this] {
        prompt_.imageTab.text = imageTab_->text().toStdString();
        // The callback runs before Remember and accept, so an exception leaving it skips both.
        open_(prompt_.imageTab.text);
        prompt_.Remember();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

MosaicViewerDialog::MosaicViewerDialog(Korvane::Shell& shell, Korvane::TServerInterface& link,
                                       Korvane::TInitFile& ini, const std::string& activeOrdImage, Open open,
                                       QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint),
      prompt_(shell, link, ini, activeOrdImage),
      open_(std::move(open)) {
    setWindowTitle("Mosaic Viewer");
    image_ = new QLineEdit(Q(prompt_.image.text));
    nrHBands_ = new QLineEdit(Q(prompt_.nrHBands.text));
    nrVBands_ = new QLineEdit(Q(prompt_.nrVBands.text));
    ok_ = new QPushButton("OK");
    auto* cancel = new QPushButton("Cancel");
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("image"), 0, 0);
    layout->addWidget(image_, 0, 1);
    layout->addWidget(new QLabel("nrHBands"), 1, 0);
    layout->addWidget(nrHBands_, 1, 1);
    layout->addWidget(new QLabel("nrVBands"), 2, 0);
    layout->addWidget(nrVBands_, 2, 1);
    layout->addWidget(ok_, 3, 0);
    layout->addWidget(cancel, 3, 1);
    connect(ok_, &QPushButton::clicked, this, [this] {
        // Evaluate is passed only the two result variables, so the typed counts must be in the
        // prompt before it is called.
        prompt_.nrHBands.text = nrHBands_->text().toStdString();
        prompt_.nrVBands.text = nrVBands_->text().toStdString();
        int h = 0, v = 0;
        if (!prompt_.Evaluate(h, v)) return;  // shown; the dialog stays open
        open_(image_->text().toStdString(), h, v);
        prompt_.Remember();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace KorvaneQt
