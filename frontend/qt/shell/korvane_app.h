#pragma once
// Korvane's start: the C locale, the Windows font names mapped to DejaVu, the initialisation
// file (the one named on the command line, else share/korvhost beside bin/), the main window
// shown maximised and connected, the files named on the command line opened.

#include <functional>
#include <string>
#include <vector>

class QApplication;

namespace KorvaneQt {

class MainWindow;

struct KorvaneArguments {
    std::string iniFile;             // "" for the shipped one
    std::vector<std::string> files;  // opened after start-up
};
// "--ini <file>" and file names; anything else is a file name too.
KorvaneArguments ParseKorvaneArguments(const std::vector<std::string>& arguments);

// The ini file's folder (ending in "/") and name.
void SplitIniPath(const std::string& path, std::string& folder, std::string& name);

void InstallKorvaneFonts();

// Runs Korvane until its window closes; `afterStart` runs once the window is connected and the
// files are open. Returns the exit status.
int RunKorvane(QApplication& app, const KorvaneArguments& arguments,
               const std::function<void(MainWindow&)>& afterStart = {});

}  // namespace KorvaneQt
