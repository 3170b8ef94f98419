#pragma once
// The main window's answers to its script windows that are rules rather than widgets.

#include <string>

#include "frontend/core/config/init_file.h"

namespace Korvane {

// The options' script synchronisation setting reads "synchronise".
bool SynchroniseScriptsSetting(const TInitFile& ini);
// The options' stay-on-top setting reads "on_top": tool windows start staying on top.
bool ToolWindowsStayOnTop(const TInitFile& ini);
// The question put before a local file statement uses a file name that came from a server value.
std::string ServerFileWordQuestion(const std::string& statement, const std::string& file);

}  // namespace Korvane
