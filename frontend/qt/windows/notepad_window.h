#pragma once
// The notepad window: a view of Korvane::Notepad over a plain text editor. Before each rule
// runs the editor's text and selection go into the model; afterwards the model's come back.

#include <QWidget>
#include <functional>

#include "frontend/core/windows/notepad.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace KorvaneQt {

class NotepadWindow : public QWidget {
    Q_OBJECT
public:
    // Asks the closing question; `withCancel` is false while the main window closes all.
    using Ask = std::function<Korvane::Notepad::CloseAnswer(const std::string& question, bool withCancel)>;
    // Chooses the file Save As writes: the proposed name in, the chosen one out (empty: none).
    using ChooseFile = std::function<std::string(const std::string& proposed)>;

    NotepadWindow(Korvane::Shell& shell, Korvane::NotepadCounter& counter, QWidget* parent = nullptr);

    void LoadFile(const std::string& fileName);
    bool Save();
    void SaveAs();
    void SetAsk(Ask ask) { ask_ = std::move(ask); }
    void SetChooseFile(ChooseFile choose) { choose_ = std::move(choose); }
    void SetClosingAll(bool closingAll) { closingAll_ = closingAll; }

    const Korvane::Notepad& Model() const { return pad_; }
    QPlainTextEdit* Memo() const { return memo_; }
    QLineEdit* SearchEdit() const { return searchEdit_; }
    QLineEdit* LineNrEdit() const { return lineNrEdit_; }
    QPushButton* FindButton() const { return find_; }
    QPushButton* JumpButton() const { return jump_; }
    QPushButton* PlusButton() const { return plus_; }
    QPushButton* MinusButton() const { return minus_; }
    QPushButton* CommentButton() const { return comment_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Editor to model, the rule, model to editor.
    void Run(const std::function<void()>& rule);
    void TakeFromEditor();
    void PutIntoEditor();
    void ShowCaption();

    Korvane::Notepad pad_;
    Ask ask_;
    ChooseFile choose_;
    bool closingAll_ = false;
    QPlainTextEdit* memo_;
    QLineEdit* searchEdit_;
    QLineEdit* lineNrEdit_;
    QPushButton* find_;
    QPushButton* jump_;
    QPushButton* plus_;
    QPushButton* minus_;
    QPushButton* comment_;
};

}  // namespace KorvaneQt
