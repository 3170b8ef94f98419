// Menu operations of the initialisation file against a real korvhost, as the main window shows
// their results: drawings over the active image window while the question is open, the String
// List Result window, a script run with the dialog's values, and locators read from a widget
// tool.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <functional>

#include "frontend/core/menus/dialog_windows.h"
#include "frontend/core/util/words.h"
#include "frontend/qt/dialogs/param_dialog.h"
#include "frontend/qt/editor/script_editor.h"
#include "frontend/qt/image/image_window.h"
#include "frontend/qt/overlay/window_tools.h"
#include "frontend/qt/shell/image_windows.h"
#include "frontend/qt/windows/small_windows.h"
#include "tests/frontend/core/korvhost_link_test.h"
#include "tests/frontend/qt/dialogs/dialog_driver.h"
#include "tests/frontend/qt/shell/shell_test_support.h"

namespace {

using qt_shell_test::Strings;

// Answers like the shared prompt and lets the test look at the windows while a message is up.
class LookingPrompt : public qt_shell_test::AnsweringPrompt {
public:
    void Tell(const std::string& text, const std::string& caption) override {
        AnsweringPrompt::Tell(text, caption);
        if (onTell) onTell();
    }
    std::function<void()> onTell;
};

// A parameter dialog that confirms, after the test's edits of its rows.
class EditingDialog : public Korvane::ParamViews {
public:
    bool ShowModal(Korvane::ParamForm& form) override {
        captions.push_back(form.caption);
        if (edit) edit(form);
        return true;
    }
    std::function<void(Korvane::ParamForm&)> edit;
    Strings captions;
};

// A main window over the shipped initialisation file and the test's own sections, connected to
// the suite's korvhost. Without `confirming` it has its real parameter dialog.
struct OperationShell {
    OperationShell(const Strings& sections, bool confirming) {
        Strings lines = qt_shell_test::ShippedIni("127.0.0.1", fe_test::SuiteKorvhost::Port());
        lines.push_back("");
        lines.insert(lines.end(), sections.begin(), sections.end());
        lines.push_back("");
        folder.Write("Korvane.ini", lines);
        KorvaneQt::MainWindowOptions options;
        options.iniFolder = folder.Path();
        options.prompt = &prompt;
        options.paramViews = confirming ? &dialog : nullptr;
        options.lockFolder = folder.Path();
        window = std::make_unique<KorvaneQt::MainWindow>(options);
        window->Shell().SetLogSink([this](const std::string& line) { log.push_back(line); });
        window->About()->SetScheduler([](int, std::function<void()> step) { step(); });  // no wait
        window->Start();
    }
    ~OperationShell() {
        prompt.ok = true;
        window->CloseAll(true);
    }
    std::string Exec(const std::string& command) {
        std::string answer;
        window->Link().ExecCmd(command, false, answer);
        return answer;
    }
    // A server image of zeros plus `value`, shown in an image window that becomes active.
    KorvaneQt::ImageWindow& Image(const std::string& name, int width, int height, int value) {
        Exec("create " + name + " ByteImage " + std::to_string(height) + " " + std::to_string(width));
        Exec("setallpixels " + name + " " + std::to_string(value));
        KorvaneQt::ImageWindowHandle* handle = window->ShowImage(name);
        return *qobject_cast<KorvaneQt::ImageWindow*>(handle->Widget());
    }
    Strings Requests() { return qt_shell_test::TakeRequests(log); }
    void Trigger(const std::string& section) {
        QAction* action = window->Action(QString::fromStdString(section));
        ASSERT_NE(action, nullptr) << section;
        ASSERT_TRUE(action->isEnabled()) << section;
        action->trigger();
    }
    std::string Error() const { return window->ErrorPanel()->text().toStdString(); }

