/*
 * Prints the failure to standard error, flushed by endl, before the message box is shown, then
 * ends the process.
 */
#include "platform/delay_load.h"

#include <cstdlib>
#include <iostream>

#include "platform/message_box.h"

namespace QZ_OS_Specific {

void DelayLoadFailureHook(const std::string& libraryFileName) {
    const std::string text = "Can not find dll " + libraryFileName + ", process will be aborted!!";
    std::cerr << '\n' << text << std::endl;
    ShowMessageBox(text);
    std::exit(1);
}

}  // namespace QZ_OS_Specific
