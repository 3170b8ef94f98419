#pragma once
// The multi-channel viewer window: a view of Korvane::ChannelViewer with its channel and gamma
// scroll bars, the picture of the channel on show, and Extract.

#include <QWidget>

#include "frontend/core/windows/channel_viewer.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QMdiArea;
class QPushButton;
class QScrollBar;

namespace KorvaneQt {

class ChannelViewerWindow : public QWidget {
    Q_OBJECT
public:
    // `mdi`: where the window lives while it does not stay on top (may be null).
    ChannelViewerWindow(Korvane::Shell& shell, Korvane::TServerInterface& link, Korvane::TInitFile& ini,
                        Korvane::WindowOpener& opener, QMdiArea* mdi = nullptr, QWidget* parent = nullptr);

    void StartBandViewer(const std::string& arrayName);
    void StartMCViewer(const std::string& imageName, int channelCount);
    void StartMosaicViewer(const std::string& imageName, int nrHBands, int nrVBands);
    void SetStayOnTop(bool on);

    const Korvane::ChannelViewer& Model() const { return viewer_; }
    QLabel* Picture() const { return picture_; }
    QScrollBar* ChannelBar() const { return channelBar_; }
    QScrollBar* GammaBar() const { return gammaBar_; }
    QLineEdit* ChannelEdit() const { return channelEdit_; }
    QLineEdit* GammaEdit() const { return gammaEdit_; }
    QLineEdit* ExtractEdit() const { return extractEdit_; }
    QPushButton* ExtractButton() const { return extractButton_; }
    QCheckBox* LiveUpdateBox() const { return liveUpdate_; }
    QPushButton* CloseButton() const { return closeButton_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the model's state; the controls' own signals stay quiet meanwhile.
    void Refresh();

    Korvane::ChannelViewer viewer_;
    QMdiArea* mdi_;
    QLabel* picture_;
    QLineEdit* extractEdit_;
    QPushButton* extractButton_;
    QLineEdit* heightEdit_;
    QLineEdit* widthEdit_;
    QLineEdit* gammaEdit_;
    QScrollBar* gammaBar_;
    QLineEdit* nrChannelsEdit_;
    QLineEdit* channelEdit_;
    QScrollBar* channelBar_;
    QCheckBox* stayOnTop_;
    QPushButton* closeButton_;
    QCheckBox* liveUpdate_;
};

}  // namespace KorvaneQt
