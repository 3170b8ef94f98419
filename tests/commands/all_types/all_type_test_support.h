/*
 * Creates a workspace from the all-type command set and runs text requests on it. Answer turns a
 * reply and a thrown error into the same kind of string, so a test can compare either with one
 * expectation.
 */
#pragma once
// A workspace holding the all-type commands, and requests run against it.

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "commands/all_types/all_type_cmds.h"
#include "ops/text/fonts.h"
#include "workspace/korvsys_cmd_int.h"

namespace all_type_test {

inline bool Allow() { return true; }

inline std::unique_ptr<QZ_Korvcore_V3::KorvsysCmdInt> MakeWorkspace(int maxHistorySize = 1000) {
    // Static storage keeps the list valid for a workspace that outlives this call.
    static constexpr QZ_Korvcore_V3::CommandSetRegistration kSets[] = {QZ_Korvcore_V3::InsertAllImageCmds};
    std::ostringstream quiet;
    std::streambuf* old = std::cout.rdbuf(quiet.rdbuf());
    auto ws = std::make_unique<QZ_Korvcore_V3::KorvsysCmdInt>(QZ_Korvcore_V3::DefaultCallBackCmd(Allow),
                                                              maxHistorySize, QZ_Korvcore_V3::EchoMode::EchoOff, false, kSets,
                                                              QZ_Korvcore_V3::InstallFonts);
    // Must happen before quiet is destroyed at the end of the function, or std::cout would keep a
    // dangling buffer.
    std::cout.rdbuf(old);
    return ws;
}

// The answer without its elapsed time, or the error text.
inline std::string Answer(QZ_Korvcore_V3::KorvsysCmdInt& ws, const std::string& request) {
    try {
        return QZ_Korvcore_V3::StripElapsedTime(ws.ExecRequest(request));
    } catch (const std::exception& e) {
        return e.what();
    }
}

}  // namespace all_type_test
