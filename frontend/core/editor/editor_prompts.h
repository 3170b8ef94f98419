#pragma once
// The modal questions of the script editor windows; the Qt views ask the user, tests answer
// from a table.

#include <string>

namespace Korvane {

class EditorPrompts {
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~EditorPrompts() = default;
    // The password dialog; false when cancelled. The caller forgets the password after use.
    virtual bool AskPassword(std::string& password) = 0;
    // The save dialog for scripts, proposing `proposed`; false when cancelled.
    virtual bool AskScriptFileName(const std::string& proposed, std::string& fileName) = 0;
    // A Yes/No(/Cancel) confirmation.
    virtual Answer Confirm(const std::string& question, bool offerCancel) = 0;
};

}  // namespace Korvane
