/*
 * Joins a text memo and its buttons to the core's script document and executor. Edits take the
 * memo's text as a list of lines, let a core function change the list, then write it back and set
 * the caret again. Runs start in a button handler that stays on the stack until the executor
 * returns, while the executor calls back here to show the current line and to let waiting events
 * in. Button states live in controls_ and reach the widgets through ApplyControls. Called scripts
 * get further editors of this class, which this window keeps in a list and deletes.
 */
#include "frontend/qt/editor/script_editor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>

#include "frontend/core/util/words.h"
#include "frontend/qt/editor/script_memo.h"
#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {
namespace {

QPushButton* Button(const char* caption, QWidget* parent, const char* name) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

// Members are built in the order the header declares them, so the executor receives *this as its
// host before memo_ and the buttons exist. Its constructor must therefore not call back into the
// window.
ScriptEditor::ScriptEditor(const Services& services, QWidget* parent)
    : QWidget(parent),
      services_(services),
      desktop_(services.desktop),
      shell_(services.shell),
      document_(services.shell, services.server, services.desktop, services.editorState),
      executor_(*this, services.server, services.shell, services.runState),
      memo_(new ScriptMemo(this)),
      internalNameEdit_(new QLineEdit(this)),
      storeButton_(Button("Store", this, "store")),
      searchEdit_(new QLineEdit(this)),
      lineNrEdit_(new QLineEdit(this)),
      jumpButton_(Button("Jump", this, "jump")),
      executeButton_(Button("Execute  F9", this, "execute")),
      abortButton_(Button("Abort  Cntr+Y", this, "abort")),
      continueButton_(Button("Continue", this, "continue")),
      stepButton_(Button("Single step", this, "step")),
      stepIntoButton_(Button("Step into", this, "stepInto")),
      resetButton_(Button("Reset", this, "reset")),
      protected_(new QCheckBox("Protected", this)),
      internalGroup_(new QGroupBox("Internal script", this)) {
    memo_->setObjectName("memo");
    QFont font("Courier New");
    font.setStyleHint(QFont::TypeWriter);
    font.setPointSize(this->font().pointSize() + 2);
    memo_->setFont(font);
    // Both objects need the filter: key events go to the memo itself, while mouse events such as
    // the double click go to its viewport.
    memo_->installEventFilter(this);
    memo_->viewport()->installEventFilter(this);
    searchEdit_->setObjectName("search");
    lineNrEdit_->setObjectName("lineNr");
    internalNameEdit_->setObjectName("internalName");

    auto* internalLayout = new QHBoxLayout(internalGroup_);
    internalLayout->addWidget(new QLabel("name", internalGroup_));
    internalLayout->addWidget(internalNameEdit_);
    internalLayout->addWidget(storeButton_);
    auto* searchGroup = new QGroupBox("Search", this);
    auto* findButton = Button("Find", searchGroup, "find");
    auto* searchLayout = new QHBoxLayout(searchGroup);
    searchLayout->addWidget(searchEdit_);
    searchLayout->addWidget(findButton);
    auto* lineGroup = new QGroupBox("Line number", this);
    auto* lineLayout = new QHBoxLayout(lineGroup);
    lineNrEdit_->setMaximumWidth(70);
    lineLayout->addWidget(lineNrEdit_);
    lineLayout->addWidget(jumpButton_);
    auto* indentGroup = new QGroupBox("Indentation", this);
    auto* indentLayout = new QHBoxLayout(indentGroup);
    auto* plus = Button("+", indentGroup, "indent");
    auto* minus = Button("-", indentGroup, "unindent");
    auto* comment = Button("c", indentGroup, "comment");
    for (auto* b : {plus, minus, comment}) {
        b->setMaximumWidth(30);
        indentLayout->addWidget(b);
    }

    auto* buttons = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{executeButton_, abortButton_, continueButton_, stepButton_,
                                                       stepIntoButton_, resetButton_, protected_}) {
        buttons->addWidget(w);
    }
    buttons->addStretch();
    auto* groups = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{internalGroup_, searchGroup, lineGroup, indentGroup}) {
        groups->addWidget(w);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_, 1);
    layout->addLayout(buttons);
    layout->addLayout(groups);

    connect(executeButton_, &QPushButton::clicked, this, &ScriptEditor::ExecuteClicked);
    connect(abortButton_, &QPushButton::clicked, this, &ScriptEditor::AbortClicked);
    connect(continueButton_, &QPushButton::clicked, this, &ScriptEditor::ContinueClicked);
    connect(stepButton_, &QPushButton::clicked, this, &ScriptEditor::StepClicked);
    connect(stepIntoButton_, &QPushButton::clicked, this, &ScriptEditor::StepIntoClicked);
    connect(resetButton_, &QPushButton::clicked, this, &ScriptEditor::ResetClicked);
    connect(jumpButton_, &QPushButton::clicked, this, &ScriptEditor::JumpClicked);
    connect(storeButton_, &QPushButton::clicked, this, &ScriptEditor::StoreClicked);
    connect(findButton, &QPushButton::clicked, this, &ScriptEditor::FindClicked);
    connect(plus, &QPushButton::clicked, this, [this] { IndentClicked(Korvane::IndentAction::Indent); });
    connect(minus, &QPushButton::clicked, this, [this] { IndentClicked(Korvane::IndentAction::Unindent); });
    connect(comment, &QPushButton::clicked, this, [this] { IndentClicked(Korvane::IndentAction::ToggleComment); });
    connect(protected_, &QCheckBox::toggled, this, [this](bool on) {
        controls_.SetProtected(on);
        ApplyControls();
    });
    // textEdited reports typing but not setText, so the line numbers written by CurrentLine and
    // ShowProgramCounter do not count as an edit by the user.
    connect(lineNrEdit_, &QLineEdit::textEdited, this, [this] {
        controls_.LineNumberEdited();
        ApplyControls();
    });
    resize(760, 480);
    ShowCaption();
    ApplyControls();
}

