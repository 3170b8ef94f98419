#pragma once
// A real korvhost for the editor's widget tests, the link to it, and a main window whose
// password questions go through the real password dialog, typed by a timer.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "frontend/core/config/init_file.h"
#include "frontend/core/editor/script_desktop.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/script/script_server.h"
#include "frontend/qt/editor/password_dialog.h"
#include "tests/e2e/fixture/korvhost_process.h"
#include "tests/frontend/core/korvhost_link_test.h"
#include "tests/frontend/core/recording_shell.h"

namespace qt_editor_test {

// A main window with nothing but its MDI area, where the editor and its debug windows live.
class MdiHost : public QMainWindow {
public:
    MdiHost() : mdi_(new QMdiArea(this)) { setCentralWidget(mdi_); }
    QMdiArea* Mdi() const { return mdi_; }

private:
    QMdiArea* mdi_;
};

using Strings = std::vector<std::string>;

// The main window's side, recorded; passwords are typed into the real dialog.
class TestDesktop : public Korvane::ScriptDesktop {
public:
    explicit TestDesktop(Korvane::Shell& shell) : dialog(shell) {}

    bool AskPassword(std::string& password) override {
        // Typed while the dialog runs modally: first OK on an empty edit, then the password.
        QTimer::singleShot(0, &dialog, [this] {
            emptyOkStayedOpen = false;
            dialog.OkButton()->click();
            emptyOkStayedOpen = dialog.isVisible();
            dialog.PasswordEdit()->setText(QString::fromStdString(typedPassword));
            echoWasPassword = dialog.PasswordEdit()->echoMode() == QLineEdit::Password;
            if (typedPassword.empty()) {
                dialog.CancelButton()->click();
            } else {
                dialog.OkButton()->click();
            }
        });
        return dialog.Ask(password);
    }
    bool AskScriptFileName(const std::string&, std::string& fileName) override {
        fileName = saveAs;
        return !saveAs.empty();
    }
    Answer Confirm(const std::string& question, bool) override {
        events.push_back("confirm " + question);
        return Answer::No;
    }
    std::string ScriptImageName() override { return {}; }
    std::string SecondImageName() override { return {}; }
    std::string ThirdImageName() override { return {}; }
    std::string StartupFolder() override { return "/opt/korvane"; }
    bool SynchroniseScripts() override { return false; }
    void SynchroniseImages() override {}
    void SynchroniseVars() override { events.push_back("sync vars"); }
    void SetLogModeFromIni() override {}
    void DisplayImage(const std::string& image) override { events.push_back("display " + image); }
    bool HasImageWindow(const std::string&) override { return false; }
    void MoveImageWindow(const std::string&, int, int) override {}
    void RenameImageWindow(const std::string&, const std::string&) override {}
    void CloseImageWindow(const std::string&) override {}
    void WriteDisplayBMP(const std::string&, const std::string&) override {}
    std::string ShowDialogFromText(const std::string&) override { return {}; }
    bool ConfirmServerFileWord(const std::string&, const std::string&) override { return false; }
    bool ClosingAll() override { return false; }
    const Korvane::TInitFile& IniFile() override { return *ini; }
    bool EditCommand(Korvane::CommandDialog dialog, const std::string& section, std::string& command) override {
        events.push_back("edit " + std::to_string(static_cast<int>(dialog)) + " " + section + ": " + command);
        if (editedCommand.empty()) return false;
        command = editedCommand;
        return true;
    }
    void ScriptWindowActivated() override {}

    KorvaneQt::PasswordDialog dialog;
    std::string typedPassword;
    std::string saveAs;
    const Korvane::TInitFile* ini = nullptr;
    std::string editedCommand;  // empty: the dialog is cancelled
    bool emptyOkStayedOpen = false;
    bool echoWasPassword = false;
    Strings events;
};

// One korvhost (echo on, so that its console shows every request) for the program.
class EditorKorvhost : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fe_test::SuiteKorvhost::Start(true); }
    static void TearDownTestSuite() { fe_test::SuiteKorvhost::Stop(); }
    void SetUp() override {
        suiteLink_.Connect(shell);
        if (HasFatalFailure()) return;
        server = std::make_unique<Korvane::LinkScriptServer>(suiteLink_.Link());
    }
    std::string Exec(const std::string& line) { return suiteLink_.Exec(line); }
    static std::string Folder() { return fe_test::SuiteKorvhost::Folder(); }
    static std::string ServerConsole() { return fe_test::SuiteKorvhost::Console(); }
    // A name no other test of the run uses.
    static std::string Unique(const std::string& base) { return base + std::to_string(getpid()); }

    fe_test::RecordingShell shell;
    fe_test::SuiteLink suiteLink_;
    std::unique_ptr<Korvane::LinkScriptServer> server;
};

}  // namespace qt_editor_test