    qt_shell_test::TempFolder folder;
    LookingPrompt prompt;
    EditingDialog dialog;
    std::unique_ptr<KorvaneQt::MainWindow> window;
    Strings log;
};

// An item of the user menu whose command line is a fixed text, so the server answers that text.
Strings EchoSection(const std::string& name, const std::string& result, const std::string& answer) {
    return {"[" + name + "]", "menu=User1Menu", "caption=" + name, "command== \"" + answer + "\"",
            "result=" + result, "paramform=varparam", ""};
}

class QtOperationResults : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fe_test::SuiteKorvhost::Start(); }
    static void TearDownTestSuite() { fe_test::SuiteKorvhost::Stop(); }
};

int Gray(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)); }

double Distance(int x, int y, int cx, int cy) { return std::hypot(x - cx, y - cy); }

TEST_F(QtOperationResults, DrawingsChangeThePixelsOfTheirShapeUntilTheQuestionIsAnswered) {
    struct Case {
        const char* result;
        const char* answer;
        // Where the shape lies: every changed pixel is there.
        std::function<bool(int, int)> onShape;
        // Pixels that must have changed (solid lines); a dotted circle must change some pixels
        // near each of its centres.
        std::vector<QPoint> changed;
        std::vector<std::pair<QPoint, int>> rings;
    };
    const Case cases[] = {
        {"box", "(5,6) (20,15)",
         [](int x, int y) {
             return ((x == 5 || x == 21) && y >= 6 && y <= 16) || ((y == 6 || y == 16) && x >= 5 && x <= 21);
         },
         {{5, 10}, {12, 6}, {21, 10}, {12, 16}},
         {}},
        {"line", "from (2,3) to (30,3)", [](int x, int y) { return std::abs(y - 3) <= 2 && x >= 0 && x <= 32; },
         {{15, 3}, {28, 3}},
         {}},
        {"circle", "(20,15) 8.4", [](int x, int y) { return std::abs(Distance(x, y, 20, 15) - 8) <= 1.5; }, {},
         {{{20, 15}, 8}}},
        {"circles", "2 (10,10) 4.4 q (28,18) 5.6 q",
         [](int x, int y) {
             return std::abs(Distance(x, y, 10, 10) - 4) <= 1.5 || std::abs(Distance(x, y, 28, 18) - 6) <= 1.5;
         },
         {},
         {{{10, 10}, 4}, {{28, 18}, 6}}},
        {"polarline", "(12,0)", [](int x, int) { return std::abs(x - 12) <= 2; }, {{12, 2}, {12, 25}}, {}},
        // Both lines stay: the second is added to the first.
        {"polarlines", "2 (8,0) a (20,1.5707963) b",
         [](int x, int y) { return std::abs(x - 8) <= 2 || std::abs(y - 20) <= 2; }, {{8, 5}, {30, 20}, {2, 20}},
         {}},
    };
    Strings sections;
    for (const auto& c : cases) {
        const Strings section = EchoSection(std::string("krdraw") + c.result, c.result, c.answer);
        sections.insert(sections.end(), section.begin(), section.end());
    }
    OperationShell shell(sections, true);
    KorvaneQt::ImageWindow& image = shell.Image("krdraw_img", 40, 30, 100);
    const QImage original = image.Canvas();
    for (const auto& c : cases) {
        QImage seen;
        bool lockedWhileAsked = false;
        shell.prompt.boxes.clear();
        shell.prompt.onTell = [&] {
            seen = image.Canvas();
            lockedWhileAsked = image.Model().IsLocked();
        };
        shell.Trigger(std::string("krdraw") + c.result);
        shell.prompt.onTell = nullptr;
        EXPECT_EQ(shell.prompt.boxes, Strings{"Korvane: Did you see the result ?"}) << c.result;
        EXPECT_EQ(shell.window->StatusPanel()->text().toStdString(), c.answer) << c.result;
        ASSERT_EQ(seen.size(), original.size()) << c.result;
        EXPECT_TRUE(lockedWhileAsked) << c.result;
        int changed = 0;
        std::vector<int> nearRing(c.rings.size(), 0);
        for (int y = 0; y < original.height(); ++y) {
            for (int x = 0; x < original.width(); ++x) {
                if (seen.pixel(x, y) == original.pixel(x, y)) continue;
                ++changed;
                EXPECT_TRUE(c.onShape(x, y)) << c.result << " changed off the shape at " << x << "," << y;
                for (std::size_t r = 0; r < c.rings.size(); ++r) {
                    const auto& [centre, radius] = c.rings[r];
                    if (std::abs(Distance(x, y, centre.x(), centre.y()) - radius) <= 1.5) ++nearRing[r];
                }
            }
        }
        EXPECT_GT(changed, 0) << c.result;
        for (const QPoint& p : c.changed) {
            // An inverting pen: the grey 100 shows as 155.
            EXPECT_EQ(Gray(seen, p.x(), p.y()), 255 - Gray(original, p.x(), p.y())) << c.result << " at " << p.x()
                                                                                   << "," << p.y();
        }
        for (std::size_t r = 0; r < c.rings.size(); ++r) EXPECT_GT(nearRing[r], 0) << c.result << " ring " << r;
        // Afterwards the window is unlocked and shows the server's image again.
        EXPECT_FALSE(image.Model().IsLocked()) << c.result;
        EXPECT_EQ(image.Canvas(), original) << c.result;
    }
    EXPECT_EQ(shell.Error(), "");
}

