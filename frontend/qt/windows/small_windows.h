#pragma once
// The About window (also the start-up splash), the lists of server images and scripts, the
// Continuous window with its Stop button, and the result window of a multi-line answer.

#include <QDialog>
#include <QWidget>
#include <functional>

#include "frontend/core/windows/server_lists.h"
#include "frontend/core/windows/small_windows.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace KorvaneQt {

class AboutWindow : public QDialog {
    Q_OBJECT
public:
    // Runs `step` once `milliseconds` have passed; a timer of the window's by default, tests
    // drive the steps themselves.
    using Scheduler = std::function<void(int milliseconds, std::function<void()> step)>;
    explicit AboutWindow(QWidget* parent = nullptr);

    void ShowServerInfo(const std::string& text);
    // Shown without its OK button while the front end connects.
    void ShowSplash();
    void SetScheduler(Scheduler scheduler) { scheduler_ = std::move(scheduler); }
    // The closing's logos are being shown.
    bool Closing() const { return closingStep_ >= 0; }

    QPlainTextEdit* Memo() const { return memo_; }
    QPushButton* OkButton() const { return ok_; }
    QLabel* Logo() const { return logo_; }
    const QPixmap& OpenLogo() const { return openLogo_; }
    const QPixmap& CloseLogo() const { return closeLogo_; }

    // Escape closes the window as OK does.
    void reject() override { close(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    // Shows the logo of the step and schedules the next; hides the window after the last.
    void RunCloseStep(int step, int generation);

    Korvane::AboutText text_;
    Scheduler scheduler_;
    int closingStep_ = -1;
    int generation_ = 0;  // a show ends the closing under way
    QLabel* logo_;
    QPixmap openLogo_;
    QPixmap closeLogo_;
    QPlainTextEdit* memo_;
    QPushButton* ok_;
};

// Images ("Display") or scripts ("Edit") held by the server.
class ServerListWindow : public QDialog {
    Q_OBJECT
public:
    enum class Kind { Images, Scripts };
    ServerListWindow(Kind kind, Korvane::ServerList& list, QWidget* parent = nullptr);

    // Asks the server, fills the list and shows the window modally.
    int ShowList();
    // Fills the list without showing (the caller shows it).
    void Fill();

    QListWidget* List() const { return listBox_; }
    QPushButton* OpenButton() const { return open_; }
    QPushButton* DeleteButton() const { return delete_; }
    QPushButton* DeleteAllButton() const { return deleteAll_; }
    QPushButton* CloseButton() const { return close_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void Refresh();
    void SelectFromView();

    Korvane::ServerList& list_;
    QListWidget* listBox_;
    QPushButton* open_;
    QPushButton* delete_;
    QPushButton* deleteAll_;
    QPushButton* close_;
};

class ContinuousWindow : public QDialog {
    Q_OBJECT
public:
    explicit ContinuousWindow(QWidget* parent = nullptr);
    // Lets waiting window events run (a click on Stop among them), then tells whether to stop.
    int StopRequested();
    QPushButton* StopButton() const { return stop_; }

public slots:
    void StopButtonClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();

    Korvane::ContinuousStop stopFlag_;
    QPushButton* stop_;
};

// The result window of an answer of several lines; an MDI child created per result.
class ResultWindow : public QWidget {
    Q_OBJECT
public:
    ResultWindow(const std::string& caption, const std::vector<std::string>& lines, QWidget* parent = nullptr);
    // Writes the lines to the file; std::system_error on failure.
    void SaveTo(const std::string& fileName) const;

    QPlainTextEdit* Memo() const { return memo_; }
    QPushButton* DoneButton() const { return done_; }
    QPushButton* SaveButton() const { return save_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Arrange();

    std::vector<std::string> lines_;
    QPlainTextEdit* memo_;
    QPushButton* done_;
    QPushButton* save_;
};

}  // namespace KorvaneQt