ScriptEditor::~ScriptEditor() {
    // The debug windows go first, while this editor is still whole. A frame that is already gone
    // has left a null QPointer, and deleting null does nothing.
    for (auto& window : debugWindows_) delete window.frame;
    // An exception leaving a destructor would end the program, so failures while removing the
    // variables are caught here. Whether there were any is asked before the removal, and the
    // desktop is synchronised only if there were.
    try {
        const bool mapped = !executor_.LocalVarMap().empty();
        executor_.RemoveLocalVars();
        if (mapped && desktop_.SynchroniseScripts()) desktop_.SynchroniseVars();
    } catch (const std::exception& e) {
        // A window that goes cannot report to itself.
        shell_.ShowError(e.what());
    }
}

template <class Work>
void ScriptEditor::Guarded(Work&& work) {
    // Because a std::exception ends here in a message box, the code after a Guarded call still
    // runs. The run handlers count on this to restore the controls and clear running_.
    try {
        work();
    } catch (const std::exception& e) {
        shell_.MessageBox(e.what(), "Korvane");
    }
}

// Copies the flags of controls_ to the widgets. A change to controls_ has no visible effect until
// this is called, so the two belong together.
void ScriptEditor::ApplyControls() {
    executeButton_->setEnabled(controls_.executeEnabled);
    abortButton_->setEnabled(controls_.abortEnabled);
    continueButton_->setEnabled(controls_.continueEnabled);
    stepButton_->setEnabled(controls_.stepEnabled);
    stepIntoButton_->setEnabled(controls_.stepIntoEnabled);
    resetButton_->setEnabled(controls_.resetEnabled);
    jumpButton_->setEnabled(controls_.jumpEnabled);
    executeButton_->setVisible(controls_.executeVisible);
    resetButton_->setVisible(controls_.resetVisible);
    storeButton_->setVisible(controls_.storeVisible);
    memo_->setReadOnly(controls_.readOnly);
}

void ScriptEditor::ShowCaption() { setWindowTitle(Q(document_.Caption())); }

void ScriptEditor::Changed() {
    document_.MarkChanged();
    ShowCaption();
}

// --- Text and caret

std::vector<std::string> ScriptEditor::Lines() { return Korvane::SplitLines(memo_->toPlainText().toStdString()); }

void ScriptEditor::SetLines(const std::vector<std::string>& lines) {
    memo_->setPlainText(Q(Korvane::EditorText(lines)));
}

void ScriptEditor::SetText(const std::string& text) { memo_->setPlainText(Q(text)); }

void ScriptEditor::PlaceCaret(std::int64_t offset) { SelectRange(offset, offset); }

void ScriptEditor::SelectRange(std::int64_t from, std::int64_t to) {
    QTextCursor cursor = memo_->textCursor();
    // characterCount includes the final paragraph separator, so the last valid position is one
    // less: the text "abc" counts 4 and ends at 3, and an offset of 10 becomes 3. An empty text
    // gives 0. Clamping matters because setPosition rejects positions outside the document. The
    // caret ends up at "to", the anchor at "from".
    const int end = memo_->document()->characterCount() - 1;
    cursor.setPosition(static_cast<int>(std::clamp<std::int64_t>(from, 0, end)));
    cursor.setPosition(static_cast<int>(std::clamp<std::int64_t>(to, 0, end)), QTextCursor::KeepAnchor);
    memo_->setTextCursor(cursor);
}