TEST_F(QtOperationResults, ADrawingHidesTheWidgetToolsAndNeedsAnActiveImageWindow) {
    OperationShell shell(EchoSection("krdrawbox", "box", "(1,1) (6,6)"), true);
    KorvaneQt::ImageWindow& image = shell.Image("krdraw_tools", 120, 100, 60);
    const QImage bare = image.Canvas();
    auto& tools = KorvaneQt::WidgetToolsOf(image);
    tools.Choose(Korvane::TAvailableTools::Circle);
    const QImage withTool = image.Canvas();
    ASSERT_NE(withTool, bare);
    QImage seen;
    shell.prompt.onTell = [&] { seen = image.Canvas(); };
    shell.Trigger("krdrawbox");
    ASSERT_EQ(seen.size(), bare.size());
    // Only the box differs from the bare picture: the tool was hidden before the lock.
    EXPECT_NE(seen, bare);
    EXPECT_EQ(seen.copy(10, 10, 110, 90), bare.copy(10, 10, 110, 90));
    // The redisplay shows the selected tool again.
    EXPECT_TRUE(tools.Tools()->CircleTool().Shape().Visible());
    EXPECT_EQ(image.Canvas(), withTool);

    // A text window active: the status shows the answer, nothing is drawn and nothing asked.
    shell.window->AddTextWindow("notes", "", "notepad");
    shell.prompt.boxes.clear();
    shell.Trigger("krdrawbox");
    EXPECT_TRUE(shell.prompt.boxes.empty());
    EXPECT_EQ(shell.window->StatusPanel()->text(), "(1,1) (6,6)");
    EXPECT_EQ(image.Canvas(), withTool);
}

