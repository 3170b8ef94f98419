// Korvane as the user starts it, with one image file opened once it is connected; then the
// main window is saved as a picture, which must not be blank.
//   korvane_screenshot --ini <Korvane.ini> --work <folder> --out <picture.png>
#include <QApplication>
#include <QImage>
#include <QSet>
#include <QTimer>
#include <iostream>

#include "frontend/core/link/server_interface.h"
#include "frontend/qt/shell/korvane_app.h"
#include "frontend/qt/shell/main_window.h"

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

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const std::string work = ArgumentAfter(argc, argv, "--work");
    const QString out = QString::fromStdString(ArgumentAfter(argc, argv, "--out"));
    KorvaneQt::KorvaneArguments arguments;
    arguments.iniFile = ArgumentAfter(argc, argv, "--ini");
    int result = 3;
    const int status = KorvaneQt::RunKorvane(app, arguments, [&](KorvaneQt::MainWindow& window) {
        try {
            std::string answer;
            auto& link = window.Link();
            for (const std::string& request : std::vector<std::string>{
                     "create shot ByteImage 180 240", "diskshape shot 120 90 60 200 ZeroImage",
                  "drawline shot (10,10) (230,170) 255 KeepOriginal", "write shot " + work + "shot.qz"}) {
                link.ExecCmd(request, false, answer);
            }
        } catch (const std::exception& e) {
            std::cerr << "korvane_screenshot: " << e.what() << '\n';
        }
        // Without a window manager nothing maximises the window: give it a desktop's size.
        window.resize(1024, 700);
        window.OpenFile(work + "shot.qz");
        QTimer::singleShot(1000, &window, [&] {
            const QImage picture = window.grab().toImage();
            const bool saved = picture.save(out);
            const int colours = ColoursOf(picture);
            const bool imageShown = window.ActiveImageWindow() != nullptr;
            std::cout << "saved " << out.toStdString() << " " << picture.width() << "x" << picture.height() << ", "
                      << colours << " colours, image window " << (imageShown ? "open" : "missing") << '\n';
            result = saved && colours > 4 && imageShown ? 0 : 2;
            QCoreApplication::exit(0);
        });
    });
    return status != 0 ? status : result;
}