int ScriptEditor::CurrentLine() {
    // With a selection, its start decides the line and not the caret's end of it. The line number
    // box is rewritten as a side effect: index 4 shows as 5.
    const int line = Korvane::LineOfOffset(Lines(), memo_->textCursor().selectionStart());
    lineNrEdit_->setText(QString::number(line + 1));
    return line;
}

int ScriptEditor::SelectionEndLine() const {
    return Korvane::LineOfOffset(Korvane::SplitLines(memo_->toPlainText().toStdString()),
                                 memo_->textCursor().selectionEnd());
}

void ScriptEditor::InsertCmdLine(const std::string& command) {
    std::vector<std::string> lines = Lines();
    const int next = Korvane::InsertCmdLine(lines, CurrentLine(), command);
    Changed();
    // Setting the whole text sends the caret to the start and drops the undo history, so the caret
    // has to be placed after this call, not before.
    SetLines(lines);
    // The next command is recorded after this one.
    PlaceCaret(Korvane::LineStart(lines, next));
}

void ScriptEditor::LoadScript(const std::string& internalName, const std::string& text) {
    internalNameEdit_->setText(Q(internalName));
    SetLines(Korvane::WrapLinesToStringList(text));
}

void ScriptEditor::OpenText(const std::string& caption, const std::string& text) {
    document_.SetCaption(caption);
    SetText(text);
    ShowCaption();
}

void ScriptEditor::IndentClicked(Korvane::IndentAction action) {
    std::vector<std::string> lines = Lines();
    // Start and length are noted before SetLines, which loses the selection. The returned change
    // is then added to the length: 10 selected characters and a change of 4 select 14 afterwards,
    // while 1 and -4 would be negative and become 0.
    const int start = memo_->textCursor().selectionStart();
    const int length = memo_->textCursor().selectionEnd() - start;
    const int change = Korvane::ApplyIndentation(lines, CurrentLine(), SelectionEndLine(), action);
    SetLines(lines);
    memo_->setFocus();
    SelectRange(start, start + std::max(0, length + change));
    Changed();
}

void ScriptEditor::FindClicked() {
    const auto result = document_.Find(Lines(), searchEdit_->text().toStdString());
    // Without a match, the caret and the selection stay where they were.
    if (!result.found) return;
    memo_->setFocus();
    SelectRange(result.matchOffset, result.matchOffset + searchEdit_->text().toStdString().size());
}

bool ScriptEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memo_ && !memo_->isReadOnly()) {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Keys without text, such as the arrows, do not mark the script as changed. The filter
            // sees the press before the memo does, and the event still goes on to the memo through
            // the return below.
            if (!key->text().isEmpty() || key->key() == Qt::Key_Delete) Changed();
        } else if (event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // Indentation waits for the release because the press has by then inserted the line
            // break, so the caret is already on the new line. A held key sends repeated releases,
            // which are skipped until the real one.
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
                std::vector<std::string> lines = Lines();
                const int caretLine = memo_->textCursor().blockNumber();
                const int added = Korvane::AutoIndent(lines, caretLine);
                if (added > 0) {
                    // Just the added characters are inserted, at the start of the caret's block,
                    // instead of setting the whole text again; this keeps the undo history. The
                    // cursor ends behind them, so with 4 added the caret lands in column 4.
                    QTextCursor cursor(memo_->document()->findBlockByNumber(caretLine));
                    cursor.insertText(Q(lines[caretLine].substr(0, added)));
                    memo_->setTextCursor(cursor);
                }
            }
        }
    }
    if (watched == memo_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // After the click has placed the caret.
        QTimer::singleShot(0, this, [this] { EditCommandAtCaret(); });
    }
    return QWidget::eventFilter(watched, event);
}

