#pragma once
// The questions the front end asks the user: a box with OK and Cancel or with Yes and No, a line
// of text, a password and the file dialogs. The Qt shell shows them; tests answer them without
// waiting.

#include <string>
#include <utility>
#include <vector>

namespace Korvane {

// A file dialog's filter: its description and its patterns ("*.qz;*.qzs").
using FileFilter = std::pair<std::string, std::string>;

// A save dialog: its filters, the one selected at first, the extension added to a name typed
// without one, and the file name it proposes.
struct SaveDialog {
    std::vector<FileFilter> filters;
    int filterIndex = 0;  // from 0
    std::string defaultExtension;
    std::string fileName;
};

class Prompt {
public:
    virtual ~Prompt() = default;
    // A message box with the OK button alone.
    virtual void Tell(const std::string& text, const std::string& caption) = 0;
    // A message box with OK and Cancel; true when the user pressed OK.
    virtual bool Confirm(const std::string& text, const std::string& caption) = 0;
    // A message box with Yes and No, and Cancel when `withCancel`.
    enum class Reply { Yes, No, Cancel };
    virtual Reply AskYesNo(const std::string& text, const std::string& caption, bool withCancel) = 0;
    // An input box holding `value`; true and the typed text when confirmed.
    virtual bool Input(const std::string& caption, const std::string& prompt, std::string& value) = 0;
    // A choice among items (a combo box), `choice` holding the current one; false when cancelled.
    virtual bool Choose(const std::string& caption, const std::string& label, const std::vector<std::string>& items,
                        std::string& choice) = 0;
    // The password dialog; the text is forgotten by the caller after use.
    virtual bool Password(std::string& password) = 0;
    // The files chosen in the open dialog, in the dialog's order; none when cancelled.
    virtual std::vector<std::string> OpenFileNames(const std::vector<FileFilter>& filters) = 0;
    // The open dialog starting at a file name; without a dialog of that kind, OpenFileNames.
    virtual std::vector<std::string> OpenFileNamesAt(const std::vector<FileFilter>& filters, const std::string&) {
        return OpenFileNames(filters);
    }
    // The file chosen in the save dialog, "" when cancelled.
    virtual std::string SaveFileName(const SaveDialog& dialog) = 0;
};

}  // namespace Korvane
