#pragma once
// The script editor's text: a plain-text edit with line numbers in a margin and the program
// counter's line marked there and highlighted across the whole width.

#include <QPlainTextEdit>

namespace KorvaneQt {

class ScriptMemo : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit ScriptMemo(QWidget* parent = nullptr);

    // The 0-based line the executor runs next; -1 or a line past the end marks none.
    void SetProgramCounter(int line);
    int ProgramCounter() const { return programCounter_; }

    // The margin's drawing and width, called by the margin widget.
    void PaintMargin(QPaintEvent* event);
    int MarginWidth() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void UpdateMargin(const QRect& rect, int dy);
    void Highlight();

    QWidget* margin_;
    int programCounter_ = -1;
};

}  // namespace KorvaneQt
