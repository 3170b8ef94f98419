// Korvane as the user starts it, under a real X server with a window manager, against a real
// korvhost; the whole screen is saved at four moments, and what each should show is checked:
//   1 just after start: the splash closing over the painted main window;
//   2 a 2048 x 2048 image opened from a file: its window inside the area, with scroll bars,
//     the active one;
//   3 a script saved through File Save: its caption is the file, without the change mark;
//   4 after an answer of 192 lines: one line in the status panel, the main window's size
//     unchanged and inside the screen, the answer in the server log.
//   korvane_screenshot --ini <Korvane.ini> --work <folder> --out <folder>
#include <QApplication>
#include <QImage>
#include <QLabel>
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
#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/editor/script_memo.h"
#include "frontend/qt/image/image_window.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/shell/korvane_app.h"
#include "frontend/qt/shell/main_window.h"
#include "frontend/qt/windows/small_windows.h"

namespace {

std::string ArgumentAfter(int argc, char** argv, const std::string& flag) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (argv[i] == flag) return argv[i + 1];
    }
    return "";
}

// Distinct colours on a coarse grid: a blank or single-colour picture has one or two.
int ColoursOf(const QImage& picture) {
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 3) {
        for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
    }
    return static_cast<int>(colours.size());
}

class Job {
public:
    Job(KorvaneQt::MainWindow& window, std::string work, std::string out)
        : window_(window), work_(std::move(work)), out_(std::move(out)) {}

    void Run() {
        Step(800, [this] { AfterStart(); });
        Step(2500, [this] { LargeImage(); });
        Step(1500, [this] { SavedScript(); });
        Step(1500, [this] { LongAnswer(); });
        Step(0, [this] { QCoreApplication::exit(failures_ == 0 ? 0 : 2); });
        Next();
    }

private:
    void Step(int delayMs, std::function<void()> work) { steps_.push_back({delayMs, std::move(work)}); }
    void Next() {
        if (steps_.empty()) return;
        auto step = std::move(steps_.front());
        steps_.erase(steps_.begin());
        QTimer::singleShot(step.first, &window_, [this, work = std::move(step.second)] {
            try {
                work();
            } catch (const std::exception& e) {
                Check(false, std::string("no failure: ") + e.what());
            }
            Next();
        });
    }
    void Check(bool ok, const std::string& what) {
        std::cout << (ok ? "  ok   " : "  FAIL ") << what << '\n';
        if (!ok) ++failures_;
    }
    void Shot(const std::string& name) {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const std::string file = out_ + name;
        Check(screen.save(QString::fromStdString(file)), "saved " + file);
        std::cout << "  " << screen.width() << "x" << screen.height() << ", " << ColoursOf(screen) << " colours\n";
    }
    void Exec(const std::string& request) {
        std::string answer;
        window_.Link().ExecCmd(request, false, answer);
    }
    QRect ScreenRect() const { return QGuiApplication::primaryScreen()->geometry(); }

    void AfterStart() {
        std::cout << "1 just after start\n";
        const QImage frame = window_.grab().toImage();
        Check(ColoursOf(frame) > 4, "the main window has painted");
        Check(window_.About()->isVisible() && window_.About()->Closing(), "the splash closes on its timers");
        Check(window_.Link().IsConnected(), "connected");
        Shot("korvane_1_after_start.png");
        windowSize_ = window_.size();
    }

    void LargeImage() {
        std::cout << "2 a 2048 x 2048 image\n";
        for (const std::string& request :
             {std::string("create shot ByteImage 2048 2048"), std::string("ramppattern shot 512 384 255"),
              std::string("diskshape shot 1024 1024 600 40 KeepOriginal"), "write shot " + work_ + "shot.qz"}) {
            Exec(request);
        }
        window_.OpenFile(work_ + "shot.qz");
        QApplication::processEvents();
        KorvaneQt::ImageWindowHandle* active = window_.ActiveImageWindow();
        Check(active != nullptr, "the image window is the active one");
        auto* image = active != nullptr ? qobject_cast<KorvaneQt::ImageWindow*>(active->Widget()) : nullptr;
        if (image == nullptr) return;
        auto* frame = qobject_cast<QMdiSubWindow*>(image->parentWidget());
        Check(frame != nullptr && window_.Mdi()->viewport()->rect().contains(frame->geometry()),
              "its window lies inside the area");
        const QSize picture = image->Canvas().size(), area = window_.Mdi()->viewport()->size();
        std::cout << "  picture " << picture.width() << "x" << picture.height() << " in an area of " << area.width()
                  << "x" << area.height() << '\n';
        Check(picture.width() > area.width() && picture.height() > area.height(), "the picture is larger than the area");
        Check(image->horizontalScrollBar()->isVisible() && image->verticalScrollBar()->isVisible(),
              "it has scroll bars");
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
        script->Document().MarkChanged();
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
        window_.Link().ExecCmd("blobanalysis blobs NoSort Area UseX Area", true, answer);
        QApplication::processEvents();
        const auto lines = std::count(answer.begin(), answer.end(), '\n');
        Check(lines >= 150, "the answer has " + std::to_string(lines) + " lines");
        Check(!window_.StatusPanel()->text().contains('\n'), "the status panel shows one line");
        Check(window_.size() == windowSize_, "the main window kept its size");
        Check(ScreenRect().contains(window_.frameGeometry()), "the main window is inside the screen");
        // The whole answer is in the server log: brought forward for the picture.
        for (QMdiSubWindow* sub : window_.Mdi()->subWindowList()) {
            if (sub->property("korvaneKind").toString() == "serverlog") window_.Mdi()->setActiveSubWindow(sub);
        }
        QApplication::processEvents();
        Shot("korvane_4_long_answer.png");
    }

    KorvaneQt::MainWindow& window_;
    std::string work_, out_;
    std::vector<std::pair<int, std::function<void()>>> steps_;
    QSize windowSize_;
    int failures_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string work = ArgumentAfter(argc, argv, "--work");
    std::string out = ArgumentAfter(argc, argv, "--out");
    if (!out.empty() && out.back() != '/') out += '/';
    std::filesystem::create_directories(out);
    KorvaneQt::KorvaneArguments arguments;
    arguments.iniFile = ArgumentAfter(argc, argv, "--ini");
    std::unique_ptr<Job> job;
    const int status = KorvaneQt::RunKorvane(app, arguments, [&](KorvaneQt::MainWindow& window) {
        job = std::make_unique<Job>(window, work, out);
        job->Run();
    });
    return status;
}
