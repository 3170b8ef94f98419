#pragma once

#include <string>

namespace QZ_OS_Specific {

// A server has no desktop: the message goes to standard error as one line, "Korvane: " and
// the text with its line ends turned into blanks. Never waits for anyone.
void ShowMessageBox(const std::string& text);

}  // namespace QZ_OS_Specific