void ScriptEditor::EditCommandAtCaret() {
    Changed();
    document_.SetSearchPos(memo_->textCursor().position());
    std::vector<std::string> lines = Lines();
    const int index = CurrentLine();
    // CurrentLine can return the line count when the caret is behind the last line, and then there
    // is no command to edit.
    if (index < 0 || index >= static_cast<int>(lines.size())) return;
    const std::int64_t start = Korvane::LineStart(lines, index);
    // The line is selected before the dialog opens, so the user sees which command is being
    // edited.
    SelectRange(start, start + static_cast<std::int64_t>(lines[index].size()));
    Guarded([&] {
        const Korvane::CommandEdit edit =
            Korvane::PlanCommandEdit(Korvane::LogicalLineAt(lines, index), services_.editorState.commandForms,
                                     desktop_.IniFile());
        std::string command = edit.command;
        // When the dialog reports no edit, the text in the memo is left alone. Otherwise the
        // prefix, which the dialog never receives in the command, is put back in front of the new
        // command.
        if (!desktop_.EditCommand(edit.dialog, edit.section, command)) return;
        Korvane::ReplaceLineAt(lines, index, edit.prefix + command);
        SetLines(lines);
        const std::int64_t replaced = Korvane::LineStart(lines, index);
        SelectRange(replaced, replaced + static_cast<std::int64_t>(lines[index].size()));
    });
}

// --- Files

bool ScriptEditor::Save() {
    const bool saved = document_.Save(Lines(), executor_.DebugDepth() > 0);
    ShowCaption();
    return saved;
}

bool ScriptEditor::SaveAs() {
    const bool saved = document_.SaveAs(Lines(), executor_.DebugDepth() > 0);
    ShowCaption();
    return saved;
}

void ScriptEditor::StoreClicked() { document_.Store(Korvane::Trim(internalNameEdit_->text().toStdString()), Lines()); }

void ScriptEditor::closeEvent(QCloseEvent* event) {
    if (document_.MayClose(Lines(), executor_.DebugDepth() > 0, desktop_.ClosingAll())) {
        event->accept();
    } else {
        event->ignore();
    }
    // The caption is read again after either answer, since MayClose works on the document that
    // supplies it.
    ShowCaption();
}

void ScriptEditor::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored. They must not reset the document and the controls as a showing by the program
    // does, because a run may be in progress.
    if (event->spontaneous()) return;
    document_.Shown();
    ShowCaption();
    controls_.RunEnded();
    ApplyControls();
    Activated();
}

void ScriptEditor::Activated() { desktop_.ScriptWindowActivated(); }

// --- Running and stepping

void ScriptEditor::ExecuteClicked() {
    // ProcessMessages delivers clicks in the middle of a run, so this handler can be entered again
    // while its first call is still on the stack. running_ covers that whole time and turns the
    // second call away.
    if (running_ || executor_.DebugDepth() > 0) return;
    running_ = true;
    controls_.BeforeRun();
    ApplyControls();
    Guarded([this] { executor_.Execute(); });
    controls_.AfterRun();
    ApplyControls();
    running_ = false;
}

void ScriptEditor::ContinueClicked() {
    // At a debug depth above 0 the click goes straight to the executor, without another round of
    // BeforeRun and AfterRun. This test has to precede the one on running_, which would otherwise
    // swallow the click. StepClicked and StepIntoClicked follow the same order.
    if (executor_.DebugDepth() > 0) return executor_.Continue();
    if (running_) return;
    running_ = true;
    controls_.BeforeRun();
    ApplyControls();
    Guarded([this] { executor_.Continue(); });
    controls_.AfterRun();
    ApplyControls();
    running_ = false;
}

void ScriptEditor::StepClicked() {
    if (executor_.DebugDepth() > 0) return executor_.SingleStep();
    if (running_) return;
    running_ = true;
    controls_.BeforeStep();
    ApplyControls();
    Guarded([this] { executor_.SingleStep(); });
    controls_.AfterRun();
    ApplyControls();
    running_ = false;
}

void ScriptEditor::StepIntoClicked() {
    if (executor_.DebugDepth() > 0) return executor_.StepInto();
    if (running_) return;
    running_ = true;
    controls_.BeforeStep();
    ApplyControls();
    Guarded([this] { executor_.StepInto(); });
    controls_.AfterRun();
    ApplyControls();
    running_ = false;
    // The focus leaves the window's controls.
    setFocus();
}

void ScriptEditor::ResetClicked() {
    if (running_) return;
    executor_.Reset();
}

// There is no test of running_ here, because the click is meant to arrive from the event pump
// during a run.
void ScriptEditor::AbortClicked() { executor_.Abort(); }

void ScriptEditor::JumpClicked() {
    controls_.Jumped();
    ApplyControls();
    executor_.Jump(lineNrEdit_->text().toStdString());
}

void ScriptEditor::Stop() {
    executor_.Stop();
    controls_.Stopped();
    ApplyControls();
}

