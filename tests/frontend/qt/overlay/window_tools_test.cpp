// The widget tools on a real image window: made at the first fill, dragged with QTest mouse
// events, kept across a redisplay at the new scale, chosen from the menu, read by a parameter
// dialog, and a screenshot of all six.

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <numbers>

#include "frontend/core/dialogs/param_form.h"
#include "frontend/qt/dialogs/param_dialog.h"
#include "frontend/qt/overlay/window_tools.h"
#include "tests/frontend/core/ini_lines.h"
#include "tests/frontend/qt/dialogs/dialog_driver.h"
#include "tests/frontend/qt/image/qt_image_support.h"
#include "tests/support/run_folders.h"

namespace {

using Korvane::TAvailableTools;
using KorvaneQt::ImageWindow;

// Works the widget tools as a user would, on a real image window over a server image. Window()
// creates the image, then the window, then its tools, and fills the window last, because the tools
// come into being at the first fill. The tests then choose a tool, drag its handles with Drag()
// and read the outcome back as text through GetValue() locators such as "GridTool.LeftTop".
// Comparing the canvas with an earlier copy shows whether an overlay was taken off without a
// trace.
class QtWindowTools : public qt_image_test::KorvhostLink {
protected:
    // A shown window on a ramp image of the given size, with its tools.
    ImageWindow& Window(const std::string& name, int width, int height) {
        // The create request takes the height before the width, the other way round from this
        // method's parameters.
        Exec("create " + name + " ByteImage " + std::to_string(height) + " " + std::to_string(width));
        Exec("ramppattern " + name + " " + std::to_string(width) + " 0 255");
        window_ = std::make_unique<ImageWindow>(*link_, name);
        tools_ = &KorvaneQt::WidgetToolsOf(*window_);
        window_->Refresh();
        window_->show();
        return *window_;
    }
    // Needs Window() first: until then tools_ is null, and the tools themselves exist from the
    // first fill on.
    TAvailableTools& Tools() { return *tools_->Tools(); }
    // Points are in pixels of the picture widget, not of the image, which matters once the window
    // is reduced. The button goes up at the last point of the path, or at the start if the path is
    // empty.
    void Drag(QPoint from, std::initializer_list<QPoint> path) {
        QTest::mousePress(window_->PictureWidget(), Qt::LeftButton, Qt::NoModifier, from);
        QPoint last = from;
        for (const QPoint& p : path) {
            QTest::mouseMove(window_->PictureWidget(), p);
            last = p;
        }
        QTest::mouseRelease(window_->PictureWidget(), Qt::LeftButton, Qt::NoModifier, last);
    }

