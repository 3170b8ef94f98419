/*
 * Checks the parameter dialog that is built from command descriptions. Each test creates a driver
 * before the blocking call that shows the dialog. The driver's timer then fires inside the modal
 * loop, edits the rows and accepts or cancels, after which the test examines the returned words
 * and the ini lines. The descriptions come from an ini section, an existing command line, a form
 * built in code or inline text.
 */
#include "frontend/qt/dialogs/param_dialog.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/core/recording_shell.h"
#include "tests/frontend/qt/dialogs/dialog_driver.h"

namespace {

using namespace Korvane;
using fe_test::IniLines;
using fe_test::RecordingShell;
using qt_dialog_test::SaveScreenshot;
using qt_dialog_test::WhenShown;
using Strings = std::vector<std::string>;

Strings ThresholdSection() {
    return {"[threshold]",
            "menu=ThresholdMenu",
            "caption=&Threshold",
            "help=31",
            "command=threshold",
            "paramform=varparam",
            "selectedimage Source",
            "spinedit \"Low level\" 128 0 255",
            "editbox Name result Histogram,1,x",
            "combobox Mode binary binary inverted",
            "checklistbox Channels r | r g b",
            "",
            ""};
}

ParamContext ThresholdWindows() {
    ParamContext context;
    // This name fills the selectedimage row, which is why row 0 shows "cells".
    context.activeImage = "cells";
    return context;
}

TEST(ParamDialogTest, AFilledDialogGivesTheCommandWordsAndTheNextDefaults) {
    IniLines file(ThresholdSection());
    RecordingShell shell;
    KorvaneQt::ParamDialog dialog;
    QSignalSpy help(&dialog, &KorvaneQt::ParamDialog::helpRequested);
    // A failing ASSERT inside the lambda leaves only the lambda. The driver then rejects the
    // dialog if it is still visible, so the blocking call returns and the test can end.
    WhenShown fill(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Threshold");
        // F1 pressed in a row control reaches the dialog, which passes on the number from the
        // section's help line.
        QTest::keyClick(dialog.RowControl(2), Qt::Key_F1);
        ASSERT_EQ(help.count(), 1);
        EXPECT_EQ(help.at(0).at(0).toInt(), 31);
        ASSERT_EQ(dialog.RowCount(), 5u);
        EXPECT_EQ(dialog.RowLabel(1)->text(), "Low level");
        EXPECT_EQ(dialog.RowLabel(1)->geometry().topLeft(), QPoint(10, 50));
        EXPECT_EQ(dialog.RowControl(1)->geometry().topLeft(), QPoint(120, 50));
        EXPECT_EQ(static_cast<QLineEdit*>(dialog.RowControl(0))->text(), "cells");
        // The check list box is four rows high; the buttons sit under its reserved rows.
        EXPECT_EQ(dialog.RowControl(4)->height(), 100);
        // The nine units of 25 are one above the rows, four for the single rows and four for the
        // check list. With the gap of 10 the buttons start at 235.
        EXPECT_EQ(dialog.OkButton()->geometry().top(), 25 * 9 + 10);
        EXPECT_EQ(dialog.height(), 25 * 9 + 10 + 25);
        SaveScreenshot(dialog, "param_dialog_threshold.png");

        auto* spin = static_cast<QSpinBox*>(dialog.RowControl(1));
        spin->selectAll();
        QTest::keyClicks(spin, "500");
        EXPECT_EQ(spin->text(), "255");  // at once, not when the dialog closes
        auto* name = static_cast<QLineEdit*>(dialog.RowControl(2));
        name->selectAll();
        // The quotes are typed as part of the text, so the name stays one word in the command
        // despite its blank.
        QTest::keyClicks(name, "\"two words\"");
        static_cast<QComboBox*>(dialog.RowControl(3))->setCurrentIndex(1);
        auto* channels = static_cast<QListWidget*>(dialog.RowControl(4));
        channels->item(0)->setCheckState(Qt::Unchecked);
        // Item 2 is checked before item 1, yet the result is "g b": the order of the list counts,
        // not the order of the clicks.
        channels->item(2)->setCheckState(Qt::Checked);
        channels->item(1)->setCheckState(Qt::Checked);
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    std::string values;
    // Blocks until the driver has clicked OK, so everything below sees the finished dialog.
    ASSERT_TRUE(ShowParamForm(shell, dialog, file.Ini(), "threshold", ThresholdWindows(), values));
    EXPECT_EQ(fill.runs, 1);
    EXPECT_EQ(values, "cells 255 \"two words\" inverted g b");
    EXPECT_EQ(dialog.RowCount(), 0u);  // rows never survive a showing
    Strings lines;
    for (int i = 7; i < 11; ++i) lines.push_back(file.Ini().GetLine(i));
    EXPECT_EQ(lines, (Strings{"spinedit \"Low level\" 255 0 255", "editbox Name \"two words\" Histogram,1,x",
                              "combobox Mode inverted binary inverted", "checklistbox Channels g b | r g b"}));
    EXPECT_TRUE(shell.errors.empty());
}

TEST(ParamDialogTest, EditingACommandLineShowsItsWordsAndRebuildsIt) {
    IniLines file(ThresholdSection());
    RecordingShell shell;
    KorvaneQt::ParamDialog dialog;
    WhenShown edit(dialog, [&] {
        auto* level = qobject_cast<QLineEdit*>(dialog.RowControl(1));  // spin edits become edit boxes
        ASSERT_NE(level, nullptr);
        EXPECT_EQ(level->text(), "7");
        auto* channels = static_cast<QListWidget*>(dialog.RowControl(4));
        EXPECT_EQ(channels->item(2)->checkState(), Qt::Checked);
        level->setText("9");
        QTest::keyClick(level, Qt::Key_Return);  // OK is the default button
    });
    // The words after the command fill the five rows in order: pic, 7, out, binary and b. The
    // sixth word, $var, has no row and is missing from the rebuilt line.
    std::string line = "Threshold pic 7 out binary b $var";
    ASSERT_TRUE(EditCmdLine(shell, dialog, file.Ini(), line));
    EXPECT_EQ(line, "Threshold pic 9 out binary b");
}

TEST(ParamDialogTest, CancelDiscardsTheRowsAndKeepsTheDefaults) {
    IniLines file(ThresholdSection());
    RecordingShell shell;
    KorvaneQt::ParamDialog dialog;
    WhenShown cancel(dialog, [&] {
        // The 3 must not reach the file, where the line keeps its 128 after Cancel.
        static_cast<QSpinBox*>(dialog.RowControl(1))->setValue(3);
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    });
    std::string values = "old";
    EXPECT_FALSE(ShowParamForm(shell, dialog, file.Ini(), "threshold", ThresholdWindows(), values));
    EXPECT_EQ(dialog.RowCount(), 0u);
    EXPECT_EQ(file.Ini().GetLine(7), "spinedit \"Low level\" 128 0 255");
}

TEST(ParamDialogTest, LocatorButtonsFetchTheToolValue) {
    ParamForm form;
    form.rows = {EditRow("At", "5"), EditRow("Plain", "6")};
    form.rows[0].locator = "Histogram,1,x";
    form.rows[1].locator = "Histogram,2,x";
    KorvaneQt::ParamDialog dialog;
    std::string asked;
    // Set before the dialog is shown. The callback answers for the first locator only and returns
    // an empty string for the second.
    dialog.SetLocate([&](const std::string& locator) {
        asked = locator;
        return locator == "Histogram,1,x" ? std::string("42") : std::string();
    });
    WhenShown locate(dialog, [&] {
        ASSERT_NE(dialog.RowLocator(0), nullptr);
        QTest::mouseClick(dialog.RowLocator(0), Qt::LeftButton);
        QTest::mouseClick(dialog.RowLocator(1), Qt::LeftButton);  // no value: the text stays
        EXPECT_EQ(asked, "Histogram,2,x");
        // The control column starts at x 120, and an edit with a locator button must still end
        // within 220 pixels of it.
        EXPECT_LE(dialog.RowControl(0)->geometry().right(), 120 + 220);
        dialog.accept();
    });
    ASSERT_TRUE(dialog.ShowModal(form));
    EXPECT_EQ(form.Values(), "42 6");

    // The same form still carries its locators, but without a locate callback the rows get no
    // buttons.
    KorvaneQt::ParamDialog noTools;
    WhenShown none(noTools, [&] {
        EXPECT_EQ(noTools.RowLocator(0), nullptr);
        noTools.accept();
    });
    ASSERT_TRUE(noTools.ShowModal(form));
}

TEST(ParamDialogTest, AnInlineDialogIsShownAndClamped) {
    KorvaneQt::ParamDialog dialog;
    WhenShown fill(dialog, [&] {
        EXPECT_EQ(dialog.windowTitle(), "Find edges");
        auto* spin = static_cast<QSpinBox*>(dialog.RowControl(0));
        spin->selectAll();
        // The range is 0 to 255, so -3 comes back as 0 in the result.
        QTest::keyClicks(spin, "-3");
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    EXPECT_EQ(ShowDialogFromText(dialog, "\"Find edges\" spinedit Level 10 0 255 editbox Name x"), "0 x");

    // The first driver is still alive, but its timer stopped after one run, so only this one acts
    // on the second showing of the same dialog.
    WhenShown buttonsOnly(dialog, [&] {
        EXPECT_EQ(dialog.RowCount(), 0u);
        // With no rows only the top unit of 25 and the gap of 10 remain.
        EXPECT_EQ(dialog.OkButton()->geometry().top(), 35);
        QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton);
    });
    // The text holds a title and no rows, and the cancelled dialog gives an empty result.
    EXPECT_EQ(ShowDialogFromText(dialog, "Nothing"), "");
}

}  // namespace
