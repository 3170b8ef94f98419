#pragma once
// Small local text files of the script editor and the log-file menu items, on the machine
// that runs Korvane. Failures other than the ones named raise std::system_error.

#include <string>

#include "frontend/core/shell/shell.h"

namespace Korvane {

// Creates the file, or empties it.
void CreateEmptyFile(const std::string& fileName);
// Appends the text unchanged (no line end added), creating the file when missing.
void AppendToFile(const std::string& fileName, const std::string& text);
// The file's characters up to its end or its first Ctrl-Z; a missing file shows
// "unknown file <name>" as error and gives the empty text.
std::string ReadFileToString(Shell& shell, const std::string& fileName);
// "<space>", "<comma>", "<tab>", "<cr/lf>", "<nothing>"; any other word shows
// "unknown terminator for log file entry" as error and gives the empty text.
std::string TerminatorFromName(Shell& shell, const std::string& word);
// Entries of the mask's folder whose names match its wildcards, joined by single blanks in
// the order the file system gives them; returns their count.
int FileNamesInDir(const std::string& mask, std::string& names);

}  // namespace Korvane
