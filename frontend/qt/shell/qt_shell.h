#pragma once
// The core's Shell over the main window: the three status panels (a non-empty error turns the
// bar yellow and beeps; each panel shows one line), the nested busy state that takes input away
// from the window, message boxes through the prompt, and the server log lines handed on to
// whoever shows them.

#include <QColor>
#include <QObject>
#include <functional>
#include <string>

#include "frontend/core/shell/prompt.h"
#include "frontend/core/shell/shell.h"

class QLabel;
class QMainWindow;
class QStatusBar;

namespace KorvaneQt {

// While the main window is busy, the user's input to it and to its children is dropped, as the
// input of a disabled window is; its own dialogs and message boxes are windows of their own and
// stay usable. Nothing is repainted for it, so a busy state costs next to nothing.
class BusyInputFilter : public QObject {
public:
    explicit BusyInputFilter(QWidget& window) : window_(window) {}
    bool eventFilter(QObject* receiver, QEvent* event) override;
    // True for an event of the user's that would reach the window or one of its children.
    bool Refused(QObject* receiver, const QEvent& event) const;

private:
    QWidget& window_;
};

class QtShell : public Korvane::Shell {
public:
    QtShell(QMainWindow& window, QLabel& execTime, QLabel& status, QLabel& error, Korvane::Prompt& prompt);

    void ShowExecTime(const std::string& text) override;
    void ShowStatus(const std::string& text) override;
    void ShowError(const std::string& text) override;
    std::string StatusText() const override;
    void BeginBusy(bool clear) override;
    void EndBusy() override;
    void MessageBox(const std::string& text, const std::string& caption) override;
    void LogServerLine(const std::string& line) override;
    // The Continuous window's Stop, pressed when the link fails or scripts are aborted.
    void StopContinuousMode() override {
        if (stopContinuous_) stopContinuous_();
    }
    void ShowServerInfo(const std::string& text) override {
        serverInfo_ = text;
        if (serverInfoSink_) serverInfoSink_(text);
    }
    void BringMainWindowForward() override;
    void ReadPictureFile(const std::string& fileName, int& height, int& width,
                         std::vector<std::int32_t>& pixels) override;
    // Waits while the window keeps painting.
    void Sleep(int milliseconds) override;

    int BusyDepth() const { return busy_; }
    // The user's input to the main window is dropped.
    bool InputRefused() const { return busy_ > 0; }
    // Runs when the outermost busy bracket has ended (the link may have changed its state).
    void SetIdleHook(std::function<void()> hook) { idle_ = std::move(hook); }
    std::string ExecTimeText() const { return execTimeText_; }
    std::string ErrorText() const { return errorText_; }
    // The error panel's text put back as it was, without colour or beep.
    void PutBackError(const std::string& text);
    const std::string& ServerInfo() const { return serverInfo_; }
    void SetStopContinuous(std::function<void()> stop) { stopContinuous_ = std::move(stop); }
    // Where the server's version text goes (the About window).
    void SetServerInfoSink(std::function<void(const std::string&)> sink) { serverInfoSink_ = std::move(sink); }
    // Where the server log lines go (the server log window); none drops them.
    void SetLogSink(std::function<void(const std::string&)> sink) { logSink_ = std::move(sink); }
    // The system beep; tests count it.
    void SetBeep(std::function<void()> beep) { beep_ = std::move(beep); }

    static QColor ErrorColour() { return QColor(Qt::yellow); }

private:
    void SetInputEnabled(bool enabled);
    // A panel shows the first line of its text.
    static void ShowOneLine(QLabel& panel, const std::string& text);

    QMainWindow& window_;
    QLabel& execTime_;
    QLabel& status_;
    QLabel& error_;
    Korvane::Prompt& prompt_;
    int busy_ = 0;
    BusyInputFilter inputFilter_;
    std::string execTimeText_, statusText_, errorText_;
    bool errorColour_ = false;
    std::string serverInfo_;
    std::function<void()> stopContinuous_;
    std::function<void(const std::string&)> serverInfoSink_;
    std::function<void(const std::string&)> logSink_;
    std::function<void()> beep_;
    std::function<void()> idle_;
};

}  // namespace KorvaneQt
