// Korvane: the desktop front end of korvhost.
#include <QApplication>

#include "frontend/qt/shell/korvane_app.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::vector<std::string> arguments(argv + 1, argv + argc);
    return KorvaneQt::RunKorvane(app, KorvaneQt::ParseKorvaneArguments(arguments));
}
