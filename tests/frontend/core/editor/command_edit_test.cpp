/*
 * Checks how PlanCommandEdit turns one recorded script line into a plan for editing it: the
 * dialog, the text to keep in front, the command and the ini section it belongs to. The command
 * word leads to a section either by its own name or through CommandFormTable, and the section's
 * paramform value picks the dialog. Rows without a dialog expect an EScript with one fixed
 * message, whatever the reason for the failure.
 */
#include "frontend/core/editor/command_edit.h"

#include <gtest/gtest.h>

#include <optional>

#include "frontend/core/script/script_error.h"
#include "tests/frontend/core/ini_lines.h"

namespace {

using Korvane::CommandDialog;

TEST(CommandEditTest, TheDialogOfARecordedCommand) {
    fe_test::IniLines ini({"[zoom]", "paramform=varparam", "", "[convolution]", "paramform=convolution", "",
                           "[binmorphology]", "paramform=binmorphology", "", "[rank]", "paramform=rank", "", "[roi]",
                           "paramform=roi", "", "[noform]", "caption=x", "", "[odd]", "paramform=other", "",
                           "[params]", "paramform=varparam", ""});
    Korvane::CommandFormTable forms;
    // Arguments are a section name and a blank-separated word list, so "dilation" reaches
    // [binmorphology] although the ini has no [dilation] section.
    forms.AddFormCommands("binmorphology", "dilation erosion");
    forms.AddFormCommands("rank", "medianfilter");
    forms.AddFormCommands("params", "opening");
    forms.AddFormCommands("rank", "dilation");  // the first entry of a word counts
    struct Case {
        std::string line;
        std::optional<CommandDialog> dialog;  // none: no form
        std::string prefix, command, section;
    };
    // The prefix keeps indentation and assignment with their blanks, so prefix and command
    // together give back the line. "Convolution" still finds [convolution], while the command
    // keeps its capital.
    const std::vector<Case> cases = {
        {"$v = zoom a b 2", CommandDialog::ParamForm, "$v = ", "zoom a b 2", "zoom"},
        {"   dilation a b", CommandDialog::BinaryMorphology, "   ", "dilation a b", "binmorphology"},
        {"Convolution a b k", CommandDialog::Convolution, "", "Convolution a b k", "convolution"},
        {"  $m = medianfilter a b 3", CommandDialog::Rank, "  $m = ", "medianfilter a b 3", "rank"},
        {"roi a b", CommandDialog::Roi, "", "roi a b", "roi"},
        {"noform a", std::nullopt, "", "", ""},
        {"unknown a", std::nullopt, "", "", ""},
        {"odd a", std::nullopt, "", "", ""},
        {"opening a b", std::nullopt, "", "", ""},  // an operator word's section must be a morphology or ranking dialog
        {"", std::nullopt, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        if (!c.dialog) {
            try {
                Korvane::PlanCommandEdit(c.line, forms, ini.Ini());
                ADD_FAILURE() << "no error";
            } catch (const Korvane::EScript& e) {
                EXPECT_STREQ(e.what(), "no form available for editing command");
            }
            continue;
        }
        const auto edit = Korvane::PlanCommandEdit(c.line, forms, ini.Ini());
        EXPECT_EQ(edit.dialog, *c.dialog);
        EXPECT_EQ(edit.prefix, c.prefix);
        EXPECT_EQ(edit.command, c.command);
        EXPECT_EQ(edit.section, c.section);
    }
    // Unlike the section names, the words in this table are matched by exact case, and a miss
    // gives an empty string.
    EXPECT_EQ(forms.FindFormForCommand("Dilation"), "");
}

}  // namespace
