/*
 * Shows script text in a plain text edit with a strip of line numbers on the left and marks the
 * program counter's line. The strip is a child widget that leaves its drawing to the memo. Changes
 * to the line count, font, scroll position and counter each lead to an update of the strip or of
 * the space kept for it.
 */
#include "frontend/qt/editor/script_memo.h"

#include <QPainter>
#include <QTextBlock>

namespace KorvaneQt {
namespace {

// Painting is forwarded because it needs the text edit's protected block geometry, which a
// separate widget cannot call.
class Margin : public QWidget {
public:
    explicit Margin(ScriptMemo* memo) : QWidget(memo), memo_(memo) {}
    QSize sizeHint() const override { return {memo_->MarginWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { memo_->PaintMargin(event); }

private:
    ScriptMemo* memo_;
};

const QColor kCounterLine(255, 236, 140);
const QColor kCounterMark(200, 40, 40);

}  // namespace

ScriptMemo::ScriptMemo(QWidget* parent) : QPlainTextEdit(parent), margin_(new Margin(this)) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setTabChangesFocus(false);
    connect(this, &QPlainTextEdit::blockCountChanged, this, [this] { setViewportMargins(MarginWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, &ScriptMemo::UpdateMargin);
    // The highlight follows the text when lines are inserted above the counter.
    connect(this, &QPlainTextEdit::textChanged, this, &ScriptMemo::Highlight);
    setViewportMargins(MarginWidth(), 0, 0, 0);
}

int ScriptMemo::MarginWidth() const {
    int digits = 1;
    // For 120 lines the loop divides twice and gives 3 digits; with digits 10 pixels wide the
    // margin is 8 + 10 * 5 = 58.
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10) ++digits;
    // The digits, the marker and a little room.
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * (digits + 2);
}

void ScriptMemo::SetProgramCounter(int line) {
    programCounter_ = line;
    Highlight();
    margin_->update();
}

void ScriptMemo::Highlight() {
    QList<QTextEdit::ExtraSelection> selections;
    const QTextBlock block = document()->findBlockByNumber(programCounter_);
    if (programCounter_ >= 0 && block.isValid()) {
        QTextEdit::ExtraSelection line;
        line.format.setBackground(kCounterLine);
        line.format.setProperty(QTextFormat::FullWidthSelection, true);
        line.cursor = QTextCursor(block);
        selections.append(line);
    }
    // The new list replaces the old one, so an empty list removes the mark when the counter is
    // negative or past the last line. Extra selections are not part of the document, so this does
    // not raise textChanged again.
    setExtraSelections(selections);
}

void ScriptMemo::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    margin_->setGeometry(QRect(area.left(), area.top(), MarginWidth(), area.height()));
}

void ScriptMemo::changeEvent(QEvent* event) {
    QPlainTextEdit::changeEvent(event);
    // The margin's width follows the digits of the font.
    if (event->type() == QEvent::FontChange) setViewportMargins(MarginWidth(), 0, 0, 0);
}

void ScriptMemo::UpdateMargin(const QRect& rect, int dy) {
    // A nonzero dy means the text scrolled, so the painted numbers are moved along and the
    // uncovered part is repainted.
    if (dy != 0) {
        margin_->scroll(0, dy);
    } else {
        margin_->update(0, rect.y(), margin_->width(), rect.height());
    }
}

void ScriptMemo::PaintMargin(QPaintEvent* event) {
    QPainter painter(margin_);
    painter.fillRect(event->rect(), QColor(236, 236, 236));
    const int height = fontMetrics().height();
    const int digitWidth = fontMetrics().horizontalAdvance(QLatin1Char('9'));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    // Walks down from the first visible block, adding up heights, and stops below the area to be
    // repainted.
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= event->rect().top()) {
            const int number = block.blockNumber();
            if (number == programCounter_) {
                // A triangle pointing at the line.
                painter.setBrush(kCounterMark);
                painter.setPen(Qt::NoPen);
                const int mid = top + height / 2;
                const int size = std::max(3, height / 3);
                // For a height of 18 and top 0, mid is 9 and size 6: the corners are (3,3), (3,15)
                // and (11,9).
                const QPoint arrow[3] = {{3, mid - size}, {3, mid + size}, {3 + size + 2, mid}};
                painter.drawPolygon(arrow, 3);
            }
            painter.setPen(number == programCounter_ ? kCounterMark : QColor(120, 120, 120));
            painter.drawText(digitWidth + 4, top, margin_->width() - digitWidth - 8, height, Qt::AlignRight,
                             QString::number(number + 1));
        }
        block = block.next();
        top = bottom;
    }
}

}  // namespace KorvaneQt