TEST_F(QtOperationResults, AStringListOpensAResultWindowPerResult) {
    OperationShell shell({"[krlist]", "menu=User1Menu", "caption=List", "command=list *", "source=original",
                          "result=stringlist", "paramform=varparam", ""},
                         true);
    shell.Image("krlist_a", 8, 6, 1);
    shell.Image("krlist_b", 5, 4, 2);
    const Strings expected = Korvane::SplitLines(shell.Exec("list *"));
    ASSERT_GE(expected.size(), 2u);
    const auto before = shell.window->Mdi()->subWindowList().size();
    shell.Trigger("krlist");
    shell.window->ShowImage("krlist_b");
    shell.Trigger("krlist");
    const auto results = shell.window->findChildren<KorvaneQt::ResultWindow*>();
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(shell.window->Mdi()->subWindowList().size(), before + 2);
    // The caption names the command and the destination: the active image of a source=original item.
    for (auto* window : results) EXPECT_EQ(window->windowTitle().toStdString(), "list * krlist_b");
    KorvaneQt::ResultWindow* result = results.front();
    const QStringList shown = result->Memo()->toPlainText().split('\n');
    Strings lines;
    for (const QString& line : shown) lines.push_back(line.toStdString());
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(result->Memo()->isReadOnly());
    EXPECT_EQ(shell.window->ActiveChildInfo().kind, Korvane::WindowKind::Other);

    // Done frees the window and its frame.
    QPointer<KorvaneQt::ResultWindow> alive(result);
    QTest::mouseClick(result->DoneButton(), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
    EXPECT_EQ(shell.window->Mdi()->subWindowList().size(), before + 1);
}

TEST_F(QtOperationResults, AScriptItemRunsItsFileWithTheDialogsValuesAndTheActiveImage) {
    qt_shell_test::TempFolder scripts;
    scripts.Write("make.qzs", {"copy %currentimage %p1", "create %p2 ByteImage %p3 %p3"});
    OperationShell shell({"[krscript]", "menu=User1Menu", "caption=Script", "script=" + scripts.Path() + "make.qzs",
                          "paramform=scriptparam", "editbox Copy krscript_copy", "editbox Made krscript_made",
                          "spinedit Size 7 1 20", "", "[krmissing]", "menu=User1Menu", "caption=Missing",
                          "script=" + scripts.Path() + "gone.qzs", "paramform=scriptparam", ""},
                         true);
    shell.Image("krscript_src", 9, 5, 3);
    shell.dialog.edit = [](Korvane::ParamForm& form) {
        form.rows[0].text = "krscript_copy2";
        form.rows[2].SetValue(9);
    };
    shell.Requests();
    shell.Trigger("krscript");
    EXPECT_EQ(shell.dialog.captions, Strings{"Script"});
    const Strings sent = shell.Requests();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "copy krscript_src krscript_copy2"), sent.end());
    EXPECT_NE(std::find(sent.begin(), sent.end(), "create krscript_made ByteImage 9 9"), sent.end());
    EXPECT_EQ(shell.Exec("getheight krscript_copy2"), "5");
    EXPECT_EQ(shell.Exec("getwidth krscript_made"), "9");
    EXPECT_EQ(shell.Error(), "");
    // The debug window the script ran in is gone.
    EXPECT_TRUE(shell.window->findChildren<KorvaneQt::ScriptEditor*>().empty());

    shell.Trigger("krmissing");
    EXPECT_EQ(shell.Error(), "script not found with name " + scripts.Path() + "gone.qzs");
    EXPECT_TRUE(shell.window->findChildren<KorvaneQt::ScriptEditor*>().empty());
}

TEST_F(QtOperationResults, LocatorsReadTheShownWidgetToolOfTheActiveImageWindow) {
    OperationShell shell({"[krlocate]", "menu=User1Menu", "caption=Locate", "command==", "paramform=varparam",
                          "editbox X 0 CircleTool.XY.X", "", "[krbadtool]", "menu=User1Menu", "caption=Bad",
                          "command==", "paramform=varparam", "editbox X 0 NoTool.XY", ""},
                         false);
    KorvaneQt::ImageWindow& image = shell.Image("krlocate_img", 160, 120, 80);
    auto& tools = KorvaneQt::WidgetToolsOf(image);
    tools.Choose(Korvane::TAvailableTools::Circle);
    auto* dialog = shell.window->findChild<KorvaneQt::ParamDialog*>();
    ASSERT_NE(dialog, nullptr);
    std::string prefilled, located;
    qt_dialog_test::WhenShown act(*dialog, [&] {
        auto* edit = qobject_cast<QLineEdit*>(dialog->RowControl(0));
        auto* button = qobject_cast<QAbstractButton*>(dialog->RowLocator(0));
        if (edit == nullptr || button == nullptr) return;
        prefilled = edit->text().toStdString();
        // The tool moves while the dialog is open; the button reads it again.
        tools.Tools()->CircleTool().Translate().SetTranslation({75, 50});
        edit->clear();
        QTest::mouseClick(button, Qt::LeftButton);
        located = edit->text().toStdString();
        QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
    });
    shell.Requests();
    shell.Trigger("krlocate");
    EXPECT_EQ(act.runs, 1);
    EXPECT_EQ(prefilled, "60");
    EXPECT_EQ(located, "75");
    EXPECT_EQ(shell.Requests(), Strings{"= 75"});
    EXPECT_EQ(shell.window->StatusPanel()->text(), "75");

    // An unknown tool is refused before the dialog opens; nothing is sent.
    qt_dialog_test::WhenShown refuse(*dialog, [] {});
    shell.Trigger("krbadtool");
    EXPECT_EQ(refuse.runs, 0);
    EXPECT_EQ(shell.Error(), "[TAvailableTools] Invalid WidgetTool: NoTool");
    EXPECT_EQ(shell.Requests(), Strings{});
}

