/*
 * Flattens a message to one line and writes it to standard error, flushed at once.
 */
#include "platform/message_box.h"

#include <iostream>

namespace QZ_OS_Specific {

void ShowMessageBox(const std::string& text) {
    // Trailing line ends vanish altogether: "done\r\n" prints as "done".
    std::string line = text;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::cerr << "Korvane: " << line << std::endl;
}

}  // namespace QZ_OS_Specific
