/*
 * Replaces the user's dialogs in tests: each prompt logs its question in asked and answers at once
 * from a public field set beforehand.
 */
#pragma once
// Prompts that answer from fields and record what they were asked.

#include <string>
#include <vector>

#include "frontend/core/editor/editor_prompts.h"

namespace fe_editor_test {

class FakePrompts : public Korvane::EditorPrompts {
public:
    // An empty field doubles as the cancel signal, so a confirmed but empty password can't be
    // simulated. The output is overwritten even then.
    bool AskPassword(std::string& typed) override {
        asked.push_back("password");
        typed = password;
        return !password.empty();
    }
    bool AskScriptFileName(const std::string& proposed, std::string& fileName) override {
        asked.push_back("file " + proposed);
        fileName = saveAs;
        return !saveAs.empty();
    }
    Answer Confirm(const std::string& question, bool offerCancel) override {
        // The suffix lets a test see from the log whether cancel was offered.
        asked.push_back(question + (offerCancel ? " [yes/no/cancel]" : " [yes/no]"));
        return answer;
    }

    std::string password;  // empty: cancelled
    std::string saveAs;    // empty: cancelled
    Answer answer = Answer::Cancel;
    std::vector<std::string> asked;
};

}  // namespace fe_editor_test
