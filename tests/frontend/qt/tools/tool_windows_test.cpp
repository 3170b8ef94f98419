// The tool windows and mask dialogs in the main window against a real korvhost: opened from
// their menu items, driven by QTest mouse events on the image window they hold, the dialogs
// driven from inside their modal run, and a script line edited with a mask dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include "frontend/core/util/words.h"
#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/editor/script_memo.h"
#include "frontend/qt/image/image_window.h"
#include "frontend/qt/masks/binary_mask_dialogs.h"
#include "frontend/qt/masks/convolution_dialog_view.h"
#include "frontend/qt/masks/mask_grid.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/tools/analyse_windows.h"
#include "frontend/qt/tools/blob_analysis_window.h"
#include "frontend/qt/tools/dynamic_tool_window.h"
#include "frontend/qt/tools/lens_tool_window.h"
#include "frontend/qt/tools/pixel_editor_window.h"
#include "frontend/qt/tools/roi_tool_window.h"
#include "frontend/qt/tools/threshold_tool_window.h"
#include "tests/frontend/core/korvhost_link_test.h"
#include "tests/frontend/qt/dialogs/dialog_driver.h"
#include "tests/frontend/qt/shell/shell_test_support.h"

namespace {

using qt_shell_test::ShellUnderTest;
using qt_shell_test::ShippedIni;
using qt_shell_test::Strings;

// Each test gets its own main window, shown and connected to the korvhost the suite shares. Images
// are made by Exec, opened by Show and worked on by a tool that Trigger opens and Find fetches.
// Activate brings the image back to the front for the next item, and Settle removes closed windows
// before a test looks for them again.
class QtToolWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fe_test::SuiteKorvhost::Start(); }
    static void TearDownTestSuite() { fe_test::SuiteKorvhost::Stop(); }
    void SetUp() override {
        shell_ = std::make_unique<ShellUnderTest>(ShippedIni("127.0.0.1", fe_test::SuiteKorvhost::Port()));
        shell_->window->resize(1100, 800);
        // The window has to be on screen: QTest's mouse events need visible widgets.
        shell_->window->show();
        shell_->window->Start();
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(shell_->window->Link().IsConnected());
        QApplication::processEvents();
    }
    void TearDown() override {
        // Confirm questions asked while closing are answered with yes.
        shell_->prompt.ok = true;
        shell_->window->CloseAll(true);
        shell_.reset();
    }
    void Exec(const std::string& line) {
        std::string answer;
        shell_->window->Link().ExecCmd(line, false, answer);
    }
    KorvaneQt::ImageWindow* Show(const std::string& name) {
        KorvaneQt::ImageWindowHandle* handle = shell_->window->ShowImage(name);
        QApplication::processEvents();
        // The requests that showing the image caused are dropped, so a test sees those of its own
        // steps.
        shell_->Requests();
        return qobject_cast<KorvaneQt::ImageWindow*>(handle->Widget());
    }
    template <class Window>
    Window* Find() const {
        // Tools inside the area are the content widgets of its sub-windows. A tool shown as a
        // window of its own is not in that list and is found among the main window's children
        // instead. Null when there is neither.
        for (QMdiSubWindow* sub : shell_->window->Mdi()->subWindowList()) {
            if (auto* w = qobject_cast<Window*>(sub->widget())) return w;
        }
        const auto tops = shell_->window->findChildren<Window*>();
        return tops.isEmpty() ? nullptr : tops.front();
    }
    std::string Error() const { return shell_->window->ErrorPanel()->text().toStdString(); }
    // The image window becomes the active child again, as a click on it would make it.
    void Activate(KorvaneQt::ImageWindow* image) {
        // The image window's parent widget is the sub-window that frames it, and the area
        // activates frames, not their contents.
        shell_->window->Mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(image->parentWidget()));
        // Called directly, so the main window is up to date even if the image was active already
        // and the area had no change to report.
        shell_->window->ActiveWindowChanged();
    }
    // Closed windows are gone.
    static void Settle() {
        QApplication::processEvents();
        // processEvents() leaves deferred deletions pending when called outside an event loop, so
        // they are sent explicitly. Without this, Find would still return a window that has been
        // closed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A press, a move with the button held and the release on the picture, in window pixels.
    static void Drag(QWidget* picture, QPoint from, QPoint to) {
        QTest::mousePress(picture, Qt::LeftButton, {}, from);
        // During a drag no button causes the move, hence NoButton, while the left one is reported
        // as held. Without the held button the picture would see a plain hover.
        QMouseEvent move(QEvent::MouseMove, QPointF(to), picture->mapToGlobal(QPointF(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(picture, &move);
        QTest::mouseRelease(picture, Qt::LeftButton, {}, to);
    }

    std::unique_ptr<ShellUnderTest> shell_;
};

TEST_F(QtToolWindows, TheThresholdToolFollowsTheMouseOnItsImage) {
    // create takes the height before the width; setpixel takes x before y.
    Exec("create qtthres ByteImage 20 30");
    Exec("setpixel qtthres 5 5 40");
    Exec("setpixel qtthres 6 5 90");
    KorvaneQt::ImageWindow* image = Show("qtthres");
    shell_->Trigger("ThresholdTool");
    auto* tool = Find<KorvaneQt::ThresholdToolWindow>();
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(image->Model().IsLocked());
    // The low limit starts at 90, the highest value set above, and the high limit at 0, so the
    // range is empty. The click on the pixel of value 40 then gives min(90, 40) = 40 and max(0,
    // 40) = 40.
    EXPECT_EQ(tool->LowEdit(0)->value(), 90);
    EXPECT_EQ(tool->HighEdit(0)->value(), 0);
    QWidget* picture = image->PictureWidget();
    // Hovering shows the value; a click moves the limits.
    QTest::mouseMove(picture, QPoint(6, 5));
    EXPECT_EQ(tool->PixelEdit()->text(), "90");
    QTest::mouseClick(picture, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(tool->PixelEdit()->text(), "40");
    EXPECT_EQ(tool->LowEdit(0)->value(), 40);
    EXPECT_EQ(tool->HighEdit(0)->value(), 40);
    EXPECT_FALSE(tool->InvertBox()->isEnabled());
    // The shipped settings update automatically; Accept gives both windows back.
    EXPECT_TRUE(tool->AutoUpdateBox()->isChecked());
    // With automatic update on, the result image exists before Accept is pressed, and it is locked
    // like the source while the tool is open.
    KorvaneQt::ImageWindowHandle* result = shell_->window->ImageWindowNamed("qtthres%1");
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->Locked());
    QTest::mouseClick(tool->AcceptButton(), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(image->Model().IsLocked());
    EXPECT_FALSE(shell_->window->ImageWindowNamed("qtthres%1")->Locked());
    // Relies on Settle above: the closed tool would otherwise still be found.
    EXPECT_EQ(Find<KorvaneQt::ThresholdToolWindow>(), nullptr);
    EXPECT_EQ(Error(), "");
}

// The drag is given in window pixels, the fields and the request in image pixels. At a reduce
// factor of 2 the press at (10, 20) becomes x 20, y 40. Both ends count: 14 - 10 + 1 = 5 columns
// give width 10, and 29 - 20 + 1 = 10 rows give height 20.
TEST_F(QtToolWindows, TheRoiToolTakesADragAtTheWindowsReduceFactor) {
    Exec("create qtroi ByteImage 200 200");
    KorvaneQt::ImageWindow* image = Show("qtroi");
    image->Model().ZoomOut();
    ASSERT_EQ(image->Model().GetReduceFactor(), 2);
    shell_->Trigger("roi");
    auto* tool = Find<KorvaneQt::RoiToolWindow>();
    ASSERT_NE(tool, nullptr);
    // The tool is a window of its own, so Find reaches it through the main window's children.
    EXPECT_TRUE(tool->isWindow());
    EXPECT_TRUE(image->Model().IsLocked());
    Drag(image->PictureWidget(), QPoint(10, 20), QPoint(14, 29));
    EXPECT_EQ(tool->XEdit()->value(), 20);
    EXPECT_EQ(tool->YEdit()->value(), 40);
    EXPECT_EQ(tool->WidthEdit()->value(), 10);
    EXPECT_EQ(tool->HeightEdit()->value(), 20);
    // A negative width extends to the left: from x 5 a width of -10 would begin at -5. The request
    // below carries 0 for x and 10 for the width, in the order x, y, height, width.
    tool->WidthEdit()->setValue(-10);
    tool->XEdit()->setValue(5);
    shell_->Requests();
    QTest::mouseClick(tool->OkButton(), Qt::LeftButton);
    QApplication::processEvents();
    const Strings sent = shell_->Requests();
    // Searched for, not compared with the whole log, because showing the result may send requests
    // of its own.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "roi qtroi qtroi%1 0 40 20 10"), sent.end());
    EXPECT_NE(shell_->window->ImageWindowNamed("qtroi%1"), nullptr);
    EXPECT_FALSE(image->Model().IsLocked());
}

TEST_F(QtToolWindows, ABlobClickedInTheImageIsSelected) {
    // Two separate blocks of 5 by 6 pixels, at (2, 2) and (20, 10), give two blobs of area 30. The
    // second pattern must keep the image, or the first block would be lost.
    Exec("create qtblobs Int16Image 30 40");
    Exec("blockpattern qtblobs 2 2 5 6 1 100 100 ZeroImage");
    Exec("blockpattern qtblobs 20 10 5 6 1 100 100 KeepOriginal");
    Exec("labelblobs qtblobs EightConnected");
    KorvaneQt::ImageWindow* image = Show("qtblobs");
    shell_->Trigger("blobanalysis");
    auto* blobs = Find<KorvaneQt::BlobAnalysisToolWindow>();
    ASSERT_NE(blobs, nullptr);
    // The results stay disabled until Analyse has filled them.
    EXPECT_FALSE(blobs->ResultsGroup()->isEnabled());
    QTest::mouseClick(blobs->AnalyseButton(), Qt::LeftButton);
    EXPECT_EQ(blobs->NrOfBlobsEdit()->text(), "2");
    EXPECT_EQ(blobs->LabelGrid()->rowCount(), 2);
    EXPECT_EQ(blobs->DetailsGrid()->item(0, 0)->text(), "Area");
    EXPECT_EQ(blobs->DetailsGrid()->item(0, 1)->text(), "30");
    EXPECT_TRUE(blobs->ResultsGroup()->isEnabled());
    // (22, 12) lies in the block that starts at (20, 10), the second blob, hence row 1.
    QTest::mouseClick(image->PictureWidget(), Qt::LeftButton, {}, QPoint(22, 12));
    EXPECT_EQ(blobs->LabelGrid()->currentRow(), 1);
    // A click on the background, in the last row of the image. The server answers 0, which is no
    // blob's label, and the selection stays on row 1.
    QTest::mouseClick(image->PictureWidget(), Qt::LeftButton, {}, QPoint(1, 29));
    EXPECT_EQ(blobs->LabelGrid()->currentRow(), 1);
    EXPECT_EQ(Korvane::Trim(shell_->window->Link().GetLastAnswer()), "0");
    QTest::mouseClick(blobs->DoneButton(), Qt::LeftButton);
    Settle();
    EXPECT_FALSE(image->Model().IsLocked());
    EXPECT_EQ(Error(), "");
}

// One image goes through the items one after another. Each tool that opens becomes the active
// window, and the items work on the active image, so the image is activated again before the next
// one.
TEST_F(QtToolWindows, TheAnalyseItemsOpenTheirWindows) {
    Exec("create qtana ByteImage 12 16");
    // The ramp spans the 16 columns, so the last one, x 15, holds 255; the click in the pixel
    // inspector relies on that.
    Exec("ramppattern qtana 16 0 255");
    Exec("create qtanamask ByteImage 12 16");
    Exec("setallpixels qtanamask 1");
    // The mask's window must be the active one when Select2nd is triggered, so it is shown before
    // the image under test.
    Show("qtanamask");
    shell_->Trigger("Select2nd");
    KorvaneQt::ImageWindow* image = Show("qtana");
    shell_->Trigger("Histogram");
    auto* histogram = Find<KorvaneQt::HistogramToolWindow>();
    ASSERT_NE(histogram, nullptr);
    EXPECT_GT(histogram->StatisticsGrid()->rowCount(), 3);
    EXPECT_EQ(histogram->StatisticsGrid()->item(0, 0)->text(), "min");
    // Its stay-on-top switch takes it out of the area and back.
    histogram->StayOnTopBox()->click();
    EXPECT_TRUE(histogram->isWindow());
    histogram->StayOnTopBox()->click();
    EXPECT_FALSE(histogram->isWindow());
    Activate(image);
    shell_->Trigger("HistogramROI");
    Activate(image);
    shell_->Trigger("Pixels");
    auto* pixels = Find<KorvaneQt::PixelInspectorWindow>();
    ASSERT_NE(pixels, nullptr);
    QTest::mouseClick(image->PictureWidget(), Qt::LeftButton, {}, QPoint(15, 3));
    EXPECT_EQ(pixels->XEdit()->value(), 15);
    EXPECT_EQ(pixels->PixelEdit()->text(), "255");
    QTest::mouseClick(pixels->DoneButton(), Qt::LeftButton);
    Settle();
    Activate(image);
    shell_->Trigger("Edit");
    auto* editor = Find<KorvaneQt::PixelEditorWindow>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->Grid()->isVisible());
    // (A null point would be the widget's centre to QTest.)
    QTest::mouseClick(image->PictureWidget(), Qt::LeftButton, {}, QPoint(1, 0));
    EXPECT_EQ(editor->HorizontalBar()->value(), 1);
    EXPECT_EQ(editor->VerticalBar()->value(), 0);
    // The table is addressed by row, then column, so item (0, 1) is the pixel x 1, y 0, as the
    // request below confirms.
    QTableWidgetItem* cell = editor->Grid()->item(0, 1);
    ASSERT_NE(cell, nullptr);
    // Emptied just before the edit, so the comparison shows that one changed cell sends exactly
    // one request.
    shell_->Requests();
    cell->setText("77");
    EXPECT_EQ(shell_->Requests(), Strings{"setpixel qtana 1 0 77"});
    QTest::mouseClick(editor->DoneButton(), Qt::LeftButton);
    Settle();
    Activate(image);
    shell_->Trigger("FishEyeTool");
    EXPECT_TRUE(shell_->window->FishEyeTool().isVisible());
    EXPECT_NE(shell_->window->ImageWindowNamed("qtana%1"), nullptr);
    // Done hides this tool and does not delete it: the main window still hands it out afterwards,
    // so no Settle is needed.
    shell_->window->FishEyeTool().DoneButton()->click();
    EXPECT_FALSE(shell_->window->FishEyeTool().isVisible());
    Activate(image);
    shell_->Trigger("OpticalCorrectionTool");
    EXPECT_NE(Find<KorvaneQt::LensToolWindow>(), nullptr);
    Activate(image);
    shell_->Trigger("DynamicTool");
    auto* dynamic = Find<KorvaneQt::DynamicToolWindow>();
    ASSERT_NE(dynamic, nullptr);
    QTest::mouseClick(dynamic->StartButton(), Qt::LeftButton);
    EXPECT_EQ(dynamic->RowControls().size(), 3u);
    EXPECT_FALSE(dynamic->StartButton()->isEnabled());
    EXPECT_EQ(Error(), "");
    // The histograms close with the window of their image.
    EXPECT_EQ(shell_->window->findChildren<KorvaneQt::HistogramToolWindow*>().size(), 2);
    Activate(image);
    shell_->Trigger("FileClose");
    Settle();
    EXPECT_EQ(Find<KorvaneQt::HistogramToolWindow>(), nullptr);
}

// The dialogs are modal, so each WhenShown is set up before the call that opens its dialog; it
// acts from inside the run and closes the dialog. Its runs count shows that the dialog really
// appeared, without which the checks inside would be skipped unnoticed.
TEST_F(QtToolWindows, TheMaskDialogsRunRecordAndEditScriptLines) {
    Exec("create qtmask ByteImage 10 10");
    Exec("ramppattern qtmask 10 0 200");
    Show("qtmask");
    // Run: the line sent, its result shown.
    auto& convolution = shell_->window->ConvolutionDialog();
    qt_dialog_test::WhenShown run(convolution, [&] {
        EXPECT_EQ(convolution.SourceEdit()->text(), "qtmask");
        EXPECT_EQ(convolution.NameBox()->currentText(), "laplace");
        EXPECT_EQ(convolution.Grid()->model()->rowCount(), 3);
        convolution.OkButton()->click();
    });
    shell_->Trigger("convolution");
    EXPECT_EQ(run.runs, 1);
    const Strings sent = shell_->Requests();
    ASSERT_FALSE(sent.empty());
    // After the size 3 3 and the pair 1 1 come the nine mask values row by row, -4 in the middle.
    // The trailing space is part of the line. Only the first request is compared, since showing
    // the result may add others.
    EXPECT_EQ(sent.front(), "convolution qtmask qtmask%1 1 EdgeCopy 3 3 1 1 0 1 0 1 -4 1 0 1 0 ");
    EXPECT_NE(shell_->window->ImageWindowNamed("qtmask%1"), nullptr);

    // Record: with a script window active the line goes into it.
    KorvaneQt::ScriptEditor* script = shell_->window->AddScriptWindow("", "");
    auto& erosion = shell_->window->BinMorphDialog();
    qt_dialog_test::WhenShown record(erosion, [&] {
        EXPECT_FALSE(erosion.HitButton()->parentWidget()->isEnabled());
        // No image is active while recording, so a placeholder stands for the source name.
        EXPECT_EQ(erosion.Controls().source->text(), "<imageName>");
        erosion.Controls().ok->click();
    });
    shell_->Trigger("erosion");
    EXPECT_EQ(record.runs, 1);
    EXPECT_EQ(script->Memo()->toPlainText().toStdString(), "erosion <imageName> <imageName> 3 3 1 1 1 1 1 1 1 1 1 1 1 \n");

    // Edit: a double-clicked line in its dialog; Cancel returns it unchanged, Ok replaces it.
    script->Memo()->setPlainText("  medianfilter a b EdgeCopy 3 3 1 1 1 1 1 1 1 1 1 1 1 \n");
    auto& rank = shell_->window->RankDialog();
    qt_dialog_test::WhenShown cancel(rank, [&] { rank.Controls().cancel->click(); });
    script->EditCommandAtCaret();
    EXPECT_EQ(cancel.runs, 1);
    EXPECT_EQ(script->Memo()->toPlainText().toStdString(), "  medianfilter a b EdgeCopy 3 3 1 1 1 1 1 1 1 1 1 1 1 \n");
    qt_dialog_test::WhenShown edit(rank, [&] {
        // The dialog is filled from the line: b is its second name.
        EXPECT_EQ(rank.Controls().dest->text(), "b");
        rank.Controls().height->setValue(1);
        rank.Controls().ok->click();
    });
    script->EditCommandAtCaret();
    EXPECT_EQ(edit.runs, 1);
    // The height comes first, so 3 3 becomes 1 3. The pair after it goes from 1 1 to 1 0, the
    // middle of the smaller mask (3 / 2 = 1 across, 1 / 2 = 0 down), and three mask values remain
    // of the nine.
    EXPECT_EQ(script->Memo()->toPlainText().toStdString(), "  medianfilter a b EdgeCopy 1 3 1 0 1 1 1 \n");
    EXPECT_EQ(Error(), "");
}

}  // namespace
