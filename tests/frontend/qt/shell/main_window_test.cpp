#include <gtest/gtest.h>

#include "frontend/qt/shell/main_window.h"

#include <QLabel>
#include <QMdiArea>

namespace {

TEST(MainWindowTest, StatusBarHasItsThreePanelsAndTheMdiAreaIsCentral) {
    KorvaneQt::MainWindow window;
    EXPECT_EQ(window.centralWidget(), window.Mdi());
    EXPECT_EQ(window.ExecTimePanel()->objectName(), "execTime");
    EXPECT_EQ(window.StatusPanel()->objectName(), "status");
    EXPECT_EQ(window.ErrorPanel()->objectName(), "error");
}

}  // namespace