    // Kept in the fixture so that Drag() and the menu's callback reach the window after Window()
    // has returned.
    std::unique_ptr<ImageWindow> window_;
    // Not owned here; set by Window().
    KorvaneQt::WindowTools* tools_ = nullptr;
};

TEST_F(QtWindowTools, MadeAtTheFirstFillHiddenAndOncePerWindow) {
    ImageWindow& window = Window("qo_first", 160, 120);
    ASSERT_NE(tools_->Tools(), nullptr);
    EXPECT_EQ(&KorvaneQt::WidgetToolsOf(window), tools_);
    EXPECT_EQ(Tools().GetSelectedTool(), TAvailableTools::None);
    // Going from Grid to Line by index relies on the tools' numbers being consecutive.
    for (int index = TAvailableTools::Grid; index <= TAvailableTools::Line; ++index)
        EXPECT_FALSE(Tools().Tool(index)->Shape().Visible());
    // A hidden tool answers with an empty text, which lets a parameter dialog fall back to its
    // default.
    EXPECT_EQ(Tools().GetValue("GridTool.Width"), "");
}

TEST_F(QtWindowTools, MouseDragsMoveCornersWithinTheirLimitsAndHidingRestoresThePicture) {
    ImageWindow& window = Window("qo_drag", 200, 160);
    // A copy: QImage shares its pixels until one side is written, so later drawing on the canvas
    // does not reach it.
    const QImage picture = window.Canvas();
    tools_->Choose(TAvailableTools::Grid);
    EXPECT_NE(window.Canvas(), picture);

    Drag({16, 104}, {{120, 104}});  // the left bottom corner past its right neighbour: refused
    EXPECT_EQ(Tools().GetValue("GridTool.LeftBottom"), "(10,110)");
    // The handle is grabbed at (104,104), 6 pixels inside the corner at (110,110). The drag ends
    // 46 further both ways, so the corner ends at (156,156).
    Drag({104, 104}, {{150, 104}, {150, 150}});  // the right bottom corner outward
    EXPECT_EQ(Tools().GetValue("GridTool.RightBottom"), "(156,156)");
    // From (16,16) to (6,11) is -10 and -5, which takes the corner from (10,10) to (0,5).
    Drag({16, 16}, {{10, 12}, {6, 11}});
    EXPECT_EQ(Tools().GetValue("GridTool.LeftTop"), "(0,5)");
    EXPECT_TRUE(Errors().empty());

    Tools().HideAll();
    // Equality of the whole image shows that the drags left no inverted pixels behind.
    EXPECT_EQ(window.Canvas(), picture);
}

TEST_F(QtWindowTools, ARedisplayKeepsTheShownToolAtTheNewScale) {
    ImageWindow& window = Window("qo_scale", 240, 200);
    tools_->Choose(TAvailableTools::Circle);
    window.Model().SetReduceFactor(2);
    window.Refresh();
    EXPECT_EQ(window.Canvas().size(), QSize(120, 100));
    EXPECT_EQ(Tools().GetSelectedTool(), TAvailableTools::Circle);
    EXPECT_TRUE(Tools().CircleTool().Shape().Visible());
    EXPECT_EQ(Tools().CircleTool().Zoom().Factor, 0.5);
    // Locator values are in image pixels, so halving the display leaves the radius at 50.
    EXPECT_EQ(Tools().GetValue("CircleTool.Radius"), "50");
    // The right bottom corner handle now sits at (52.5, 52.5), half of (105, 105); a drag of 5
    // window pixels moves the corner by 10 image pixels.
    Drag({52, 52}, {{57, 57}});
    EXPECT_EQ(Tools().GetValue("CircleTool.Radius"), "60");
}

TEST_F(QtWindowTools, TheMenuResetsAndShowsTheChosenTool) {
    Window("qo_menu", 160, 120);
    QMenu menu;
    KorvaneQt::FillWidgetToolsMenu(menu, {{"Grid", 1}, {"Pie", 2}, {"Circle", 3}, {"None", 0}},
                                   [this] { return window_.get(); });
    ASSERT_EQ(menu.actions().size(), 4);
    // Actions stand in the order of the list, so position 2 is Circle, whose tool number is 3.
    menu.actions()[2]->trigger();
    EXPECT_EQ(Tools().GetSelectedTool(), TAvailableTools::Circle);
    EXPECT_TRUE(Tools().CircleTool().Shape().Visible());
    // Choosing from the menu replaces the shown tool, so the circle has to go when the grid comes.
    menu.actions()[0]->trigger();
    EXPECT_FALSE(Tools().CircleTool().Shape().Visible());
    EXPECT_TRUE(Tools().GridTool().Shape().Visible());
    menu.actions()[3]->trigger();
    EXPECT_EQ(Tools().GetSelectedTool(), TAvailableTools::None);
    EXPECT_FALSE(Tools().GridTool().Shape().Visible());
}

TEST_F(QtWindowTools, AParameterDialogIsPrefilledFromTheShownTool) {
    Window("qo_param", 200, 160);
    tools_->Choose(TAvailableTools::MinMaxCircle);
    // The first two rows point at the shown tool and the third at a hidden one, to cover both the
    // filled value and the default in one dialog.
    fe_test::IniLines lines({"[measure]", "caption=&Measure", "command=measure", "paramform=varparam",
                             "editbox Centre (1,1) MinMaxCircleTool.XY", "editbox Inner 3 MinMaxCircleTool.MinCircle.Radius",
                             "editbox Angle 0 CircleTool.Angle", ""});
    KorvaneQt::ParamDialog dialog;
    dialog.SetLocate([this](const std::string& locator) { return Tools().GetValue(locator); });
    Korvane::ParamContext context;
    context.locatorValue = [this](const std::string& locator) { return Tools().GetValue(locator); };
    std::vector<std::string> shown;
    // Has to be set up before ShowParamForm, because the rows are read and Ok is clicked while
    // that call is still running.
    qt_dialog_test::WhenShown act(dialog, [&] {
        // The cast to QLineEdit holds because the three rows are edit boxes; another kind of row
        // would need its own reading.
        for (std::size_t r = 0; r < dialog.RowCount(); ++r)
            shown.push_back(static_cast<QLineEdit*>(dialog.RowControl(r))->text().toStdString());
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    std::string values;
    ASSERT_TRUE(Korvane::ShowParamForm(shell_, dialog, lines.Ini(), "measure", context, values));
    EXPECT_EQ(shown, (std::vector<std::string>{"(60,60)", "40", "0"})) << "the hidden circle keeps its default";
    EXPECT_EQ(values, "(60,60) 40 0");
}

TEST_F(QtWindowTools, ScreenshotOfEveryTool) {
    QMdiArea area;
    Exec("create qo_shot ByteImage 260 420");
    Exec("ramppattern qo_shot 420 40 215");
    // Made with plain new, since the MDI area takes over the sub-window and the widget in it.
    auto* window = new ImageWindow(*link_, "qo_shot");
    QMdiSubWindow* sub = area.addSubWindow(window);
    // Asked for before Refresh(), so that the first fill finds the tools object and makes the
    // tools.
    auto& windowTools = KorvaneQt::WidgetToolsOf(*window);
    window->Refresh();
    area.resize(460, 320);
    area.show();
    sub->move(10, 10);
    sub->adjustSize();

    TAvailableTools& tools = *windowTools.Tools();
    tools.ResetTools();
    // Apart from each other, so each shows on its own.
    tools.GridTool().Translate().SetTranslation({70, 70});
    tools.PieTool().Translate().SetTranslation({200, 70});
    tools.PieTool().Shape().SetBeginAngle(std::numbers::pi / 4);
    tools.PieTool().Shape().SetEndAngle(std::numbers::pi * 1.6);
    tools.CircleTool().Translate().SetTranslation({330, 70});
    tools.CircleTool().Rotate().SetAngle({0.6});
    tools.MinMaxCircleTool().Translate().SetTranslation({70, 195});
    tools.RasterTool().Translate().SetTranslation({230, 195});
    tools.RasterTool().Rotate().SetAngle({-0.25});
    tools.LineTool().Line().Point1.SetValue({340, 150});
    tools.LineTool().Line().Point2.SetValue({400, 240});
    // With false the tools already shown stay, where Choose() would leave one; the check at the
    // end needs them visible together.
    for (int index = TAvailableTools::Grid; index <= TAvailableTools::Line; ++index) tools.SelectTool(index, false);
    // The mouse over the raster's centre handle highlights it.
    QTest::mouseMove(window->PictureWidget(), QPoint(230, 195));

    const QImage shot = area.grab().toImage();
    const QString folder = QString::fromStdString(korv_test::ArtifactsFolder());
    ASSERT_TRUE(QDir().mkpath(folder));
    // The name is joined on directly, so the folder text has to end with a slash.
    ASSERT_TRUE(shot.save(folder + "korvane_widget_tools.png"));
    for (int index = TAvailableTools::Grid; index <= TAvailableTools::Line; ++index)
        EXPECT_TRUE(tools.Tool(index)->Shape().Visible()) << index;
    EXPECT_TRUE(Errors().empty());
}

}  // namespace
