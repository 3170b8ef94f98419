/*
 * Decides which dialog can edit the command on a script line. The line is split into a prefix that
 * is kept and the command, whose first word is looked up among the operator words and otherwise
 * taken as a section name itself. The paramform kind of that section then picks the dialog, and a
 * line that leads to none raises EScript.
 */
#include "frontend/core/editor/command_edit.h"

#include "frontend/core/script/script_error.h"
#include "frontend/core/script/script_words.h"
#include "frontend/core/util/words.h"

namespace Korvane {

using script_words::Lower;

void CommandFormTable::AddFormCommands(const std::string& section, const std::string& words) {
    for (const auto& word : WordsToStringList(words)) entries_.emplace_back(word, section);
}

std::string CommandFormTable::FindFormForCommand(const std::string& word) const {
    for (const auto& [command, section] : entries_) {
        if (command == word) return section;
    }
    return {};
}

CommandEdit PlanCommandEdit(const std::string& logicalLine, const CommandFormTable& forms, const TInitFile& ini) {
    CommandEdit edit;
    // "$v = blur 3" splits into "$v = " and "blur 3"; without "= ", the leading blanks become the
    // prefix.
    if (const std::size_t equals = logicalLine.find("= "); equals != std::string::npos) {
        edit.prefix = logicalLine.substr(0, equals + 2);
        edit.command = logicalLine.substr(equals + 2);
    } else {
        // A line of blanks gives npos, which min turns into the full length, leaving the command
        // empty.
        edit.prefix = logicalLine.substr(0, std::min(logicalLine.find_first_not_of(' '), logicalLine.size()));
        edit.command = logicalLine.substr(edit.prefix.size());
    }
    const std::string word = Lower(GetFirstWord(edit.command));
    // The table compares exactly, so its words must be in lower case to match here.
    edit.section = Lower(forms.FindFormForCommand(word));
    const bool operatorWord = !edit.section.empty();
    if (!operatorWord) edit.section = word;
    const auto noForm = [] { return EScript("no form available for editing command"); };
    if (edit.section.empty() || ini.FindItem(edit.section, "paramform") < 0) throw noForm();
    const std::string kind = Lower(GetFirstWord(ini.ReadString(edit.section, "paramform")));
    if (operatorWord) {
        if (kind == "binmorphology") edit.dialog = CommandDialog::BinaryMorphology;
        else if (kind == "rank") edit.dialog = CommandDialog::Rank;
        else throw noForm();
    } else {
        if (kind == "varparam") edit.dialog = CommandDialog::ParamForm;
        else if (kind == "convolution") edit.dialog = CommandDialog::Convolution;
        else if (kind == "rank") edit.dialog = CommandDialog::Rank;
        else if (kind == "roi") edit.dialog = CommandDialog::Roi;
        else throw noForm();
    }
    return edit;
}

}  // namespace Korvane
