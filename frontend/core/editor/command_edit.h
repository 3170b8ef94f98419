#pragma once
// Editing a recorded command again: which dialog edits the command of a script line, found
// through the operator words of the dialogs that build several commands (binary morphology,
// ranking) or through the command word's own section of the initialisation file.

#include <string>
#include <utility>
#include <vector>

#include "frontend/core/config/init_file.h"

namespace Korvane {

enum class CommandDialog { ParamForm, Convolution, BinaryMorphology, Rank, Roi };

// Command words and the section whose dialog edits them.
class CommandFormTable {
public:
    // Each word of `words` is edited by the dialog of `section`.
    void AddFormCommands(const std::string& section, const std::string& words);
    // The section of the first entry of exactly this word; empty when none.
    std::string FindFormForCommand(const std::string& word) const;

private:
    std::vector<std::pair<std::string, std::string>> entries_;
};

struct CommandEdit {
    std::string prefix;   // stays in front of the edited command: "$v = " or the indentation
    std::string command;  // what the dialog edits
    std::string section;
    CommandDialog dialog = CommandDialog::ParamForm;
};

// The logical line split into prefix and command, and the dialog for the command. A command
// without a dialog raises EScript "no form available for editing command".
CommandEdit PlanCommandEdit(const std::string& logicalLine, const CommandFormTable& forms, const TInitFile& ini);

}  // namespace Korvane
