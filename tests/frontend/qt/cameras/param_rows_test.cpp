// The camera set-up dialog's run-time parameter rows, driven with QTest against a host that
// answers from a table: their layout, the integer edit, slider drags and arrow clicks, the
// fixed and the free combo boxes, the one-push button and a row that cannot be shown.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include "frontend/qt/cameras/camera_setup_dialog.h"
#include "frontend/qt/cameras/param_rows_view.h"
#include "tests/frontend/core/cameras/camera_test_support.h"

namespace param_rows_test {

using fe_cameras_test::FakeCameraHost;
using fe_cameras_test::Strings;
using KorvaneQt::CameraSetupDialog;
using KorvaneQt::ParamRowsView;

// One line for each row, in row order, so Row(0) is gain and Row(5) is digit. A number has its
// value, minimum and maximum after the type; mode has its value and then its choices. The entry
// <default> makes the label combo editable, and digit has its limits reversed, 9 to 0.
const char* const kInfo =
    "gain CAM_IntParam 50 0 100\n"
    "exposure CAM_FloatParam 0.5 0.5 2.3\n"
    "mode CAM_StringParam Auto Auto Manual Off\n"
    "label CAM_StringParam none <default>\n"
    "whitebalance CAM_OnePushParam  onepushdummyparam\n"
    "digit CAM_IntParam 5 9 0\n";

Strings Ini() {
    return {"[camera]", "cameras=c1", "defaultcamera=none", "refresh=manual", "", "[c1]", "cameratype=KVCam",
            "initstring=", "imagetype=ByteImage ByteImage", "nrrois=1", " 0 0 480 640", "paramform=autocamparam", "",
            ""};
}

class QtParamRows : public ::testing::Test {
protected:
    // The answers must be in the table before the Install click, which sets the camera's requests
    // going and builds the rows from kInfo.
    void SetUp() override {
        auto& a = host_.link.answers;
        a["getregisteredcameras"] = "KVCam";
        a["camera getmaxroisheightwidth c1"] = "4 1 480 1 640";
        a["camera getparamsinfo c1"] = kInfo;
        // The camera itself reports the same text as the stored parameters, so a refresh from it
        // leaves the rows as they were.
        a["camera getparamsinfofromcamera c1"] = kInfo;
        a["camera getrois c1"] = "1\n0 0 480 640\n";
        dialog_ = std::make_unique<CameraSetupDialog>(host_, state_, KorvaneQt::ToolPlacement{});
        dialog_->Open(0);
        dialog_->Model().SelectCamera(0);
        dialog_->Refresh();
        QTest::mouseClick(dialog_->Button("Install"), Qt::LeftButton);
        QApplication::processEvents();
        // Sent() hands over the requests recorded since its last call, so this drops those of the
        // set-up and a test sees just its own.
        host_.Sent();
    }
    void TearDown() override { dialog_.reset(); }
    const ParamRowsView::Row& Row(int row) { return dialog_->CameraParamRows()->RowControls(row); }
    // The point of a scroll bar's handle.
    static QPoint Handle(QScrollBar* bar) {
        // QScrollBar's own initStyleOption is protected, so the option is filled by hand. The
        // style works out the handle's place from these values, and a wrong one would put the
        // mouse press beside the handle.
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.subControls = QStyle::SC_All;
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        // initFrom does not know about orientation, so the state flag is added here.
        if (bar->orientation() == Qt::Horizontal) option.state |= QStyle::State_Horizontal;
        return bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar).center();
    }

    FakeCameraHost host_{Ini()};
    Korvane::CameraState state_;
    // Built from host_ and state_ and declared after them, so it is destroyed before them even
    // without TearDown.
    std::unique_ptr<CameraSetupDialog> dialog_;
};

TEST_F(QtParamRows, RowsLaidOutAtRunTime) {
    ParamRowsView* view = dialog_->CameraParamRows();
    ASSERT_EQ(view->RowCount(), 6);
    const char* names[] = {"gain", "exposure", "mode", "label", "whitebalance", "digit"};
    for (int r = 0; r < 6; ++r) {
        // Rows are 25 pixels apart and start at 25, so row 4 is at y = 125, where its push button
        // is expected below.
        EXPECT_EQ(Row(r).name->geometry().topLeft(), QPoint(10, 25 * (r + 1))) << r;
        EXPECT_EQ(Row(r).name->text().toStdString(), names[r]);
    }
    EXPECT_EQ(Row(0).edit->geometry().x(), 120);
    EXPECT_EQ(Row(0).slider->geometry().x(), 190);
    EXPECT_EQ(Row(0).range->text(), "[0 .. 100]");
    EXPECT_EQ(Row(1).range->text(), "[0.5 .. 2.3]");
    // A scroll bar counts in whole numbers, so the range 0.5 to 2.3 is spread over steps up to
    // 1000.
    EXPECT_EQ(Row(1).slider->maximum(), 1000);
    EXPECT_EQ(Row(2).combo->geometry().width(), 170);
    EXPECT_FALSE(Row(2).combo->isEditable());
    EXPECT_TRUE(Row(3).combo->isEditable());
    EXPECT_EQ(Row(3).range->text(), "Confirm with enter");
    EXPECT_EQ(Row(4).push->text(), "one push");
    EXPECT_EQ(Row(4).push->geometry().topLeft(), QPoint(120, 125));
    // A maximum below the minimum cannot be shown: the row is there, disabled.
    EXPECT_FALSE(Row(5).edit->isEnabled());
    EXPECT_FALSE(Row(5).slider->isEnabled());
    EXPECT_TRUE(Row(0).edit->isEnabled());
    // The box grew by a row's height for each row; the panel's bar scrolls it.
    EXPECT_EQ(view->SettingsBox()->height(), ParamRowsView::kPanelHeight + 6 * 25);
    EXPECT_TRUE(view->ScrollBar()->isEnabled());
    // The settings box is 150 pixels higher than the panel, and a bar value of 40 moves it up by
    // 40.
    view->ScrollBar()->setValue(40);
    EXPECT_EQ(view->SettingsBox()->y(), -40);
}

