/*
 * Builds the viewer's controls and connects them to the model in viewer_, which holds the state on
 * show. A user action goes to the model first, and then Refresh copies the model's answer back
 * into the controls, so what the user sees is what the model accepted. Refresh blocks the signals
 * of the controls it writes, which keeps this round trip from starting over. The window can also
 * move between the MDI area and a place of its own above other windows.
 */
#include "frontend/qt/windows/channel_viewer_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QVBoxLayout>

#include "frontend/qt/image/picture_image.h"
#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {
namespace {

QLineEdit* ReadOnlyEdit(const QString& text = {}) {
    auto* edit = new QLineEdit(text);
    edit->setReadOnly(true);
    return edit;
}


}  // namespace

ChannelViewerWindow::ChannelViewerWindow(Korvane::Shell& shell, Korvane::TServerInterface& link,
                                         Korvane::TInitFile& ini, Korvane::WindowOpener& opener, QMdiArea* mdi,
                                         QWidget* parent)
    : QWidget(parent), viewer_(shell, link, ini, opener), mdi_(mdi) {
    setWindowTitle(Q(viewer_.Caption()));
    setAttribute(Qt::WA_DeleteOnClose);

    auto* imageGroup = new QGroupBox("Image");
    picture_ = new QLabel;
    picture_->setObjectName("Image");
    // The pixmap is stretched to the label's size, so the geometry set in Refresh decides the
    // scale of the picture.
    picture_->setScaledContents(true);
    // This widget has no layout, which leaves Refresh free to size the label inside it.
    auto* pictureArea = new QWidget;
    pictureArea->setFixedSize(Korvane::kViewerBoxWidth, Korvane::kViewerBoxHeight);
    picture_->setParent(pictureArea);
    picture_->setGeometry(0, 0, Korvane::kViewerBoxWidth, Korvane::kViewerBoxHeight);
    auto* imageLayout = new QVBoxLayout(imageGroup);
    imageLayout->addWidget(pictureArea);

    extractButton_ = new QPushButton("Extract ");
    extractEdit_ = new QLineEdit;

    auto* sizeGroup = new QGroupBox("Height                 Width ");
    heightEdit_ = ReadOnlyEdit();
    widthEdit_ = ReadOnlyEdit();
    heightEdit_->setEnabled(false);
    widthEdit_->setEnabled(false);
    auto* sizeLayout = new QHBoxLayout(sizeGroup);
    sizeLayout->addWidget(heightEdit_);
    sizeLayout->addWidget(widthEdit_);

    auto* gammaGroup = new QGroupBox("Gamma");
    gammaEdit_ = ReadOnlyEdit("1");
    gammaBar_ = new QScrollBar(Qt::Horizontal);
    gammaBar_->setRange(Korvane::kGammaMinPosition, Korvane::kGammaMaxPosition);
    gammaBar_->setPageStep(1);
    gammaBar_->setValue(Korvane::kGammaUnitPosition);
    auto* gammaLayout = new QVBoxLayout(gammaGroup);
    gammaLayout->addWidget(gammaEdit_);
    gammaLayout->addWidget(gammaBar_);

    auto* channelGroup = new QGroupBox("Channel");
    nrChannelsEdit_ = new QLineEdit;
    channelEdit_ = new QLineEdit;
    channelBar_ = new QScrollBar(Qt::Horizontal);
    // Stays at the single position 0 until Refresh asks the model for its maximum.
    channelBar_->setRange(0, 0);
    channelBar_->setPageStep(1);
    auto* channelLayout = new QGridLayout(channelGroup);
    channelLayout->addWidget(new QLabel("NrChannels"), 0, 0);
    channelLayout->addWidget(nrChannelsEdit_, 0, 1);
    channelLayout->addWidget(channelEdit_, 1, 0, 1, 2);
    channelLayout->addWidget(channelBar_, 2, 0, 1, 2);

    stayOnTop_ = new QCheckBox("stay on top");
    liveUpdate_ = new QCheckBox("Live update");
    closeButton_ = new QPushButton("Close");

    auto* side = new QVBoxLayout;
    side->addWidget(extractButton_);
    side->addWidget(extractEdit_);
    side->addWidget(sizeGroup);
    side->addWidget(gammaGroup);
    side->addWidget(channelGroup);
    side->addWidget(stayOnTop_);
    side->addWidget(liveUpdate_);
    side->addStretch();
    side->addWidget(closeButton_);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(imageGroup);
    layout->addLayout(side);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Fires for arrow clicks and keys as well as during a drag. The second argument tells the
    // model whether the scroll is finished: false while the slider is held, true otherwise.
    connect(channelBar_, &QScrollBar::valueChanged, this, [this](int value) {
        viewer_.ChannelScroll(value, !channelBar_->isSliderDown());
        viewer_.ChannelChange();
        Refresh();
    });
    // Letting go of the slider changes no value and so emits no valueChanged; this sends the
    // finished position. A drag that ends at 5 reports 5 with false, then 5 with true on release.
    connect(channelBar_, &QScrollBar::sliderReleased, this, [this] {
        viewer_.ChannelScroll(channelBar_->value(), true);
        Refresh();
    });
    connect(gammaBar_, &QScrollBar::valueChanged, this, [this](int value) {
        viewer_.GammaScroll(value, !gammaBar_->isSliderDown());
        viewer_.GammaChange();
        Refresh();
    });
    // Ends a gamma drag in the same way as a channel drag.
    connect(gammaBar_, &QScrollBar::sliderReleased, this, [this] {
        viewer_.GammaScroll(gammaBar_->value(), true);
        Refresh();
    });
    const auto editChanged = [this] {
        viewer_.ChannelEditChange(channelEdit_->text().toStdString());
        Refresh();
    };
    // textEdited reports typing but not setText, so text written by the program does not come back
    // as input.
    connect(channelEdit_, &QLineEdit::textEdited, this, editChanged);
    connect(nrChannelsEdit_, &QLineEdit::textEdited, this, editChanged);
    // The filter lets the window see the focus leave these edits, which it passes on as
    // ChannelEditExit.
    channelEdit_->installEventFilter(this);
    nrChannelsEdit_->installEventFilter(this);
    connect(liveUpdate_, &QCheckBox::toggled, this, [this](bool on) { viewer_.SetLiveUpdate(on); });
    connect(extractButton_, &QPushButton::clicked, this, [this] {
        viewer_.Extract(extractEdit_->text().toStdString());
        Refresh();
    });
    connect(stayOnTop_, &QCheckBox::toggled, this, &ChannelViewerWindow::SetStayOnTop);
    // The model is closed first, while the window surely exists: close() leads to its deletion
    // through WA_DeleteOnClose.
    connect(closeButton_, &QPushButton::clicked, this, [this] {
        viewer_.Close();
        close();
    });
}

