#pragma once
// The password word of a request ("decryptscript", "encryptscript", "setscriptx", "callx",
// "lcallx", "addscriptx", "laddscriptx", also after "$var =") shown as "***", so that it never
// reaches the server log window or a file.

#include <string>

namespace Korvane {

std::string MaskPassword(const std::string& request);

}  // namespace Korvane
