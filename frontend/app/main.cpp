// Korvane: the desktop front end of korvhost.
#include <QApplication>
#include <QLocale>
#include <clocale>

#include "frontend/qt/shell/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Numbers travel as text with a decimal point, whatever the desktop's language.
    std::setlocale(LC_ALL, "C");
    QLocale::setDefault(QLocale::c());
    KorvaneQt::MainWindow window;
    window.show();
    return app.exec();
}
