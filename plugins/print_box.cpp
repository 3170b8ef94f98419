/*
 * Builds the framed lines from one text writer and one rule writer, each ending its line with
 * std::endl so it is flushed at once.
 */
#include "plugins/print_box.h"

#include <iostream>

namespace QZ_PLUGIN_ENV {

namespace {
constexpr std::size_t kTextBytes = 77;
// One more than the text width, for the blank before the text, so both edges line up.
constexpr int kRuleLength = 78;

void PrintRule(const char* left, const char* fill, const char* right) {
    std::string rule = left;
    for (int i = 0; i < kRuleLength; ++i) rule += fill;
    rule += right;
    std::cout << rule << std::endl;
}
}  // namespace

void WriteBoxLine(std::ostream& out, const std::string& text) {
    // The comparison keeps the unsigned subtraction from wrapping on long texts; 70 bytes get 7
    // blanks.
    const std::size_t padding = text.size() < kTextBytes ? kTextBytes - text.size() : 0;
    out << "║ " << text << std::string(padding, ' ') << "║" << std::endl;
}

void PrintBoxLine(const std::string& text) { WriteBoxLine(std::cout, text); }

void PrintBoxErrorLine(const std::string& text) { WriteBoxLine(std::cerr, text); }

void PrintBoxTop() { PrintRule("╔", "═", "╗"); }
void PrintBoxSeparator() { PrintRule("╠", "═", "╣"); }
void PrintBoxThinSeparator() { PrintRule("╟", "─", "╢"); }
void PrintBoxBottom() { PrintRule("╚", "═", "╝"); }

}  // namespace QZ_PLUGIN_ENV
