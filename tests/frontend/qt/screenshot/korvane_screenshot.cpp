// Korvane as the user starts it, under a real X server with a window manager, against a real
// korvhost; the whole screen is saved at four moments, and what each should show is checked:
//   1 just after start: the splash closing over the painted main window;
//   2 a 2048 x 2048 image opened from a file: its window inside the area, with scroll bars,
//     the active one;
//   3 a script saved through File Save: its caption is the file, without the change mark;
//   4 after an answer of 192 lines: one line in the status panel, the main window's size
//     unchanged and inside the screen, the answer in the server log;
//   5 the convolution dialog opened from its menu item over an image, its mask in the grid;
//   6 the threshold tool over an image after two clicks, with the result window it made;
//   7 the histogram window of that image with its statistics;
//   8 the blob analysis window after Analyse, a blob clicked in its image;
//   9 the camera set-up dialog with the fixture camera installed: its four parameter rows, a
//     snapshot and its histogram;
//  10 the camera calibration window with its coordinate and parameter grids;
//  11 the multi-core processing dialog with its calibration table;
//  12 the blob matcher window on its patterns tab, two patterns added, the bar shown;
//  13 the class feature set editor opened from its file, an image and its features shown;
//  14 the classifier window after a training run of three cycles, with its error plot.
//   korvane_screenshot --ini <Korvane.ini> --work <folder> --out <folder>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <vector>

#include "frontend/core/link/server_interface.h"
#include "frontend/qt/cameras/calibration_windows.h"
#include "frontend/qt/cameras/camera_setup_dialog.h"
#include "frontend/qt/cameras/param_rows_view.h"
#include "frontend/qt/multicore/mcp_window.h"
#include "frontend/qt/tools/plot_box.h"
#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/editor/script_memo.h"
#include "frontend/qt/masks/convolution_dialog_view.h"
#include "frontend/qt/masks/mask_grid.h"
#include "frontend/qt/classify/blob_matcher_view.h"
#include "frontend/qt/classify/class_set_editor_view.h"
#include "frontend/qt/classify/classifier_view.h"
#include "frontend/qt/classify/creation_dialog_views.h"
#include "frontend/qt/tools/analyse_windows.h"
#include "frontend/qt/tools/plot_box.h"
#include "frontend/qt/tools/blob_analysis_window.h"
#include "frontend/qt/tools/threshold_tool_window.h"
#include "frontend/qt/image/image_window.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/shell/korvane_app.h"
#include "frontend/qt/shell/main_window.h"
#include "frontend/qt/windows/small_windows.h"

namespace {

// Starts the complete application through RunKorvane and, once the main window exists, lets a Job
// walk it through a queue of timed steps. A step sends requests over the window's link, works menu
// actions, widgets and models, prints its checks and saves the whole screen. Steps build on
// earlier ones: the long answer compares with the window size noted after the start, and the
// histogram uses the threshold step's image. The last step ends the event loop with 0 if no check
// failed, otherwise 2. Options come from ArgumentAfter, which gives an empty text for a missing
// flag.
std::string ArgumentAfter(int argc, char** argv, const std::string& flag) {
    // Stops one short of the end, so that a flag standing last, without a value, is not read past
    // argv.
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == flag) return argv[i + 1];
    }
    return "";
}

