/*
 * Joins a plain text editor to the notepad model in pad_, each with its own copy of the text and
 * selection. A button or the release of Enter goes through Run, which copies the editor into the
 * model, applies one rule and copies the result back. Saving and closing need just the first half
 * of that trip. The document's modified flag decides whether closing asks a question, so loading
 * and saving clear it, while rules that change the text set it.
 */
#include "frontend/qt/windows/notepad_window.h"

#include <QCloseEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QVBoxLayout>
#include <system_error>

#include "frontend/qt/support/qt_text.h"

namespace KorvaneQt {
namespace {

// Shows a modal question and maps the button to the model's answer. A result other than Yes or No
// is read as Cancel.
Korvane::Notepad::CloseAnswer AskWithMessageBox(QWidget* parent, const std::string& question, bool withCancel) {
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel) buttons |= QMessageBox::Cancel;
    switch (QMessageBox::question(parent, "Korvane", Q(question), buttons)) {
    case QMessageBox::Yes: return Korvane::Notepad::CloseAnswer::Yes;
    case QMessageBox::No: return Korvane::Notepad::CloseAnswer::No;
    default: return Korvane::Notepad::CloseAnswer::Cancel;
    }
}

}  // namespace

NotepadWindow::NotepadWindow(Korvane::Shell& shell, Korvane::NotepadCounter& counter, QWidget* parent)
    : QWidget(parent), pad_(shell, counter) {
    setAttribute(Qt::WA_DeleteOnClose);
    // The standard dialogs are installed as defaults; SetAsk and SetChooseFile can replace them,
    // and then no dialog need appear.
    ask_ = [this](const std::string& question, bool withCancel) {
        return AskWithMessageBox(this, question, withCancel);
    };
    choose_ = [this](const std::string& proposed) {
        // Names the filter that is selected when the dialog opens. A cancelled dialog returns an
        // empty name, which SaveAs takes as no choice.
        QString selected = "Python (*.py)";
        return QFileDialog::getSaveFileName(this, {}, Q(proposed),
                                            "Text (*.txt);;OpenCL (*.cl);;Python (*.py);;All files (*)", &selected)
            .toStdString();
    };

    memo_ = new QPlainTextEdit;
    memo_->setObjectName("Memo");
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab types a tab into the text and does not move on to the next control.
    memo_->setTabChangesFocus(false);
    QFont fixed("Courier New");
    // If the named font is missing, the hint makes Qt look for another one of fixed width.
    fixed.setStyleHint(QFont::Monospace);
    memo_->setFont(fixed);
    memo_->installEventFilter(this);

    auto* searchGroup = new QGroupBox("Search");
    searchEdit_ = new QLineEdit;
    find_ = new QPushButton("Find");
    auto* searchLayout = new QHBoxLayout(searchGroup);
    searchLayout->addWidget(searchEdit_);
    searchLayout->addWidget(find_);

    auto* lineGroup = new QGroupBox("Line number");
    lineNrEdit_ = new QLineEdit;
    jump_ = new QPushButton("Jump");
    auto* lineLayout = new QHBoxLayout(lineGroup);
    lineLayout->addWidget(lineNrEdit_);
    lineLayout->addWidget(jump_);

    auto* indentGroup = new QGroupBox("Indentation");
    plus_ = new QPushButton("+");
    minus_ = new QPushButton("-");
    comment_ = new QPushButton("c");
    auto* indentLayout = new QHBoxLayout(indentGroup);
    for (QPushButton* button : {plus_, minus_, comment_}) indentLayout->addWidget(button);

    auto* tools = new QHBoxLayout;
    tools->addWidget(searchGroup);
    tools->addWidget(lineGroup);
    tools->addWidget(indentGroup);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    layout->addLayout(tools);
    resize(sizeHint().width(), 480);

    connect(find_, &QPushButton::clicked, this, [this] { Run([this] { pad_.Find(); }); });
    connect(jump_, &QPushButton::clicked, this, [this] { Run([this] { pad_.Jump(); }); });
    connect(plus_, &QPushButton::clicked, this, [this] { Run([this] { pad_.Plus(); }); });
    connect(minus_, &QPushButton::clicked, this, [this] { Run([this] { pad_.Minus(); }); });
    connect(comment_, &QPushButton::clicked, this, [this] { Run([this] { pad_.Comment(); }); });
    ShowCaption();
}