// An item refreshes the open variables window after it ran, keeping its answer in the status
// panel.
TEST_F(QtOperationResults, TheVariablesWindowFollowsAnItem) {
    Strings sections = EchoSection("krvar", "string", "hello");
    OperationShell shell(sections, true);
    shell.Trigger("ListVar");
    shell.Image("krvar_plain", 6, 4, 9);

    shell.Requests();
    shell.Trigger("krvar");
    Strings sent = shell.Requests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "listallvars");
    EXPECT_EQ(shell.window->StatusPanel()->text(), "hello");
}

// An operation on a copy of the active image: when it fails the copy goes again, with no
// window; when it succeeds the copy is its result.
TEST_F(QtOperationResults, AFailedOperationOnACopyDeletesTheCopy) {
    Strings sections;
    for (const char* line : {"[krcopy]", "menu=User1Menu", "caption=Copy", "command=setallpixels", "source=copy",
                             "result=image", "paramform=varparam", "selectedimage Image", "editbox Value 5", ""}) {
        sections.push_back(line);
    }
    OperationShell shell(sections, true);
    shell.Image("krcopy_src", 8, 6, 3);
    auto copies = [&] {
        Strings found;
        for (const std::string& line : Korvane::SplitLines(shell.Exec("list *"))) {
            if (line.find("krcopy_src%") != std::string::npos) found.push_back(Korvane::GetFirstWord(line));
        }
        return found;
    };
    const auto windows = shell.window->Mdi()->subWindowList().size();

    // A value that is no number: the operation fails on the copy.
    shell.dialog.edit = [](Korvane::ParamForm& form) { form.rows[1].text = "x"; };
    shell.Requests();
    shell.Trigger("krcopy");
    const Strings sent = shell.Requests();
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0].rfind("copy krcopy_src krcopy_src%", 0), 0u) << sent[0];
    const std::string copy = Korvane::GetNthWord(3, sent[0]);
    EXPECT_EQ(sent[1], "setallpixels  " + copy + " x ");
    EXPECT_EQ(sent[2], "delete " + copy);
    EXPECT_NE(shell.Error(), "");
    EXPECT_EQ(copies(), Strings{});
    EXPECT_EQ(shell.window->Mdi()->subWindowList().size(), windows);
    EXPECT_NE(shell.window->ActiveImageWindow(), nullptr);
    EXPECT_EQ(shell.window->ActiveImageWindow()->ImageName(), "krcopy_src");

    shell.dialog.edit = [](Korvane::ParamForm& form) { form.rows[1].text = "7"; };
    shell.Trigger("krcopy");
    EXPECT_EQ(shell.Error(), "");
    ASSERT_EQ(copies().size(), 1u);
    EXPECT_EQ(shell.window->ActiveImageWindow()->ImageName(), copies().front());
}

TEST_F(QtOperationResults, AnImageResultBecomesTheActiveWindow) {
    OperationShell shell({}, true);
    shell.Image("krimage_first", 6, 4, 1);
    shell.window->AddTextWindow("notes", "", "notepad");
    shell.Trigger("create");
    const auto child = shell.window->ActiveChildInfo();
    EXPECT_EQ(child.kind, Korvane::WindowKind::Image);
    EXPECT_EQ(child.imageName.rfind("imagename%", 0), 0u) << child.imageName;
}

}  // namespace
