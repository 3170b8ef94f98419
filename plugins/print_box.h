#pragma once
// The framed console lines in which the plug-in environment reports: a vertical frame
// character, a blank, the text padded with blanks to 77 bytes, the frame character again.

#include <ostream>
#include <string>

namespace QZ_PLUGIN_ENV {

// Texts of 77 bytes or more are written whole, the frame character right after them.
void PrintBoxLine(const std::string& text);       // on standard output
void PrintBoxErrorLine(const std::string& text);  // on standard error
void WriteBoxLine(std::ostream& out, const std::string& text);

// The rules around and between the framed lines, each with its line end, on standard output.
void PrintBoxTop();
void PrintBoxSeparator();
void PrintBoxThinSeparator();
void PrintBoxBottom();

}  // namespace QZ_PLUGIN_ENV
