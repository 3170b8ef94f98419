/*
 * Reads two switches from the options section and words a confirmation question. Only a setting's
 * first word counts, compared exactly, so another spelling leaves the switch off.
 */
#include "frontend/core/app/script_desktop_rules.h"

#include "frontend/core/util/words.h"

namespace Korvane {

bool SynchroniseScriptsSetting(const TInitFile& ini) {
    return GetFirstWord(ini.ReadString("options", "syncscripts")) == "synchronise";
}

bool ToolWindowsStayOnTop(const TInitFile& ini) {
    return GetFirstWord(ini.ReadString("options", "stayontop")) == "on_top";
}

std::string ServerFileWordQuestion(const std::string& statement, const std::string& file) {
    return statement + " uses the file name " + file + " taken from a server value; go ahead?";
}

}  // namespace Korvane
