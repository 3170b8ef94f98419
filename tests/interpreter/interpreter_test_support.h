#pragma once
// Shared pieces of the interpreter and workspace tests. The interpreter raises errors of several
// classes, so its tests take the text of any std::exception: ErrorOf<std::exception>.

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "ops/text/fonts.h"
#include "tests/support/error_text.h"
#include "workspace/command_rows.h"
#include "workspace/korvsys_cmd_int.h"

namespace korv_test {

// Standard output goes into a string while the capture lives.
class ConsoleCapture {
public:
    ConsoleCapture() : old(std::cout.rdbuf(text.rdbuf())) {}
    ~ConsoleCapture() { std::cout.rdbuf(old); }
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;
    std::string Text() const { return text.str(); }

private:
    std::ostringstream text;
    std::streambuf* old;
};

inline bool Allow() { return true; }

// A workspace without command sets, its construction output kept off the test log.
inline std::unique_ptr<QZ_Korvcore_V3::KorvsysCmdInt> MakeWorkspace(
    int maxHistorySize = 1000, QZ_Korvcore_V3::EchoMode echo = QZ_Korvcore_V3::EchoMode::EchoOff, bool debug = false,
    std::span<const QZ_Korvcore_V3::CommandSetRegistration> sets = {}) {
    ConsoleCapture quiet;
    return std::make_unique<QZ_Korvcore_V3::KorvsysCmdInt>(QZ_Korvcore_V3::DefaultCallBackCmd(Allow), maxHistorySize,
                                                           echo, debug, sets, QZ_Korvcore_V3::InstallFonts);
}

// A command set made of some families of a built-in set, for tests that need only those.
template <QZ_Korvcore_V3::CmdIntFamily... Families>
void RegisterFamilies(QZ_Korvcore_V3::KorvsysCmdInt& ws) {
    static constexpr QZ_Korvcore_V3::CmdIntFamily kFamilies[] = {Families...};
    QZ_Korvcore_V3::RegisterCommandFamilies(ws, kFamilies);
}

// Registers `handler` under `name` on a workspace, quietly.
inline void AddCommand(QZ_Korvcore_V3::KorvsysCmdInt& ws, const std::string& name,
                       QZ_Korvcore_V3::CmdIntHandler handler) {
    ConsoleCapture quiet;
    ws.InsertCmd(name, QZ_Korvcore_V3::CmdIntCommand(&ws, handler), "", true);
}

}  // namespace korv_test