// Brings text, selection and both edit fields into the model, which the rules then read. It has to
// run before a rule or a save, or these would work on old text.
void NotepadWindow::TakeFromEditor() {
    const std::string text = memo_->toPlainText().toStdString();
    if (text != pad_.PlainText()) pad_.SetText(text);
    const QTextCursor cursor = memo_->textCursor();
    const auto at = [this](int qtPosition) {
        const QTextBlock block = memo_->document()->findBlock(qtPosition);
        return pad_.PositionOf({block.blockNumber(), qtPosition - block.position()});
    };
    const int start = at(cursor.selectionStart());
    // The length is the difference of two model positions, not of Qt positions.
    pad_.Select(start, at(cursor.selectionEnd()) - start);
    pad_.searchText = searchEdit_->text().toStdString();
    pad_.lineNrText = lineNrEdit_->text().toStdString();
}

// The way back after a rule. Text comes first, because the selection is looked up in the lines of
// the new text. Unchanged text is not inserted again, so a search or a jump adds no undo step.
void NotepadWindow::PutIntoEditor() {
    const QString text = Q(pad_.PlainText());
    if (text != memo_->toPlainText()) {
        QTextCursor all(memo_->document());
        all.select(QTextCursor::Document);
        all.insertText(text);  // an edit of the document, so undo and the modified flag see it
        memo_->document()->setModified(true);
    }
    const auto qtPosition = [this](int position) {
        const Korvane::LineColumn at = pad_.LineColumnOf(position);
        const QTextBlock block = memo_->document()->findBlockByNumber(at.line);
        // A block's length counts its line end, so length - 1 is the last column: "ab" has length
        // 3, and column 5 is cut to 2.
        return block.position() + std::min(at.column, block.length() - 1);
    };
    QTextCursor cursor = memo_->textCursor();
    // The first call drops the anchor at the start; the second keeps it there and so selects up to
    // the end.
    cursor.setPosition(qtPosition(pad_.SelStart()));
    cursor.setPosition(qtPosition(pad_.SelStart() + pad_.SelLength()), QTextCursor::KeepAnchor);
    memo_->setTextCursor(cursor);
    lineNrEdit_->setText(Q(pad_.lineNrText));
    ShowCaption();
}

// The click has moved the focus to a button; it goes back to the text so that the user can type on
// and see the selection.
void NotepadWindow::Run(const std::function<void()>& rule) {
    TakeFromEditor();
    rule();
    PutIntoEditor();
    memo_->setFocus();
}

void NotepadWindow::ShowCaption() { setWindowTitle(Q(pad_.Caption())); }

bool NotepadWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == memo_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Keys that carry text count as a change, and so does Delete, whatever text it carries.
        // Arrow keys have no text and leave the mark alone.
        if (!key->text().isEmpty() || key->key() == Qt::Key_Delete) {
            pad_.MarkUnsaved();
            ShowCaption();
        }
    } else if (watched == memo_ && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Acts on release, when the editor has already put in the new line that the rule is to
        // see. Releases from auto-repeat are skipped, so holding Enter runs the rule once, at the
        // end.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !key->isAutoRepeat()) {
            Run([this] { pad_.EnterKeyUp(); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NotepadWindow::showEvent(QShowEvent* event) {
    pad_.Show();
    memo_->document()->setModified(false);
    ShowCaption();
    QWidget::showEvent(event);
}

void NotepadWindow::LoadFile(const std::string& fileName) {
    pad_.LoadFile(fileName);
    // setPlainText clears the undo history, so undo cannot lead back to the text before the load.
    memo_->setPlainText(Q(pad_.PlainText()));
    memo_->document()->setModified(false);
    ShowCaption();
}

bool NotepadWindow::Save() {
    TakeFromEditor();
    pad_.Save();
    // Reached only if the model's save did not throw; after a failed write the text still counts
    // as modified and closing still asks.
    memo_->document()->setModified(false);
    ShowCaption();
    return true;
}

void NotepadWindow::SaveAs() {
    TakeFromEditor();
    const std::string chosen = choose_(pad_.FileName());
    // An empty name means that no file was chosen: nothing is written and the modified flag stays
    // as it is.
    if (chosen.empty()) return;
    pad_.SaveAs(chosen);
    memo_->document()->setModified(false);
    ShowCaption();
}

// Unmodified text closes without a question. Otherwise the model gets the current text, words the
// question and turns the answer into whether the window may close.
void NotepadWindow::closeEvent(QCloseEvent* event) {
    if (!memo_->document()->isModified()) {
        event->accept();
        return;
    }
    raise();
    TakeFromEditor();
    // The editor's flag has just decided that there are changes, so the model is made to agree
    // before it is asked.
    pad_.SetModified(true);
    bool closes = false;
    try {
        // While all windows are being closed, the question comes without a Cancel button.
        closes = pad_.AnswerClose(ask_(pad_.CloseQuestion(), !closingAll_));
    } catch (const std::system_error& e) {
        // A file that cannot be written keeps the window and its text.
        QMessageBox::warning(this, "Korvane", QString::fromStdString(e.what()));
        closes = false;
    }
    if (closes) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace KorvaneQt
