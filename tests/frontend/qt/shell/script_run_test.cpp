// A script run from its window against a real korvhost: between its lines the main window takes
// the user's input (Abort, the buttons, the windows of the area), which its busy state refuses
// only while a line's request is under way.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "frontend/qt/editor/script_editor.h"
#include "tests/frontend/core/korvhost_link_test.h"
#include "tests/frontend/qt/shell/shell_test_support.h"

namespace {

using qt_shell_test::ShellUnderTest;
using qt_shell_test::ShippedIni;

class QtScriptRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fe_test::SuiteKorvhost::Start(); }
    static void TearDownTestSuite() { fe_test::SuiteKorvhost::Stop(); }
};

std::string Lines(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "setvar &$qtrunvalue " + std::to_string(i) + "\n";
    return text;
}

TEST_F(QtScriptRun, AbortAndTheAreaTakeInputBetweenTheLines) {
    ShellUnderTest shell(ShippedIni("127.0.0.1", fe_test::SuiteKorvhost::Port()));
    shell.window->show();
    shell.window->Start();
    ASSERT_TRUE(shell.window->Link().IsConnected());
    auto* inArea = new QPushButton("in the area");
    shell.window->Mdi()->addSubWindow(inArea)->show();
    KorvaneQt::ScriptEditor* script = shell.window->AddScriptWindow("run.qzs", Lines(40));
    QPushButton* abort = script->findChild<QPushButton*>("abort");
    ASSERT_NE(abort, nullptr);
    int areaClicks = 0;
    QObject::connect(inArea, &QPushButton::clicked, [&] { ++areaClicks; });
    bool abortUsable = false, refusedThen = true;
    // Clicks waiting when the first line has been run: both reach their buttons.
    QTimer::singleShot(0, [&] {
        refusedThen = shell.window->Shell().InputRefused();
        QTest::mouseClick(inArea, Qt::LeftButton);
        abortUsable = abort->isEnabled();
        QTest::mouseClick(abort, Qt::LeftButton);
    });
    shell.Requests();
    script->ExecuteClicked();
    EXPECT_FALSE(refusedThen);
    EXPECT_EQ(areaClicks, 1);
    EXPECT_TRUE(abortUsable);
    // The run ended after its first line.
    EXPECT_EQ(script->Executor().ProgramCounter(), 1);
    const auto sent = shell.Requests();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "setvar &$qtrunvalue 0"), 1);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "setvar &$qtrunvalue 1"), 0);
    EXPECT_FALSE(abort->isEnabled());

    // Run again to the end: every line goes.
    script->ExecuteClicked();
    const auto all = shell.Requests();
    EXPECT_EQ(std::count(all.begin(), all.end(), "setvar &$qtrunvalue 39"), 1);
    EXPECT_EQ(script->Executor().ProgramCounter(), 40);
    EXPECT_EQ(shell.window->ErrorPanel()->text().toStdString(), "");
    shell.prompt.ok = true;
    shell.window->CloseAll(true);
}

}  // namespace
