/*
 * Builds a modal form from one description string: a caption word, then a group of words for each
 * row, taken one by one from the front of the remaining text. Bad input throws EScript before
 * anything is shown; otherwise the form's values come back as one string, or "" when ShowModal
 * returns false.
 */
#include "frontend/core/dialogs/param_form.h"
#include "frontend/core/script/script_error.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

// The next word of the description; a missing one ends the dialog before it is shown.
std::string NextWord(std::string& rest, const char* what) {
    std::string word = RemoveFirstWord(rest);
    if (word.empty()) throw EScript(std::string("not enough parameters, ") + what + " expected");
    return word;
}

}  // namespace

std::string ShowDialogFromText(ParamViews& views, const std::string& description) {
    std::string rest = description;
    ParamForm form;
    form.caption = LabelText(RemoveFirstWord(rest));
    while (!Trim(rest).empty()) {
        const std::string type = NextWord(rest, "paramType");
        const std::string prompt = NextWord(rest, "prompt");
        const std::string value = NextWord(rest, "default");
        if (type == "spinedit") {
            // Taken in its own statement because C++ does not fix the order in which arguments are
            // evaluated.
            const std::string minimum = NextWord(rest, "minimum value");
            form.rows.push_back(SpinEditRow(prompt, value, minimum, NextWord(rest, "maximum value")));
        } else if (type == "editbox") {
            form.rows.push_back(EditRow(prompt, value));
        } else {
            throw EScript("invalid paramtype: " + type);
        }
        if (form.RowCount() > ParamForm::kMaxRows) {
            throw EScript("too many fields in dialog, max number of fields = " + std::to_string(ParamForm::kMaxRows));
        }
    }
    if (!views.ShowModal(form)) return "";
    return form.Values();
}

}  // namespace Korvane
