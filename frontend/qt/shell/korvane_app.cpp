/*
 * Parses the command line, sets up locale and fonts, and runs the main window until the event loop
 * ends. RunKorvane splits the ini path into folder and name for the window's options, shows the
 * window, and leaves connecting and opening files to a timer that fires once the loop runs.
 */
#include "frontend/qt/shell/korvane_app.h"

#include <QApplication>
#include <QFont>
#include <QLocale>
#include <QTimer>
#include <clocale>
#include <exception>
#include <iostream>

#include "frontend/qt/shell/main_window.h"

namespace KorvaneQt {

KorvaneArguments ParseKorvaneArguments(const std::vector<std::string>& arguments) {
    KorvaneArguments parsed;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // An "--ini" that comes last has no value and is taken as a file name; when it is given
        // twice, the later value wins.
        if (arguments[i] == "--ini" && i + 1 < arguments.size()) {
            parsed.iniFile = arguments[++i];
        } else {
            parsed.files.push_back(arguments[i]);
        }
    }
    return parsed;
}

void SplitIniPath(const std::string& path, std::string& folder, std::string& name) {
    // "conf/a.ini" gives "conf/" and "a.ini"; a bare "a.ini" gives "./" and "a.ini".
    const auto slash = path.rfind('/');
    folder = slash == std::string::npos ? "./" : path.substr(0, slash + 1);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
}

void InstallKorvaneFonts() {
    // The windows were laid out in these Windows fonts; DejaVu has the same metrics family.
    QFont::insertSubstitution("Arial", "DejaVu Sans");
    QFont::insertSubstitution("MS Sans Serif", "DejaVu Sans");
    QFont::insertSubstitution("Tahoma", "DejaVu Sans");
    QFont::insertSubstitution("Verdana", "DejaVu Sans");
    QFont::insertSubstitution("Times New Roman", "DejaVu Serif");
    QFont::insertSubstitution("Courier New", "DejaVu Sans Mono");
    QFont::insertSubstitution("Courier", "DejaVu Sans Mono");
    QApplication::setFont(QFont("Arial", 8));
}

int RunKorvane(QApplication& app, const KorvaneArguments& arguments,
               const std::function<void(MainWindow&)>& afterStart) {
    // Numbers travel as text with a decimal point, whatever the desktop's language.
    std::setlocale(LC_ALL, "C");
    // setlocale governs the C library's number formatting, this governs Qt's; both are needed.
    QLocale::setDefault(QLocale::c());
    QApplication::setApplicationName("Korvane V3");
    InstallKorvaneFonts();
    const std::string programFolder = QCoreApplication::applicationDirPath().toStdString() + "/";
    MainWindowOptions options;
    options.programFolder = programFolder;
    SplitIniPath(arguments.iniFile.empty() ? programFolder + "../share/korvhost/Korvane.ini" : arguments.iniFile,
                 options.iniFolder, options.iniName);
    try {
        MainWindow window(options);
        if (window.Refused()) return 0;
        window.showMaximized();
        // The references captured here stay valid because exec below returns before the window and
        // the arguments go out of scope.
        QTimer::singleShot(0, &window, [&] {
            window.Start();
            // Files come in reverse order, as dropped files do.
            for (auto file = arguments.files.rbegin(); file != arguments.files.rend(); ++file) window.OpenFile(*file);
            if (afterStart) afterStart(window);
        });
        return app.exec();
    } catch (const std::exception& e) {
        std::cerr << "Korvane: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace KorvaneQt
