#pragma once
// Korvane's main window: the MDI area the image and tool windows live in and the status bar
// with its three panels (execution time, status and answers, errors).

#include <QMainWindow>

class QLabel;
class QMdiArea;

namespace KorvaneQt {

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);

    QMdiArea* Mdi() const { return mdi_; }
    QLabel* ExecTimePanel() const { return execTime_; }
    QLabel* StatusPanel() const { return status_; }
    QLabel* ErrorPanel() const { return error_; }

private:
    QMdiArea* mdi_;
    QLabel* execTime_;
    QLabel* status_;
    QLabel* error_;
};

}  // namespace KorvaneQt
