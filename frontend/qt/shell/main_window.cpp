#include "frontend/qt/shell/main_window.h"

#include <QLabel>
#include <QMdiArea>
#include <QStatusBar>

namespace KorvaneQt {

MainWindow::MainWindow(QWidget* parent)
    : QMainWindow(parent), mdi_(new QMdiArea(this)), execTime_(new QLabel(this)), status_(new QLabel(this)),
      error_(new QLabel(this)) {
    setWindowTitle("Korvane");
    setCentralWidget(mdi_);
    execTime_->setObjectName("execTime");
    status_->setObjectName("status");
    error_->setObjectName("error");
    statusBar()->addWidget(execTime_, 1);
    statusBar()->addWidget(status_, 4);
    statusBar()->addWidget(error_, 4);
}

}  // namespace KorvaneQt