// Distinct colours on a coarse grid: a blank or single-colour picture has one or two.
int ColoursOf(const QImage& picture) {
    QSet<QRgb> colours;
    // Taking one pixel in three both ways reads about a ninth of the picture, which keeps the slow
    // pixel() calls bearable on a full screen and still tells a painted picture from a blank one.
    for (int y = 0; y < picture.height(); y += 3) {
        for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

// A queue of steps that runs on the application's own event loop. At most one timer is pending: a
// step's successor is scheduled after the step has finished, so steps do not overlap even when
// they spin an event loop themselves.
class Job {
public:
    Job(KorvaneQt::MainWindow& window, std::string work, std::string out)
        : window_(window), work_(std::move(work)), out_(std::move(out)) {}

    // Fills the queue and returns at once; the work happens later from timers. A delay is the wait
    // before its own step, counted from the end of the one before, and gives the windows time to
    // appear or close. The order matters, as some steps use what earlier ones left behind.
    void Run() {
        Step(800, [this] { AfterStart(); });
        Step(2500, [this] { LargeImage(); });
        Step(1500, [this] { SavedScript(); });
        Step(1500, [this] { LongAnswer(); });
        Step(1000, [this] { ConvolutionDialog(); });
        Step(1000, [this] { ThresholdTool(); });
        Step(1500, [this] { Histogram(); });
        Step(1500, [this] { BlobAnalysis(); });
        Step(1500, [this] { CameraSetup(); });
        Step(1000, [this] { CameraCalibration(); });
        Step(1000, [this] { MultiCore(); });
        Step(1500, [this] { BlobMatcher(); });
        Step(1500, [this] { FeatureSet(); });
        Step(1500, [this] { Classifier(); });
        // Reads failures_ when the step runs, not when it is queued, so the failures of the
        // earlier steps are counted.
        Step(0, [this] { QCoreApplication::exit(failures_ == 0 ? 0 : 2); });
        Next();
    }

private:
    void Step(int delayMs, std::function<void()> work) { steps_.push_back({delayMs, std::move(work)}); }
    void Next() {
        if (steps_.empty()) return;
        // Taken out of the queue before the timer is set, so the closure owns its work and steps_
        // holds just what is still to come.
        auto step = std::move(steps_.front());
        steps_.erase(steps_.begin());
        // The main window is the timer's context object: if it is destroyed first, Qt drops the
        // call. The closure also uses this, so the Job must live as long as the timers do.
        QTimer::singleShot(step.first, &window_, [this, work = std::move(step.second)] {
            try {
                work();
            } catch (const std::exception& e) {
                // A step that throws loses its remaining checks but counts as a failure, and the
                // queue goes on with the next step.
                Check(false, std::string("no failure: ") + e.what());
            }
            // Placed after the work, so the next delay starts when this step is done, including
            // the time it spent in Settle() or a dialog.
            Next();
        });
    }
    // Counts and goes on. A caller that cannot continue without the checked thing has to return by
    // itself.
    void Check(bool ok, const std::string& what) {
        std::cout << (ok ? "  ok   " : "  FAIL ") << what << '\n';
        if (!ok) ++failures_;
    }
    void Shot(const std::string& name) {
        // Window 0 stands for the whole screen, so the picture also holds the window manager's
        // frames and whatever lies over the main window.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const std::string file = out_ + name;
        Check(screen.save(QString::fromStdString(file)), "saved " + file);
        std::cout << "  " << screen.width() << "x" << screen.height() << ", " << ColoursOf(screen) << " colours\n";
    }
    // The answer is dropped; what a request did is judged by the checks that follow it.
    void Exec(const std::string& request) {
        std::string answer;
        window_.Link().ExecCmd(request, false, answer);
    }
    QRect ScreenRect() const { return QGuiApplication::primaryScreen()->geometry(); }

    void AfterStart() {
        std::cout << "1 just after start\n";
        const QImage frame = window_.grab().toImage();
        Check(ColoursOf(frame) > 4, "the main window has painted");
        // Asks for a splash that is still visible and already closing, so this step's delay of 800
        // ms has to fall within the time the splash takes to go.
        Check(window_.About()->isVisible() && window_.About()->Closing(), "the splash closes on its timers");
        Check(window_.Link().IsConnected(), "connected");
        Shot("korvane_1_after_start.png");
        // Noted once the window has settled after the start; LongAnswer() compares with it.
        windowSize_ = window_.size();
    }

    void LargeImage() {
        std::cout << "2 a 2048 x 2048 image\n";
        // The image is built on the server and written to a file, so that it can come in through
        // OpenFile as a user's file would.
        for (const std::string& request :
             {std::string("create shot ByteImage 2048 2048"), std::string("ramppattern shot 512 384 255"),
              std::string("diskshape shot 1024 1024 600 40 KeepOriginal"), "write shot " + work_ + "shot.qz"}) {
            Exec(request);
        }
        window_.OpenFile(work_ + "shot.qz");
        // Lets the new sub-window be laid out before its geometry and scroll bars are looked at.
        QApplication::processEvents();
        KorvaneQt::ImageWindowHandle* active = window_.ActiveImageWindow();
        Check(active != nullptr, "the image window is the active one");
        auto* image = active != nullptr ? qobject_cast<KorvaneQt::ImageWindow*>(active->Widget()) : nullptr;
        // The checks below need the window itself, so the step ends here if there is none or the
        // active one holds another kind of widget.
        if (image == nullptr) return;
        auto* frame = qobject_cast<QMdiSubWindow*>(image->parentWidget());
        // Sub-windows are children of the area's viewport, so the frame's geometry can be compared
        // directly with the viewport's own rectangle.
        Check(frame != nullptr && window_.Mdi()->viewport()->rect().contains(frame->geometry()),
              "its window lies inside the area");
        const QSize picture = image->Canvas().size(), area = window_.Mdi()->viewport()->size();
        std::cout << "  picture " << picture.width() << "x" << picture.height() << " in an area of " << area.width()
                  << "x" << area.height() << '\n';
        Check(picture.width() > area.width() && picture.height() > area.height(), "the picture is larger than the area");
        Check(image->horizontalScrollBar()->isVisible() && image->verticalScrollBar()->isVisible(),
              "it has scroll bars");
        // A third of the way in, both sliders stand clear of their ends, so the saved picture
        // shows a scrolled image.
        image->horizontalScrollBar()->setValue(image->horizontalScrollBar()->maximum() / 3);
        image->verticalScrollBar()->setValue(image->verticalScrollBar()->maximum() / 3);
        Shot("korvane_2_large_image.png");
    }

    void SavedScript() {
        std::cout << "3 a saved script\n";
        const std::string file = work_ + "demo.qzs";
        KorvaneQt::ScriptEditor* script = window_.AddScriptWindow(file, "");
        script->Memo()->setPlainText("// made by the screenshot job\ncreate demo ByteImage 64 64\n"
                                     "setallpixels demo 128\nlist *\n");
        // Setting the text from code is followed by marking the document by hand, so that File
        // Save finds a changed script.
        script->Document().MarkChanged();
        // The title is taken while the document counts as changed. The check below therefore
        // depends on File Save renewing it, not on a title left from opening.
        script->setWindowTitle(QString::fromStdString(script->Document().Caption()));
        window_.Action("FileSave")->trigger();
        QApplication::processEvents();
        std::ifstream saved(file);
        Check(saved.good(), "File Save wrote " + file);
        Check(script->windowTitle().toStdString() == file, "its caption is the file, without the change mark");
        Check(window_.ErrorPanel()->text().isEmpty(), "no error");
        Shot("korvane_3_saved_script.png");
    }

    void LongAnswer() {
        std::cout << "4 a long answer\n";
        for (const char* request : {"create blobs Int16Image 480 640",
                                    "blockpattern blobs 10 10 20 20 255 40 40 ZeroImage",
                                    "labelblobs blobs EightConnected"}) {
            Exec(request);
        }
        std::string answer;
        // Sent directly and not through Exec(), because the answer's lines are counted here.
        window_.Link().ExecCmd("blobanalysis blobs NoSort Area UseX Area", true, answer);
        QApplication::processEvents();
        const auto lines = std::count(answer.begin(), answer.end(), '\n');
        // With a block every 40 pixels, an image of 480 x 640 holds 12 x 16 = 192 of them,
        // comfortably above the 150 asked for.
        Check(lines >= 150, "the answer has " + std::to_string(lines) + " lines");
        Check(!window_.StatusPanel()->text().contains('\n'), "the status panel shows one line");
        // A status panel that took in the whole text would grow and push the main window larger;
        // the size from the first step shows that it did not.
        Check(window_.size() == windowSize_, "the main window kept its size");
        Check(ScreenRect().contains(window_.frameGeometry()), "the main window is inside the screen");
        // The whole answer is in the server log: brought forward for the picture.
        for (QMdiSubWindow* sub : window_.Mdi()->subWindowList()) {
            // Sub-windows carry their kind as a property, which finds the log without knowing its
            // class or its title.
            if (sub->property("korvaneKind").toString() == "serverlog") window_.Mdi()->setActiveSubWindow(sub);
        }
        QApplication::processEvents();
        Shot("korvane_4_long_answer.png");
    }

    // The image window of a server image, made the active child.
    KorvaneQt::ImageWindow* Activate(const std::string& name) {
        // Gives null when no window came up or when its widget is not an ImageWindow; callers that
        // go on to use the widget test for that.
        KorvaneQt::ImageWindowHandle* handle = window_.ShowImage(name);
        QApplication::processEvents();
        return handle != nullptr ? qobject_cast<KorvaneQt::ImageWindow*>(handle->Widget()) : nullptr;
    }
    // The window system shows what changed before the screen is grabbed.
    static void Settle(int milliseconds) {
        // A local event loop keeps timers and repaints going for the whole time, whereas
        // processEvents() returns as soon as nothing is waiting.
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }
    static void Click(QWidget* picture, QPoint at) {
        // Press and release are sent straight to the widget, so no real pointer has to be moved.
        // The button state is the one after the event: held for the press, none for the release.
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), picture->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(picture, &event);
        }
    }
    void CloseChildren() {
        // subWindowList() returns a list of its own, so closing windows does not disturb the loop.
        // The server log is left open, because LongAnswer() looks for it among the sub-windows and
        // later pictures keep it too.
        for (QMdiSubWindow* sub : window_.Mdi()->subWindowList()) {
            if (sub->property("korvaneKind").toString() != "serverlog") sub->close();
        }
        QApplication::processEvents();
    }

    void ConvolutionDialog() {
        std::cout << "5 the convolution dialog\n";
        CloseChildren();
        for (const char* request : {"create convshot ByteImage 240 320", "ramppattern convshot 320 0 255",
                                    "diskshape convshot 160 120 70 255 KeepOriginal"}) {
            Exec(request);
        }
        // Makes convshot the active image before the dialog opens, as the dialog takes its source
        // name from there.
        Activate("convshot");
        KorvaneQt::ConvolutionDialogView& dialog = window_.ConvolutionDialog();
        std::string result;
        // Set before the action is triggered, because trigger() comes back after the dialog has
        // been answered; the checks and the click on Ok have to happen from inside its event loop.
        // That is also why the closure may refer to the local result.
        QTimer::singleShot(800, &dialog, [this, &dialog, &result] {
            // Read before Ok is clicked, while the dialog still holds the name it will give to the
            // result.
            result = dialog.DestEdit()->text().toStdString();
            Check(dialog.isVisible(), "the dialog shows");
            Check(dialog.SourceEdit()->text() == "convshot", "its source is the active image");
            Check(dialog.NameBox()->currentText() == "laplace", "the shipped mask laplace is chosen");
            Check(dialog.Grid()->model()->rowCount() == 3 && dialog.Grid()->model()->columnCount() == 3,
                  "its grid shows a 3 x 3 mask");
            Shot("korvane_5_convolution_dialog.png");
            dialog.OkButton()->click();
        });
        window_.Action("convolution")->trigger();
        QApplication::processEvents();
        // An empty name means that the timer's checks did not run or found no destination, so it
        // fails before a window is looked up.
        Check(!result.empty() && window_.ImageWindowNamed(result) != nullptr, "Ok showed the result " + result);
    }

    void ThresholdTool() {
        std::cout << "6 the threshold tool\n";
        CloseChildren();
        for (const char* request : {"create thresshot ByteImage 200 260", "ramppattern thresshot 260 0 255",
                                    "circleshape thresshot 130 100 60 255 KeepOriginal"}) {
            Exec(request);
        }
        KorvaneQt::ImageWindow* image = Activate("thresshot");
        if (image == nullptr) return Check(false, "the image window");
        window_.Action("ThresholdTool")->trigger();
        QApplication::processEvents();
        KorvaneQt::ThresholdToolWindow* tool = nullptr;
        // The loop keeps the last tool window found and leaves the pointer null if there is none.
        for (auto* found : window_.findChildren<KorvaneQt::ThresholdToolWindow*>()) tool = found;
        Check(tool != nullptr, "the tool opened");
        if (tool == nullptr) return;
        // The ramp rises from 0 to 255 over 260 columns, so it is at about 98 for x = 100 and 177
        // for x = 180. Two clicks on one row thus pick two clearly different values for the range.
        Click(image->PictureWidget(), QPoint(100, 60));
        Click(image->PictureWidget(), QPoint(180, 60));
        QApplication::processEvents();
        Check(tool->LowEdit(0)->value() < tool->HighEdit(0)->value(), "two clicks made a range");
        // The tool picks the name of its result, so it is read from the tool's field and not
        // assumed.
        KorvaneQt::ImageWindowHandle* result = window_.ImageWindowNamed(tool->ResultNameEdit()->text().toStdString());
        Check(result != nullptr && result->Locked(), "the result window shows, held by the tool");
        // The result below its source, as the user would put it.
        if (result != nullptr) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(result->Widget()->parentWidget())) {
                const QWidget* source = image->parentWidget();
                frame->move(source->x(), source->y() + source->height() + 10);
            }
        }
        // The moved frame has to be redrawn by the window system before the screen is grabbed.
        Settle(400);
        Check(image->Model().IsLocked(), "the source is held by the tool");
        Shot("korvane_6_threshold_tool.png");
        // Clicked after the picture is taken, since the checks above need the tool to be still
        // holding both windows.
        tool->AcceptButton()->click();
        QApplication::processEvents();
    }

    void Histogram() {
        std::cout << "7 the histogram window\n";
        // Uses the image made by ThresholdTool() and closes nothing first, so this step has to
        // stay behind that one.
        KorvaneQt::ImageWindow* image = Activate("thresshot");
        if (image == nullptr) return Check(false, "the image window");
        window_.Action("Histogram")->trigger();
        QApplication::processEvents();
        KorvaneQt::HistogramToolWindow* histogram = nullptr;
        for (auto* found : window_.findChildren<KorvaneQt::HistogramToolWindow*>()) histogram = found;
        Check(histogram != nullptr, "the histogram opened");
        if (histogram == nullptr) return;
        Check(histogram->StatisticsGrid()->rowCount() > 3, "its statistics grid is filled");
        // An empty box has one or two colours; a third shows that something was drawn into it.
        Check(ColoursOf(histogram->Box()->Picture()) >= 3, "its bar graph is drawn");
        Shot("korvane_7_histogram.png");
    }

    void BlobAnalysis() {
        std::cout << "8 the blob analysis window\n";
        CloseChildren();
        for (const char* request : {"create blobshot Int16Image 240 320",
                                    "blockpattern blobshot 20 20 40 50 255 80 90 ZeroImage",
                                    "labelblobs blobshot EightConnected"}) {
            Exec(request);
        }
        KorvaneQt::ImageWindow* image = Activate("blobshot");
        if (image == nullptr) return Check(false, "the image window");
        window_.Action("blobanalysis")->trigger();
        QApplication::processEvents();
        KorvaneQt::BlobAnalysisToolWindow* blobs = nullptr;
        for (auto* found : window_.findChildren<KorvaneQt::BlobAnalysisToolWindow*>()) blobs = found;
        Check(blobs != nullptr, "the blob analysis window opened");
        if (blobs == nullptr) return;
        // The analysis has to run before the click on the image, as there are no rows to select
        // until then.
        blobs->AnalyseButton()->click();
        QApplication::processEvents();
        Check(blobs->NrOfBlobsEdit()->text().toInt() > 1, "it found " + blobs->NrOfBlobsEdit()->text().toStdString() + " blobs");
        // Has to hit a block and not the background between them; this point lies inside the
        // second block in both directions.
        Click(image->PictureWidget(), QPoint(120, 130));
        QApplication::processEvents();
        // With nothing selected the row is -1, and row 0 is not accepted either.
        Check(blobs->LabelGrid()->currentRow() > 0, "the clicked blob's row is selected");
        Shot("korvane_8_blob_analysis.png");
    }

    void CameraSetup() {
        std::cout << "9 the camera set-up dialog\n";
        CloseChildren();
        window_.Action("CameraSetup")->trigger();
        QApplication::processEvents();
        KorvaneQt::CameraSetupDialog* dialog = window_.CameraSetupWindow();
        Check(dialog != nullptr, "the dialog opened");
        if (dialog == nullptr) return;
        dialog->NameEdit()->setText("kvshot");
        // setText() does not send the signal for a user's edit, so the model is told separately.
        // Without this call the field would show the name while the model did not have it.
        dialog->Model().NameEdited("kvshot");
        dialog->TypeEdit()->setText("KVCam");
        dialog->Model().TypeEdited("KVCam");
        // Brings the dialog in line with the model before its buttons are used.
        dialog->Refresh();
        // The camera is added under its name first and installed second.
        dialog->Button("Add")->click();
        dialog->Button("Install")->click();
        QApplication::processEvents();
        Check(window_.CameraState().currentCamera == "kvshot", "the fixture camera is installed");
        Check(dialog->CameraParamRows()->RowCount() == 4, "its four parameter rows");
        dialog->Button("SnapshotROIs")->click();
        QApplication::processEvents();
        // isHidden() asks about the box itself and does not depend on whether the windows around
        // it are on show.
        Check(!dialog->HistogramBox()->isHidden(), "the snapshot's histogram shows");
        // The snapshot beside the dialog, the dialog in front.
        if (KorvaneQt::ImageWindowHandle* shot = window_.ActiveImageWindow()) {
            if (auto* frame = qobject_cast<QMdiSubWindow*>(shot->Widget()->parentWidget())) frame->move(10, 10);
        }
        // The snapshot's window became the active one, so the dialog has to be raised again for
        // the picture.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(dialog->parentWidget())) window_.Mdi()->setActiveSubWindow(frame);
        Settle(400);
        Shot("korvane_9_camera_setup.png");
        dialog->Button("Close")->click();
        QApplication::processEvents();
    }

    void CameraCalibration() {
        std::cout << "10 the camera calibration window\n";
        CloseChildren();
        window_.Action("CameraCalibration")->trigger();
        QApplication::processEvents();
        KorvaneQt::CamCalibWindow& calibration = window_.CameraCalibration();
        calibration.Model().NumCoordsEdited("4");
        // The refresh gives the grid its rows for the new count; they must exist before texts are
        // put into their items.
        calibration.Refresh();
        // Four corners of a rectangle, 290 x 200 in pixels, paired by index with those of a 100 x
        // 70 rectangle in the plane z = 0.
        const char* pixels[] = {"(10,20)", "(300,20)", "(10,220)", "(300,220)"};
        const char* world[] = {"(0,0,0)", "(100,0,0)", "(0,70,0)", "(100,70,0)"};
        // Also bounded by the grid's own row count: if the rows did not come, the check below
        // reports it and no missing item is touched.
        for (int r = 0; r < 4 && r < calibration.CoordGrid()->rowCount(); ++r) {
            calibration.CoordGrid()->item(r, 0)->setText(pixels[r]);
            calibration.CoordGrid()->item(r, 1)->setText(world[r]);
        }
        Check(calibration.isVisible(), "the window shows");
        Check(calibration.CoordGrid()->rowCount() == 4, "four coordinate rows");
        Check(calibration.ParamGrid()->rowCount() == 15, "its fifteen parameter rows");
        Settle(400);
        Shot("korvane_10_camera_calibration.png");
        calibration.close();
    }

    void MultiCore() {
        std::cout << "11 the multi-core processing dialog\n";
        window_.Action("MultiCP")->trigger();
        QApplication::processEvents();
        KorvaneQt::McpWindow& dialog = window_.MultiCoreProcessing();
        dialog.AdvancedBox()->setChecked(true);
        // Ticking the box can change the dialog's layout, so waiting events are handled before its
        // contents are read.
        QApplication::processEvents();
        Check(!dialog.Edit("NrOfCoresEdit")->text().isEmpty(), "the settings are read");
        Check(dialog.Table()->rowCount() > 10, "the calibration table has " + std::to_string(dialog.Table()->rowCount()) + " rows");
        Settle(400);
        Shot("korvane_11_multi_core.png");
        dialog.Button("DoneButton")->click();
    }

    template <class Window>
    Window* Newest() const {
        Window* found = nullptr;
        // In creation order the last match is the newest window, so older windows of the same
        // class do not get in the way. Without a match the result is null.
        for (QMdiSubWindow* sub : window_.Mdi()->subWindowList(QMdiArea::CreationOrder)) {
            if (auto* w = qobject_cast<Window*>(sub->widget())) found = w;
        }
        return found;
    }
    void SelectSecond(const std::string& image) {
        // The menu action works on the active image, so the image has to be brought forward first.
        Activate(image);
        window_.Action("Select2nd")->trigger();
    }

    void BlobMatcher() {
        std::cout << "12 the blob matcher window\n";
        CloseChildren();
        for (const char* request : {"create pmsquare ByteImage 40 40", "setallpixels pmsquare 1",
                                    "create pmbar ByteImage 12 60", "setallpixels pmbar 1"}) {
            Exec(request);
        }
        window_.Action("BlobMatcherItem")->trigger();
        auto* matcher = Newest<KorvaneQt::BlobMatcherView>();
        Check(matcher != nullptr, "the blob matcher window opened");
        if (matcher == nullptr) return;
        matcher->Model().FileNameEdited(work_ + "shapes.pm");
        matcher->Model().CreateClicked();
        for (const char* image : {"pmsquare", "pmbar"}) {
            // Adding a pattern names no image; it relies on the one picked through Select2nd just
            // before.
            SelectSecond(image);
            // Moves the pointer past the first two letters, so pmsquare becomes the pattern square
            // and pmbar becomes bar.
            matcher->Model().PatternNameEdited(image + 2);
            matcher->Model().AddPatternClicked();
        }
        matcher->Refresh();
        // Choosing the images made their windows active, so the matcher is brought back to the
        // front for the picture.
        window_.Mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(matcher->parentWidget()));
        Settle(300);
        Check(matcher->Tabs()->currentIndex() == 1, "it shows its patterns tab");
        Check(matcher->Model().PatternCount() == 2, "it holds two patterns");
        // The bar was added last and is 12 high and 60 wide, so a picture wider than high shows
        // that it is the bar and not the square.
        Check(!matcher->Picture()->pixmap().isNull() && matcher->Picture()->height() < matcher->Picture()->width(),
              "the bar is shown, wider than high");
        Check(window_.ErrorPanel()->text().isEmpty(), "no error");
        Shot("korvane_12_blob_matcher.png");
        // Gone without its close question.
        delete matcher;
    }

    void FeatureSet() {
        std::cout << "13 the class feature set editor\n";
        CloseChildren();
        const std::string file = work_ + "levels.cfs";
        // The order counts: the set comes first, its classes and features before the images that
        // are added to a class, and the feature calculation before the file is written. The script
        // returns two values, one for each feature: the level it read and a fixed area.
        for (const std::string& request :
             {std::string("cfs_create shotset ByteImage levels"), std::string("cfs_addclass shotset dark"),
              std::string("cfs_addclass shotset bright"), std::string("cfs_addfeature shotset level"),
              std::string("cfs_addfeature shotset area"), std::string("create cfsshot ByteImage 120 160"),
              std::string("ramppattern cfsshot 160 0 255"), std::string("diskshape cfsshot 80 60 40 255 KeepOriginal"),
              std::string("create cfsdark ByteImage 120 160"), std::string("setallpixels cfsdark 30"),
              std::string("cfs_addimage shotset cfsdark dark"), std::string("cfs_addimage shotset cfsshot bright"),
              std::string("setscript shotscript\n$v = getpixel %p1 80 60\nreturn 2 $v 4800"),
              std::string("cfs_calcfeatures shotset shotscript"), "cfs_writetofile shotset " + file}) {
            Exec(request);
        }
        // Opened from the file just written, so the editor shows what went through saving and
        // loading.
        window_.OpenFile(file);
        auto* set = Newest<KorvaneQt::ClassSetEditorView>();
        Check(set != nullptr, "the editor opened");
        if (set == nullptr) return;
        set->Model().ClassRowClicked(2);
        set->Refresh();
        Settle(300);
        Check(!set->Picture()->pixmap().isNull(), "an image is shown");
        // The script reads the pixel at (80,60), which is the centre of the disk drawn with 255 in
        // cfsshot; cfsdark would give 30.
        Check(set->Model().Features().Cell(1, 2) == "255", "its level is shown: " + set->Model().Features().Cell(1, 2));
        Check(window_.ErrorPanel()->text().isEmpty(), "no error");
        Shot("korvane_13_class_feature_set.png");
        delete set;
    }

    void Classifier() {
        std::cout << "14 the classifier window after training\n";
        CloseChildren();
        const std::string cis = work_ + "shades.cis";
        Exec("cis_create shotcis ByteImage shades 8 8");
        Exec("cis_addclass shotcis dark");
        Exec("cis_addclass shotcis bright");
        int n = 0;
        // Two flat images for each class, with grey values far apart between dark and bright, make
        // a set that a small network can be trained on quickly.
        for (const auto& [cls, value] : {std::pair{"dark", 10}, {"dark", 60}, {"bright", 190}, {"bright", 250}}) {
            const std::string image = "shotimg" + std::to_string(n++);
            Exec("create " + image + " ByteImage 8 8");
            Exec("setallpixels " + image + " " + std::to_string(value));
            Exec("cis_addimage shotcis " + image + " " + cls);
        }
        Exec("cis_writetofile shotcis " + cis);
        KorvaneQt::ClassifierCreationView& dialog = window_.ClassifierCreationDialog(false);
        // Comes before the fields are filled in, so that the values set below are the ones
        // CreateClicked() finds.
        dialog.Model().Init();
        dialog.Model().name = work_ + "shades.bpn";
        dialog.Model().setFile = cis;
        dialog.Model().size1 = "4";
        dialog.Model().size2 = "0";
        dialog.CreateClicked();
        auto* classifier = Newest<KorvaneQt::ClassifierView>();
        Check(classifier != nullptr, "the classifier window opened");
        if (classifier == nullptr) return;
        // A reference to the model's own fields: the settings written here reach the training, and
        // currentEpoch read later is the live value.
        auto& edits = classifier->Model().Edit();
        // 300 epochs with an evaluation after each 100 make the three cycles. The stop error of 0
        // is there so that training goes on to the last epoch, which the check on currentEpoch
        // expects.
        edits.maxNrEpochs = "300";
        edits.evalEpochs = "100";
        edits.stopError = "0";
        edits.learnRate = "0.2";
        edits.maxHisError = "1";
        classifier->Model().ShowTab(Korvane::ClassifierWindow::TrainingTab);
        // Carries the edited values and the chosen tab into the widgets before Start is clicked.
        classifier->Refresh();
        classifier->findChild<QPushButton*>("StartButton")->click();
        Settle(300);
        Check(edits.currentEpoch == "300", "three cycles ran: epoch " + edits.currentEpoch);
        Check(ColoursOf(classifier->HistoryBox()->Picture()) >= 3, "the error plot is drawn");
        Check(window_.ErrorPanel()->text().isEmpty(), "no error");
        Shot("korvane_14_classifier.png");
        delete classifier;
    }

    // Held by reference, so the window has to outlive the Job's work.
    KorvaneQt::MainWindow& window_;
    // Both are put directly in front of file names and so need a closing slash; main() sees to it
    // for out_.
    std::string work_, out_;
    // Steps still to run, first one in front, with the delay in milliseconds before each.
    std::vector<std::pair<int, std::function<void()>>> steps_;
    QSize windowSize_;
    int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string work = ArgumentAfter(argc, argv, "--work");
    std::string out = ArgumentAfter(argc, argv, "--out");
    // An empty value stays empty and is not turned into the root folder.
    if (!out.empty() && out.back() != '/') out += '/';
    // Makes missing parent folders too and accepts a folder that is already there, so a run can be
    // repeated into the same place.
    std::filesystem::create_directories(out);
    KorvaneQt::KorvaneArguments arguments;
    arguments.iniFile = ArgumentAfter(argc, argv, "--ini");
    // Declared outside the callback because the timers go on using the Job after the callback has
    // returned; it has to last until RunKorvane comes back.
    std::unique_ptr<Job> job;
    const int status = KorvaneQt::RunKorvane(app, arguments, [&](KorvaneQt::MainWindow& window) {
        // Made inside the callback, as the main window it refers to does not exist earlier.
        job = std::make_unique<Job>(window, work, out);
        job->Run();
    });
    return status;
}
