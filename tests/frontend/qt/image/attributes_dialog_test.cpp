// The attributes dialog shows its model and sends the changes through the window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include "frontend/qt/image/image_attributes_dialog.h"
#include "frontend/qt/image/image_window.h"
#include "tests/frontend/qt/image/qt_image_support.h"

namespace {

using KorvaneQt::ImageAttributesDialog;
using KorvaneQt::ImageWindow;

using QtAttributesDialog = qt_image_test::KorvhostLink;

// Opens the attributes dialog on the model of an image window whose image lives in a real
// korvhost. Each test creates its image by command, refreshes the window so that the model is
// filled, and only then builds the dialog from that model. Edits made in the dialog are checked in
// the window's model and canvas, and a rename also on the server. The print scale takes effect
// while the dialog is open, whereas the other changes are checked after OK.
TEST_F(QtAttributesDialog, ShowsTheImageAndItsHistory) {
    Exec("create qa_show Int16Image 3 7");
    Exec("setpixel qa_show 1 1 5");
    ImageWindow window(*link_, "qa_show", {.printScale = 3});
    window.Refresh();
    ImageAttributesDialog dialog(window.Model(), &window, *ini_);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "Image Attributes");
    EXPECT_EQ(dialog.NameEdit()->text().toStdString(), "qa_show");
    EXPECT_EQ(dialog.LutCombo()->currentText().toStdString(), "Stretch");
    EXPECT_EQ(dialog.LutCombo()->count(), 5);
    EXPECT_TRUE(dialog.ConnectedCombo()->isEnabled());
    EXPECT_FALSE(dialog.ConnectedCombo()->currentText().isEmpty());
    EXPECT_EQ(dialog.ReduceSpin()->value(), 1);
    EXPECT_EQ(dialog.ScaleSpin()->value(), 3);
    EXPECT_TRUE(dialog.History()->toPlainText().contains("qa_show"));
    // The size: Cancel's right edge and bottom plus half its height.
    EXPECT_EQ(dialog.width(), 328 + 75 + 12);
    EXPECT_EQ(dialog.height(), 344 + 25 + 12);
}

TEST_F(QtAttributesDialog, OkRedisplaysAtTheNewFactorAndRenames) {
    // Height comes before width in create: 8 rows of 10 pixels, so at factor 2 the canvas is 5
    // wide and 4 high.
    Exec("create qa_ok ByteImage 8 10");
    ImageWindow window(*link_, "qa_ok");
    window.Refresh();
    ImageAttributesDialog dialog(window.Model(), &window, *ini_);
    dialog.ReduceSpin()->setValue(2);
    dialog.LutCombo()->setCurrentText("Binary");
    dialog.NameEdit()->setText("qa_new");
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(window.Model().GetReduceFactor(), 2);
    EXPECT_EQ(window.Canvas().size(), QSize(5, 4));
    EXPECT_EQ(window.Model().GetLUTName(), "Binary");
    // The name typed was qa_new; the model and the server both hold it with %1 appended.
    EXPECT_EQ(window.Model().GetImageName(), "qa_new%1");
    EXPECT_TRUE(ServerHolds("qa_new%1"));
}

TEST_F(QtAttributesDialog, PrintScaleGoesToTheWindowAtOnceWithinItsLimits) {
    Exec("create qa_scale FloatImage 2 2");
    ImageWindow window(*link_, "qa_scale");
    window.Refresh();
    ImageAttributesDialog dialog(window.Model(), &window, *ini_);
    // A FloatImage has no choice of connectedness here, unlike the Int16Image of the first test.
    EXPECT_FALSE(dialog.ConnectedCombo()->isEnabled());
    // No button is pressed before the check: 40000 is cut to the limit of 30000 and is already in
    // the model.
    dialog.ScaleSpin()->setValue(40000);
    EXPECT_EQ(window.Model().GetPrintScale(), 30000);
    dialog.ScaleSpin()->setValue(7);
    QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // Cancel does not take the scale back, since 7 had reached the window before the click.
    EXPECT_EQ(window.Model().GetPrintScale(), 7);
    // This image was created and never changed, and its history is empty; the first test also set
    // a pixel and found the image's name there.
    EXPECT_TRUE(dialog.History()->toPlainText().isEmpty());
}

TEST_F(QtAttributesDialog, ADoubleClickOpensItUnlessTheImageIsGone) {
    Exec("create qa_dbl ByteImage 6 6");
    ImageWindow window(*link_, "qa_dbl", {.ini = ini_.get()});
    window.Refresh();
    EXPECT_EQ(window.Model().GetPrintScale(), 3);  // from the ini
    std::string shownName;
    // The double click returns only after the modal dialog has closed, so the timer is set up
    // beforehand and fires inside the dialog's own event loop. Without the reject() the test would
    // wait there for ever. If no such dialog is active, shownName stays empty and the check below
    // fails.
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<ImageAttributesDialog*>(QApplication::activeModalWidget())) {
            shownName = dialog->NameEdit()->text().toStdString();
            dialog->reject();
        }
    });
    QTest::mouseDClick(window.PictureWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 3));
    EXPECT_EQ(shownName, "qa_dbl");

    Exec("delete qa_dbl");
    // No timer waits this time: the missing image must end in an error report, with no dialog
    // opened.
    QTest::mouseDClick(window.PictureWidget(), Qt::LeftButton, Qt::NoModifier, QPoint(2, 3));
    ASSERT_FALSE(Errors().empty());
    EXPECT_EQ(Errors().back(), "image qa_dbl does not exits (anymore ?)");
}

}  // namespace
