#pragma once
// The script editor window: one script in a memo with the program counter shown, recording of
// command lines from the menus, search, indentation, saving and storing through the core's
// document, and running and stepping through the core's executor, whose host it is.

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "frontend/core/editor/editor_controls.h"
#include "frontend/core/editor/editor_state.h"
#include "frontend/core/editor/script_desktop.h"
#include "frontend/core/editor/script_document.h"
#include "frontend/core/script/script_executor.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace KorvaneQt {

class ScriptMemo;

class ScriptEditor : public QWidget, public Korvane::ScriptHost {
    Q_OBJECT
public:
    // What every script window shares: the main window, the server, the status bar and the
    // process-wide state of scripts and editors.
    struct Services {
        Korvane::ScriptDesktop& desktop;
        Korvane::ScriptServer& server;
        Korvane::Shell& shell;
        Korvane::ScriptRunState& runState;
        Korvane::EditorState& editorState;
    };

    explicit ScriptEditor(const Services& services, QWidget* parent = nullptr);
    // Removes the server variables of the window's "$$" names.
    ~ScriptEditor() override;

    // --- What the main window calls
    // Records a command line at the caret (the menus and dialogs while this window is active).
    void InsertCmdLine(const std::string& command);
    // An internal script of the server: its name and text.
    void LoadScript(const std::string& internalName, const std::string& text);
    // The lines of an opened file, under the file's name.
    void OpenText(const std::string& caption, const std::string& text);
    bool Save();
    bool SaveAs();
    // The window became active.
    void Activated();

    // --- The buttons
    void ExecuteClicked();
    void ContinueClicked();
    void StepClicked();
    void StepIntoClicked();
    void ResetClicked();
    void AbortClicked();
    void JumpClicked();
    void StoreClicked();
    void FindClicked();
    void IndentClicked(Korvane::IndentAction action);
    // A double click in the memo: the command of the caret's line edited again in its dialog.
    void EditCommandAtCaret();
    // Stops the run after the current line.
    void Stop();
    // Makes this window the debug window of a called script: the caption, a read-only memo,
    // Execute, Reset and Store hidden.
    void MakeDebugWindow(const std::string& caption);

    Korvane::ScriptExecutor& Executor() { return executor_; }
    // The least time between two pumps of waiting window messages during a run (0: after every line).
    void SetPumpInterval(int milliseconds) { pumpIntervalMs_ = milliseconds; }
    static constexpr int kPumpIntervalMs = 15;
    Korvane::ScriptDocument& Document() { return document_; }
    const Korvane::EditorControls& Controls() const { return controls_; }
    ScriptMemo* Memo() const { return memo_; }
    QLineEdit* SearchEdit() const { return searchEdit_; }
    QLineEdit* LineNrEdit() const { return lineNrEdit_; }
    QLineEdit* InternalNameEdit() const { return internalNameEdit_; }
    QCheckBox* ProtectedBox() const { return protected_; }
    // The index of the caret's line (the line count after the last line), shown 1-based.
    int CurrentLine();
    int SelectionEndLine() const;
    // The debug windows this window opened for called scripts, oldest first.
    std::vector<ScriptEditor*> DebugWindows() const;

    // --- Korvane::ScriptHost
    std::vector<std::string> Lines() override;
    void SetText(const std::string& text) override;
    void ShowProgramCounter(int line) override;
    void RunStarted() override;
    void RunEnded() override;
    void ProcessMessages() override;
    void WaitForMessage() override;
    void RestoreWindow() override;
    Korvane::ScriptExecutor& OpenDebugWindow(const std::string& caption) override;
    void FreeDebugWindow(Korvane::ScriptExecutor& window) override;
    Korvane::ScriptDesktopServices& Desktop() override { return desktop_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs a button's work; an exception other than the executor's own reaches the error report.
    template <class Work>
    void Guarded(Work&& work);
    void ApplyControls();
    void ShowCaption();
    void SetLines(const std::vector<std::string>& lines);
    void PlaceCaret(std::int64_t offset);
    void SelectRange(std::int64_t from, std::int64_t to);
    void Changed();

    Services services_;
    Korvane::ScriptDesktop& desktop_;
    Korvane::Shell& shell_;
    Korvane::ScriptDocument document_;
    Korvane::ScriptExecutor executor_;
    Korvane::EditorControls controls_;
    bool running_ = false;
    int pumpIntervalMs_ = kPumpIntervalMs;
    bool pumpedInRun_ = false;
    QElapsedTimer pumpClock_;
    // Each debug window and what holds it on the screen (its MDI frame, or the window itself).
    struct DebugWindow {
        ScriptEditor* editor;
        QPointer<QWidget> frame;
    };
    std::vector<DebugWindow> debugWindows_;

    ScriptMemo* memo_;
    QLineEdit* internalNameEdit_;
    QPushButton* storeButton_;
    QLineEdit* searchEdit_;
    QLineEdit* lineNrEdit_;
    QPushButton* jumpButton_;
    QPushButton* executeButton_;
    QPushButton* abortButton_;
    QPushButton* continueButton_;
    QPushButton* stepButton_;
    QPushButton* stepIntoButton_;
    QPushButton* resetButton_;
    QCheckBox* protected_;
    QGroupBox* internalGroup_;
};

}  // namespace KorvaneQt
