/*
 * Declares the core's prompt interface on top of Qt, with one parent widget shared by its dialogs.
 * Answers come back as return values or through reference arguments, which keep their old content
 * when the user cancels.
 */
#pragma once
// The prompt as Qt dialogs: message boxes, input boxes, the password dialog, file dialogs.

#include "frontend/core/shell/prompt.h"

class QWidget;

namespace KorvaneQt {

class QtPrompt : public Korvane::Prompt {
public:
    explicit QtPrompt(QWidget* parent) : parent_(parent) {}
    void Tell(const std::string& text, const std::string& caption) override;
    bool Confirm(const std::string& text, const std::string& caption) override;
    Reply AskYesNo(const std::string& text, const std::string& caption, bool withCancel) override;
    bool Input(const std::string& caption, const std::string& prompt, std::string& value) override;
    bool Choose(const std::string& caption, const std::string& label, const std::vector<std::string>& items,
                std::string& choice) override;
    bool Password(std::string& password) override;
    // Empty when the user cancels, as is the name from SaveFileName.
    std::vector<std::string> OpenFileNames(const std::vector<Korvane::FileFilter>& filters) override;
    std::vector<std::string> OpenFileNamesAt(const std::vector<Korvane::FileFilter>& filters,
                                             const std::string& fileName) override;
    std::string SaveFileName(const Korvane::SaveDialog& dialog) override;

private:
    // Not owned. It must outlive the prompt, since each dialog is opened over it.
    QWidget* parent_;
};

}  // namespace KorvaneQt