// Runs before every line: the line's place comes from the memo's own blocks (one per line), not
// from the whole text.
void ScriptEditor::ShowProgramCounter(int line) {
    memo_->SetProgramCounter(line);
    lineNrEdit_->setText(QString::number(line + 1));
    if (!memo_->hasFocus()) memo_->setFocus();
    const QTextDocument* text = memo_->document();
    const QTextBlock block = line >= 0 ? text->findBlockByNumber(line) : QTextBlock();
    // Three cases: an existing line starts at its block, a negative one at 0, and one past the end
    // at the character count, which SelectRange clamps to the end of the text.
    const std::int64_t start = block.isValid() ? block.position() : line < 0 ? 0 : text->characterCount();
    // A block's length includes its separator, which stays unselected: a block at 20 with length 6
    // selects 20 to 25.
    SelectRange(start, block.isValid() ? start + block.length() - 1 : start);
    memo_->ensureCursorVisible();
    document_.SetSearchPos(start);
}

void ScriptEditor::RunStarted() {
    // Clearing the flag makes the first ProcessMessages of the new run pump at once, however
    // recently the previous run did.
    pumpedInRun_ = false;
    controls_.RunStarted();
    ApplyControls();
}

void ScriptEditor::RunEnded() {
    controls_.RunEnded();
    ApplyControls();
    // Inside an MDI area the parent is the frame, and the area has to activate it; a free window
    // is raised instead.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        if (frame->mdiArea() != nullptr) frame->mdiArea()->setActiveSubWindow(frame);
    } else {
        raise();
    }
    Activated();
}

// Between the lines of a run: waiting input (Abort, the buttons, the menus) is handled and the
// windows repaint. Pumping costs a repaint of everything that changed, far more than a line
// itself, so after the run's first line it happens once the pump interval has passed since the
// last time; a user's click waits no longer than that.
void ScriptEditor::ProcessMessages() {
    // With an interval of 15, a call 6 ms after the last pump returns and one at 15 ms pumps. An
    // interval of 0 pumps on every call. The clock starts after the events are handled, so their
    // own time does not count.
    if (pumpedInRun_ && pumpClock_.isValid() && pumpClock_.elapsed() < pumpIntervalMs_) return;
    pumpedInRun_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    pumpClock_.start();
}

void ScriptEditor::WaitForMessage() {
    // Blocks until an event arrives, so a caller can wait in a loop without keeping the processor
    // busy.
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void ScriptEditor::RestoreWindow() {
    QWidget* frame = parentWidget() != nullptr ? parentWidget() : this;
    frame->showNormal();
}

void ScriptEditor::MakeDebugWindow(const std::string& caption) {
    document_.SetCaption(caption);
    ShowCaption();
    controls_.MakeDebugWindow();
    ApplyControls();
}

Korvane::ScriptExecutor& ScriptEditor::OpenDebugWindow(const std::string& caption) {
    auto* editor = new ScriptEditor(services_);
    editor->setAttribute(Qt::WA_DeleteOnClose, false);
    QWidget* frame = editor;
    QMdiArea* area = nullptr;
    if (auto* own = qobject_cast<QMdiSubWindow*>(parentWidget())) area = own->mdiArea();
    // addSubWindow wraps the editor in a frame that becomes its parent, so deleting the frame
    // deletes the editor too. Without an area the editor is its own frame, and the same delete
    // works.
    if (area != nullptr) frame = area->addSubWindow(editor);
    editor->MakeDebugWindow(caption);
    frame->show();
    // Showing marks the caption unchanged; the debug caption stays.
    editor->MakeDebugWindow(caption);
    debugWindows_.push_back({editor, frame});
    return editor->Executor();
}

void ScriptEditor::FreeDebugWindow(Korvane::ScriptExecutor& window) {
    for (auto it = debugWindows_.begin(); it != debugWindows_.end(); ++it) {
        if (&it->editor->Executor() == &window) {
            // The frame is copied out because erase destroys the entry that holds it. Deleting it
            // destroys the editor and its executor, so the caller's reference is dead on return.
            QPointer<QWidget> frame = it->frame;
            debugWindows_.erase(it);
            delete frame;
            return;
        }
    }
}

std::vector<ScriptEditor*> ScriptEditor::DebugWindows() const {
    std::vector<ScriptEditor*> windows;
    for (const auto& window : debugWindows_) {
        // A null frame means the window is already gone, and the plain editor pointer beside it
        // must not be used.
        if (window.frame) windows.push_back(window.editor);
    }
    return windows;
}

}  // namespace KorvaneQt