// Runs before the edit handles the event. The event is passed on to the base class and not
// swallowed, so the edit still gets its own focus handling.
bool ChannelViewerWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == channelEdit_ || watched == nrChannelsEdit_)) {
        viewer_.ChannelEditExit();
        Refresh();
    }
    return QWidget::eventFilter(watched, event);
}

// Like the two Start methods below, sets up the model first and then refreshes, since caption,
// ranges and picture are read back from the model.
void ChannelViewerWindow::StartBandViewer(const std::string& arrayName) {
    viewer_.StartBandViewer(arrayName);
    Refresh();
}

void ChannelViewerWindow::StartMCViewer(const std::string& imageName, int channelCount) {
    viewer_.StartMCViewer(imageName, channelCount);
    Refresh();
}

void ChannelViewerWindow::StartMosaicViewer(const std::string& imageName, int nrHBands, int nrVBands) {
    viewer_.StartMosaicViewer(imageName, nrHBands, nrVBands);
    Refresh();
}

// Switches between MDI frame and top-level window, judged by the present parent. A call that asks
// for the state already in place changes neither parent nor position.
void ChannelViewerWindow::SetStayOnTop(bool on) {
    {
        // Callers other than the check box get it ticked to match, without toggled calling this
        // method a second time.
        const QSignalBlocker quiet(stayOnTop_);
        stayOnTop_->setChecked(on);
    }
    auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
    const QSize size = this->size();
    // The window keeps its size; it moves by the caption and 15 pixels so that it does not
    // cover where it was.
    const int shift = style()->pixelMetric(QStyle::PM_TitleBarHeight) +
                      style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) + 15;
    if (on && sub != nullptr) {
        const QPoint at = sub->mapToGlobal(QPoint(0, 0));
        // Releases the window from the frame, which would otherwise take its child along when it
        // is deleted.
        sub->setWidget(nullptr);
        setParent(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
        sub->deleteLater();
        // Changing the parent hides a widget, so size and position are set again here before
        // show().
        resize(size);
        move(at + QPoint(0, shift));
        show();
    } else if (!on && isWindow() && mdi_ != nullptr) {
        // Undoes the downward shift: with a shift of 39, a window that left from y = 60 in the
        // area floats 99 below the area's top and returns to 60. It is worked out before
        // setWindowFlags, while pos() is still a screen position.
        const QPoint at = mdi_->mapFromGlobal(pos()) - QPoint(0, shift);
        setWindowFlags(Qt::Widget);
        QMdiSubWindow* added = mdi_->addSubWindow(this);
        added->move(at);
        show();
    }
}

void ChannelViewerWindow::Refresh() {
    // Setting a range or value would otherwise emit valueChanged, whose handlers change the model
    // and call Refresh again.
    const QSignalBlocker b1(channelBar_), b2(gammaBar_), b3(channelEdit_), b4(nrChannelsEdit_);
    setWindowTitle(Q(viewer_.Caption()));
    nrChannelsEdit_->setText(QString::number(viewer_.NrChannels()));
    // The range must come before the value, because the bar clips a value to its range. Going from
    // maximum 0 to 7 with position 3, the other order would leave the bar at 0.
    channelBar_->setRange(0, viewer_.ChannelMaximum());
    channelBar_->setValue(viewer_.ChannelPosition());
    // setText moves the cursor to the end, so equal text is left alone and the user can go on
    // typing in the middle.
    if (channelEdit_->text() != Q(viewer_.ChannelText())) channelEdit_->setText(Q(viewer_.ChannelText()));
    gammaBar_->setValue(viewer_.GammaPosition());
    gammaEdit_->setText(Q(viewer_.GammaText()));
    heightEdit_->setText(Q(viewer_.HeightText()));
    widthEdit_->setText(Q(viewer_.WidthText()));
    {
        // Keeps toggled from sending the model's own setting back to it.
        const QSignalBlocker b5(liveUpdate_);
        liveUpdate_->setChecked(viewer_.LiveUpdate());
    }
    const Korvane::BoxSize box = viewer_.Box();
    // The label takes the size of the model's box and, through its scaled contents, stretches the
    // pixmap to it.
    picture_->setGeometry(0, 0, box.width, box.height);
    picture_->setPixmap(QPixmap::fromImage(ToQImage(viewer_.Picture())));
}

}  // namespace KorvaneQt
