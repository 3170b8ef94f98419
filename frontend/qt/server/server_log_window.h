#pragma once
// The server log window: a read-only memo showing the ServerLog's lines, captioned and
// minimised as the log's switch says. The main window puts it into its MDI area and sends it
// every line the link logs.

#include <QWidget>
#include <cstdint>
#include <string>

#include "frontend/core/server/server_log.h"

class QPlainTextEdit;

namespace KorvaneQt {

class ServerLogWindow : public QWidget {
    Q_OBJECT
public:
    explicit ServerLogWindow(const Korvane::TInitFile& iniFile, QWidget* parent = nullptr);

    void AddLine(const std::string& text);
    void Disable();
    void Enable();
    void EnableLogging();
    void DisableLogging();
    void Clear();
    // Follows the options' server log setting of the file.
    void ApplyOption(const Korvane::TInitFile& iniFile);
    // Shows the window (its frame 500 x 200) logging or not as the file's options say.
    void ShowLog(const Korvane::TInitFile& iniFile);
    // Puts the window's frame at the lower right of `area`, 15 pixels in from its edges.
    void Reposition(const QWidget& area);

    const Korvane::ServerLog& Log() const { return log_; }
    QPlainTextEdit* Memo() const { return memo_; }

private:
    // The frame the window state and caption belong to: its MDI frame when it has one.
    QWidget* Frame();
    void ShowState();
    void ShowLines();

    Korvane::ServerLog log_;
    QPlainTextEdit* memo_;
    std::size_t shown_ = 0;         // lines of the log in the memo
    std::uint64_t shownRemoved_ = 0;  // the log's removal count when they were shown
};

}  // namespace KorvaneQt