TEST_F(QtParamRows, TheIntegerEditSendsWhenLeft) {
    QLineEdit* edit = Row(0).edit;
    edit->setFocus();
    // Selecting the text first lets the typed digits replace the 50 instead of joining it.
    edit->selectAll();
    QTest::keyClicks(edit, "77");
    EXPECT_EQ(host_.Sent(), Strings{}) << "nothing while typing";
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(host_.Sent(), Strings{"camera setparam c1 gain 77"});
    EXPECT_EQ(Row(0).slider->value(), 77) << "the slider follows the edit";
    edit->selectAll();
    // 200 is above gain's maximum of 100, so the edit reports an error and no request leaves.
    QTest::keyClicks(edit, "200");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(host_.Sent(), Strings{});
    EXPECT_EQ(host_.Errors().back(), "parameter to high");
}

TEST_F(QtParamRows, ADragSendsOnceAndAnArrowAtOnce) {
    QScrollBar* slider = Row(1).slider;
    const QPoint start = Handle(slider);
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    // Ten moves of two pixels, with the events handled after each, so that the bar sees a drag and
    // not one jump.
    for (int dx = 2; dx <= 20; dx += 2) {
        QTest::mouseMove(slider, start + QPoint(dx, 0));
        QApplication::processEvents();
    }
    EXPECT_EQ(host_.Sent(), Strings{}) << "the edit follows, nothing is sent";
    const int moved = slider->value();
    // The exposure starts at its minimum, 0.5, and so the handle starts at 0.
    EXPECT_GT(moved, 0);
    // The text is compared with the model and not with a fixed number, because the value reached
    // depends on the bar's width and style.
    EXPECT_EQ(Row(1).edit->text().toStdString(), dialog_->Model().Params()[1].editText);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, start + QPoint(20, 0));
    const Strings sent = host_.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "camera setparam c1 exposure " + Row(1).edit->text().toStdString());
    // An arrow key ends its scrolling at once.
    QScrollBar* gain = Row(0).slider;
    QTest::keyClick(gain, Qt::Key_Right);
    // The step's size is left open: the value must have left 50, and the request and the edit must
    // agree with it.
    ASSERT_NE(gain->value(), 50);
    EXPECT_EQ(host_.Sent(), Strings{"camera setparam c1 gain " + std::to_string(gain->value())});
    EXPECT_EQ(Row(0).edit->text(), QString::number(gain->value()));
}

TEST_F(QtParamRows, CombosFixedAndFree) {
    QComboBox* mode = Row(2).combo;
    mode->setFocus();
    // One step down from Auto is Manual, and a fixed combo sends the choice without Return.
    QTest::keyClick(mode, Qt::Key_Down);
    EXPECT_EQ(host_.Sent(), Strings{"camera setparam c1 mode Manual"});
    QComboBox* label = Row(3).combo;
    QLineEdit* entry = label->lineEdit();
    entry->setFocus();
    entry->selectAll();
    QTest::keyClicks(entry, "my");
    // A request is a line of words parted by blanks, so a blank inside the value would split it in
    // two.
    QTest::keyClick(entry, Qt::Key_Space);
    QTest::keyClicks(entry, "label");
    EXPECT_EQ(host_.Errors().back(), "No spaces allowed in parameter");
    EXPECT_EQ(label->currentText(), "mylabel") << "the blank was swallowed";
    EXPECT_EQ(host_.Sent(), Strings{});
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(host_.Sent(), Strings{"camera setparam c1 label mylabel"});
    // The section's last line gathers the current values. It has this test's mode and label beside
    // the untouched gain and exposure, but neither the push button nor the digit row that cannot
    // be shown.
    EXPECT_EQ(host_.Section("c1").back(), "gain 50 exposure 0.5 mode Manual label mylabel");
}

TEST_F(QtParamRows, OnePushSendsThenRefreshes) {
    QTest::mousePress(Row(4).push, Qt::LeftButton);
    QTest::mouseRelease(Row(4).push, Qt::LeftButton);
    // The value sent is kInfo's word without its leading "onepush". Reading the parameters and the
    // regions again follows, in this order.
    EXPECT_EQ(host_.Sent(), (Strings{"camera setparam c1 whitebalance dummyparam", "camera getparamsinfofromcamera c1",
                                     "camera getrois c1"}));
}

TEST_F(QtParamRows, RemoveTakesTheRowsAway) {
    QTest::mouseClick(dialog_->Button("Remove"), Qt::LeftButton);
    QApplication::processEvents();
    // c1 is the one camera in Ini(), so after its removal no rows are left and the snapshot button
    // has nothing to work on.
    EXPECT_EQ(dialog_->CameraParamRows()->RowCount(), 0);
    EXPECT_EQ(host_.Sent(), Strings{"camera remove c1"});
    EXPECT_FALSE(dialog_->Button("SnapshotROIs")->isEnabled());
}

}  // namespace param_rows_test
