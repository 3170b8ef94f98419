// The blob matcher, class set and classifier windows in the main window against a real
// korvhost: opened from the File menu's create items (the creation dialogs driven inside their
// modal run) and from their files, driven through their buttons, tabs and grids, with the file
// dialogs and questions answered by the fake prompt.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "frontend/core/util/words.h"
#include "frontend/qt/classify/blob_matcher_view.h"
#include "frontend/qt/classify/class_set_editor_view.h"
#include "frontend/qt/classify/classifier_view.h"
#include "frontend/qt/classify/creation_dialog_views.h"
#include "frontend/qt/tools/plot_box.h"
#include "tests/frontend/core/korvhost_link_test.h"
#include "tests/frontend/qt/dialogs/dialog_driver.h"
#include "tests/frontend/qt/shell/shell_test_support.h"

namespace {

using qt_shell_test::ShellUnderTest;
using qt_shell_test::ShippedIni;
using qt_shell_test::Strings;
using Reply = Korvane::Prompt::Reply;

// One korvhost serves the whole suite, while every test gets its own main window and connection.
// The tests give their server objects different names, so none relies on what another left behind.
// The static helpers find widgets by object name inside a window; the others work through the
// shell.
class QtClassWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() { fe_test::SuiteKorvhost::Start(); }
    static void TearDownTestSuite() { fe_test::SuiteKorvhost::Stop(); }
    void SetUp() override {
        // The ini carries the port of the running server, so the server has to be started before
        // the window is made.
        shell_ = std::make_unique<ShellUnderTest>(ShippedIni("127.0.0.1", fe_test::SuiteKorvhost::Port()));
        shell_->window->resize(1200, 900);
        shell_->window->show();
        shell_->window->Start();
        ASSERT_TRUE(shell_->window->Link().IsConnected());
        QApplication::processEvents();
        // Requests() hands over what was sent since its last call; calling it here drops the
        // start-up traffic. Tests do the same just before a step whose requests they compare.
        shell_->Requests();
    }
    // The window goes while the server still runs, since the server is stopped after the last test
    // of the suite.
    void TearDown() override { shell_.reset(); }

    // Sends a command over the window's own connection, past its views. An exception becomes a
    // test failure that names the command, and the test goes on with whatever answer there is,
    // possibly an empty one.
    std::string Exec(const std::string& line) {
        std::string answer;
        try {
            shell_->window->Link().ExecCmd(line, false, answer);
        } catch (const std::exception& e) {
            ADD_FAILURE() << line << ": " << e.what();
        }
        return answer;
    }
    // The image in its window, selected as second image.
    void SelectSecond(const std::string& image) {
        // Showing the image makes its window the active one, and the menu item then takes the
        // image from there. Another window is active afterwards, so tests call Activate before
        // using a menu item meant for a set, matcher or classifier. A failed ASSERT leaves this
        // helper but not the test that called it.
        shell_->window->ShowImage(image);
        QApplication::processEvents();
        shell_->Trigger("Select2nd");
        ASSERT_EQ(shell_->window->SecondImageName(), image);
    }
    // The newest window of the kind in the area.
    template <class Window>
    Window* Newest() const {
        // The list runs from oldest to newest, so the last match is kept. The result is null when
        // no window of the kind is open.
        Window* found = nullptr;
        for (QMdiSubWindow* sub : shell_->window->Mdi()->subWindowList(QMdiArea::CreationOrder)) {
            if (auto* w = qobject_cast<Window*>(sub->widget())) found = w;
        }
        return found;
    }
    template <class Window>
    int Count() const {
        // A closed window may still be in the area until its deferred deletion has run, so Settle
        // comes before a count that expects it gone.
        int count = 0;
        for (QMdiSubWindow* sub : shell_->window->Mdi()->subWindowList()) count += qobject_cast<Window*>(sub->widget()) != nullptr;
        return count;
    }
    // The window becomes the area's active child, as a click on it makes it.
    void Activate(QWidget* window) {
        // The area wants the frame around the view, which is the view's parent widget.
        shell_->window->Mdi()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(window->parentWidget()));
        QApplication::processEvents();
    }
    // setText does not emit textEdited, which Qt keeps for input by the user, so the signal is
    // emitted by hand to reach the handlers that wait for it.
    static void Type(QWidget* window, const char* edit, const std::string& text) {
        auto* e = window->findChild<QLineEdit*>(edit);
        ASSERT_NE(e, nullptr) << edit;
        e->setText(QString::fromStdString(text));
        emit e->textEdited(e->text());
    }
    // Emits the signal of a user's choice without moving the combo's current entry. The text is
    // not checked against the list, so a misspelt one is not noticed here.
    static void Choose(QWidget* window, const char* combo, const std::string& text) {
        auto* c = window->findChild<QComboBox*>(combo);
        ASSERT_NE(c, nullptr) << combo;
        emit c->textActivated(QString::fromStdString(text));
    }
    // A click on a disabled button would do nothing, and the test would fail later at some less
    // telling place, so the state is checked first.
    static void Click(QWidget* window, const char* button) {
        auto* b = window->findChild<QPushButton*>(button);
        ASSERT_NE(b, nullptr) << button;
        ASSERT_TRUE(b->isEnabled()) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // A missing edit gives a text such as "<no HeightEdit>", so the comparison fails with the
    // edit's name instead of the test crashing.
    static std::string Text(QWidget* window, const char* edit) {
        auto* e = window->findChild<QLineEdit*>(edit);
        return e == nullptr ? "<no " + std::string(edit) + ">" : e->text().toStdString();
    }
    // A cell without an item reads as an empty string. A missing grid or row gives an empty list,
    // which cannot equal the expected cells and makes at() throw.
    static Strings Row(QWidget* window, const char* grid, int row) {
        auto* g = window->findChild<QTableWidget*>(grid);
        Strings cells;
        if (g == nullptr || row >= g->rowCount()) return cells;
        for (int c = 0; c < g->columnCount(); ++c) {
            cells.push_back(g->item(row, c) != nullptr ? g->item(row, c)->text().toStdString() : "");
        }
        return cells;
    }
    // Unlike a cell in Row, a column without a header item is not allowed for here: the grid must
    // have its headings set.
    static Strings Heading(QWidget* window, const char* grid) {
        auto* g = window->findChild<QTableWidget*>(grid);
        Strings cells;
        for (int c = 0; g != nullptr && c < g->columnCount(); ++c) cells.push_back(g->horizontalHeaderItem(c)->text().toStdString());
        return cells;
    }
    // visualItemRect is in the viewport's coordinates, so the click goes to the viewport and not
    // to the table. The row must have an item in its first column.
    static void ClickRow(QWidget* window, const char* grid, int row) {
        auto* g = window->findChild<QTableWidget*>(grid);
        ASSERT_NE(g, nullptr) << grid;
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(row, 0)).center());
    }
    std::string Error() const { return shell_->window->ErrorPanel()->text().toStdString(); }
    // The answers the server gave to the requests of one command word, in order.
    Strings AnswersTo(const std::string& word) const {
        // The log holds a request as ">> ..." and its answer as "<< ...". A pair counts when the
        // answer is the very next entry, and substr(3) cuts the mark off: ">> bpn_traincis x"
        // followed by "<< 10 0.2" gives "10 0.2". The blank after the word keeps longer command
        // names with the same beginning out.
        Strings answers;
        const Strings& log = shell_->log;
        for (std::size_t i = 0; i + 1 < log.size(); ++i) {
            if (log[i].rfind(">> " + word + " ", 0) == 0 && log[i + 1].rfind("<< ", 0) == 0) {
                answers.push_back(log[i + 1].substr(3));
            }
        }
        return answers;
    }
    // Folder and name are joined as they are, so the folder's path has to end with a separator.
    std::string Path(const std::string& name) const { return shell_->folder.Path() + name; }
    // Two classes of 4 x 4 images, dark and bright, two of each, written to the file.
    void WriteImageSet(const std::string& set, const std::string& file) {
        Exec("cis_create " + set + " ByteImage shades 4 4");
        Exec("cis_addclass " + set + " dark");
        Exec("cis_addclass " + set + " bright");
        int n = 0;
        // The first entry sets the element type that the bare braces after it are read as. The
        // images are numbered through from 0 over both classes, so _img2 is the first bright one,
        // of value 220.
        for (const auto& [cls, value] : {std::pair{"dark", 10}, {"dark", 30}, {"bright", 220}, {"bright", 250}}) {
            const std::string image = set + "_img" + std::to_string(n++);
            Exec("create " + image + " ByteImage 4 4");
            Exec("setallpixels " + image + " " + std::to_string(value));
            Exec("cis_addimage " + set + " " + image + " " + cls);
        }
        // The path goes through QuoteWord so that it arrives as one word of the command even if it
        // contains blanks.
        Exec("cis_writetofile " + set + " " + Korvane::QuoteWord(file));
    }
    // processEvents does not carry out a deleteLater asked for at this level of the event loop, so
    // the deferred deletions are sent explicitly. Without that a closed window would still be
    // found in the area.
    static void Settle() {
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<ShellUnderTest> shell_;
};

// One matcher goes through its whole life here, and each stage uses what the stage before left:
// two patterns, an evaluation, a match, a search, saving under a new name, closing and opening
// again.
TEST_F(QtClassWindows, TheBlobMatcherIsCreatedFilledEvaluatedMatchedAndFinds) {
    // Sizes are height, then width: a square of 2 x 2, a larger one of 3 x 3 and a bar one pixel
    // high and three wide, each filled with ones.
    for (const char* line : {"create bmsquare ByteImage 2 2", "setallpixels bmsquare 1", "create bmbig ByteImage 3 3",
                             "setallpixels bmbig 1", "create bmbar ByteImage 1 3", "setallpixels bmbar 1"}) {
        Exec(line);
    }
    shell_->Trigger("BlobMatcherItem");
    auto* matcher = Newest<KorvaneQt::BlobMatcherView>();
    ASSERT_NE(matcher, nullptr);
    EXPECT_EQ(matcher->windowTitle().toStdString(), "no_name   (Blob Matcher)");
    // The tabs after the first stay hidden until the matcher exists on the server, which the
    // Create click below brings about.
    for (int tab = 1; tab < 5; ++tab) EXPECT_FALSE(matcher->Tabs()->isTabVisible(tab)) << tab;
    EXPECT_FALSE(matcher->findChild<QPushButton*>("ChangeButton")->isEnabled());
    const std::string pm = Path("shapes.pm");
    Type(matcher, "FileNameEdit", pm);
    EXPECT_EQ(matcher->windowTitle().toStdString(), "shapes.pm   (Blob Matcher)");
    Click(matcher, "CreateButton");
    EXPECT_EQ(Error(), "");
    for (int tab = 1; tab < 5; ++tab) EXPECT_TRUE(matcher->Tabs()->isTabVisible(tab)) << tab;
    EXPECT_EQ(matcher->Tabs()->currentIndex(), 1);
    EXPECT_FALSE(matcher->findChild<QPushButton*>("CreateButton")->isEnabled());
    EXPECT_FALSE(matcher->findChild<QComboBox*>("ImageTypeCB")->isEnabled());

    // Patterns from the second image; the bar's picture keeps the box's width.
    Click(matcher, "AddPatternButton");
    EXPECT_EQ(Error(), "empty field for pattern name");
    // Adding a pattern to the matcher needs both a second image and a name. The name is the
    // image's without its first two letters, so "bmsquare" gives "square". The field is empty
    // again after a successful add, so it has to be typed anew for each pattern.
    for (const char* image : {"bmsquare", "bmbar"}) {
        SelectSecond(image);
        Type(matcher, "PatternNameEdit", image + 2);
        Click(matcher, "AddPatternButton");
        EXPECT_EQ(Error(), "") << image;
    }
    EXPECT_EQ(Row(matcher, "PatternTableGrid", 0), (Strings{"square", "0"}));
    EXPECT_EQ(Row(matcher, "PatternTableGrid", 1), (Strings{"bar", "1"}));
    EXPECT_EQ(Text(matcher, "PatternNameEdit"), "");
    EXPECT_EQ(Text(matcher, "HeightEdit"), "1");
    EXPECT_EQ(Text(matcher, "WIdthEdit"), "3");
    // The box is 345 by 337. For the bar the width stays and the height shrinks by its 1 : 3
    // shape, 337 / 3 = 112 in whole numbers; the square pattern below fills the box.
    EXPECT_EQ(matcher->Picture()->size(), QSize(345, 337 / 3));
    EXPECT_FALSE(matcher->Picture()->pixmap().isNull());
    ClickRow(matcher, "PatternTableGrid", 0);
    EXPECT_EQ(Text(matcher, "HeightEdit"), "2");
    EXPECT_EQ(matcher->Picture()->size(), QSize(345, 337));
    qt_dialog_test::SaveScreenshot(*matcher, "blob_matcher_patterns.png");

    // The evaluation on a class image set file: the bar class holds a square.
    Exec("cis_create bmshapes ByteImage \"squares and bars\" 0 0");
    Exec("cis_addclass bmshapes square");
    Exec("cis_addclass bmshapes bar");
    Exec("cis_addimage bmshapes bmbig square");
    Exec("cis_addimage bmshapes bmbar bar");
    // The deliberate misfit: a square filed under bar. It is the single error the evaluation has
    // to report. The class order matters too, as square was added first and has index 0, bar index
    // 1.
    Exec("cis_addimage bmshapes bmsquare bar");
    const std::string cis = Path("shapes.cis");
    Exec("cis_writetofile bmshapes " + Korvane::QuoteWord(cis));
    matcher->Tabs()->setCurrentIndex(2);
    Type(matcher, "EvalSetNameEdit", cis);
    Type(matcher, "lowConfidenceEdit", "0.5");
    Choose(matcher, "EvalDetailsCB", "HighDetails");
    // An angle typed on one tab shows on the other two.
    Type(matcher, "eAngleEdit", "0.5");
    EXPECT_EQ(Text(matcher, "EndAngleEdit"), "0.5");
    EXPECT_EQ(Text(matcher, "FindEndAngleEdit"), "0.5");
    // The angle is set back from a different tab, which shows that the link works from there as
    // well, and the evaluation request below then carries "0 0" before the confidence limit of
    // 0.5.
    Type(matcher, "FindEndAngleEdit", "0");
    EXPECT_EQ(Text(matcher, "eAngleEdit"), "0");
    shell_->Requests();
    Click(matcher, "EvaluateButton");
    EXPECT_EQ(Error(), "");
    // The file is first read into a server set whose name is a prefix plus the file's path. The
    // matcher is evaluated against that set, and its class table is then fetched. The order is
    // fixed, as the later two need the set loaded.
    EXPECT_EQ(shell_->Requests(),
              (Strings{"cis_readfromfile " + Korvane::QuoteWord("__BMEvalCis_" + cis) + " " + Korvane::QuoteWord(cis),
                       "pm_evaluatecis " + Korvane::QuoteWord(pm) + " " + Korvane::QuoteWord("__BMEvalCis_" + cis) +
                           " 0 0 0.5 HighDetails",
                       "cis_getclasstab " + Korvane::QuoteWord("__BMEvalCis_" + cis)}));
    EXPECT_EQ(Text(matcher, "NrErrorsEdit"), "1");
    EXPECT_EQ(Heading(matcher, "EvalGrid"),
              (Strings{"expected", "result", "image index", "confidence", "error", "scale", "angle", "square", "bar"}));
    // The detail line of the server's own evaluation, its class indexes named.
    std::string report = Exec("pm_evaluatecis " + Korvane::QuoteWord(pm) + " " +
                              Korvane::QuoteWord("__BMEvalCis_" + cis) + " 0 0 0.5 HighDetails");
    // The first line of the report is not part of the details. What remains is the one misjudged
    // image, nine words for the nine columns of the heading above.
    Korvane::RemoveFirstLine(report);
    Strings detail = Korvane::WordsToStringList(report);
    ASSERT_EQ(detail.size(), 9u);
    ASSERT_EQ(detail[0], "1");
    ASSERT_EQ(detail[1], "0");
    // The server answers with class indexes and the grid shows names: expected class 1 is bar,
    // resulting class 0 is square.
    detail[0] = "bar";
    detail[1] = "square";
    EXPECT_EQ(Row(matcher, "EvalGrid", 0), detail);
    Type(matcher, "ExtractEvalEdit", "bmextracted");
    Click(matcher, "ExtractButton");
    ASSERT_NE(shell_->window->ImageWindowNamed("bmextracted"), nullptr);
    // The width tells which image was extracted: 2 belongs to the square alone, since the other
    // two images in the set are three wide.
    EXPECT_EQ(Exec("getwidth bmextracted"), "2");

    // Matching the square; finding both blobs of a labelled image.
    Activate(matcher);
    SelectSecond("bmsquare");
    // The tabs are switched in code, because a button on a page that is not shown could not be
    // clicked as a user would.
    matcher->Tabs()->setCurrentIndex(3);
    Click(matcher, "MatchButton");
    EXPECT_EQ(Error(), "");
    // The second image is the very one the pattern was made from, so the confidence is the full 1
    // and square is listed before bar.
    EXPECT_EQ(Text(matcher, "ConfidenceEdit"), "1");
    EXPECT_EQ(Row(matcher, "MatchTableGrid", 0).at(0), "square");
    EXPECT_EQ(Row(matcher, "MatchTableGrid", 1).at(0), "bar");
    Exec("create bmlab ByteImage 3 6");
    // Three rows of six pixels. The top row reads 1 1 1 0 1 1 and the second 0 0 0 0 1 1, which
    // makes a bar at the left and a 2 x 2 square at the right. The empty column between them keeps
    // them apart even when diagonal neighbours are joined.
    Exec("load bmlab 1 1 1 0 1 1 0 0 0 0 1 1 0 0 0 0 0 0");
    Exec("labelblobs bmlab EightConnected");
    SelectSecond("bmlab");
    matcher->Tabs()->setCurrentIndex(4);
    Click(matcher, "FindButton");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Text(matcher, "NrFoundEdit"), "2");
    // Row 0 is label 0, the background, which matches no pattern. The bar got label 1 and the
    // square label 2, so the pattern table's row for square ends in 2.
    EXPECT_EQ(Row(matcher, "FindLabelTableGrid", 0).at(1), "<not found>");
    EXPECT_EQ(Row(matcher, "FindLabelTableGrid", 1).at(1), "bar");
    EXPECT_EQ(Row(matcher, "FindLabelTableGrid", 2).at(1), "square");
    EXPECT_EQ(Row(matcher, "FindPatTableGrid", 0), (Strings{"square", "0", "2"}));
    // A release on label 1 shows that blob alone; on label 0 nothing.
    auto* labels = matcher->findChild<QTableWidget*>("FindLabelTableGrid");
    QTest::mouseClick(labels->viewport(), Qt::LeftButton, {}, labels->visualItemRect(labels->item(0, 0)).center());
    EXPECT_EQ(shell_->window->ImageWindowNamed("bmlabBM_FL"), nullptr);
    QTest::mouseClick(labels->viewport(), Qt::LeftButton, {}, labels->visualItemRect(labels->item(1, 0)).center());
    ASSERT_NE(shell_->window->ImageWindowNamed("bmlabBM_FL"), nullptr);
    // Column 0 of the top row lies in the bar and is kept. Column 4 lies in the square, which was
    // set in the labelled image and must be 0 in this one.
    EXPECT_EQ(Exec("getpixel bmlabBM_FL 0 0"), "1");
    EXPECT_EQ(Exec("getpixel bmlabBM_FL 4 0"), "0");

    // Save As writes the file, then renames the matcher; the Close button deletes the set.
    Activate(matcher);
    const std::string saved = Path("saved.pm");
    // The fake prompt gives this path as the user's choice, so it has to be set before the menu
    // item is triggered.
    shell_->prompt.saveFile = saved;
    shell_->Requests();
    shell_->Trigger("FileSaveAs");
    // The file is written while the matcher still has its old name on the server, and the rename
    // follows, so the first request must name the old path.
    EXPECT_EQ(shell_->Requests(), (Strings{"pm_writetofile " + Korvane::QuoteWord(pm) + " " + Korvane::QuoteWord(saved),
                                           "pm_rename " + Korvane::QuoteWord(pm) + " " + Korvane::QuoteWord(saved)}));
    EXPECT_TRUE(std::filesystem::exists(saved));
    EXPECT_EQ(matcher->windowTitle().toStdString(), "saved.pm   (Blob Matcher)");
    Click(matcher, "CloseButton");
    Settle();
    EXPECT_EQ(Count<KorvaneQt::BlobMatcherView>(), 0);
    const Strings sent = shell_->Requests();
    // Closing also deletes the set that was loaded for the evaluation. Its name still comes from
    // the evaluated file, while the matcher is deleted under its new name.
    EXPECT_EQ(sent, (Strings{"cis_delete " + Korvane::QuoteWord("__BMEvalCis_" + cis), "pm_delete " + Korvane::QuoteWord(saved)}));

    // The file opens in a window of all tabs, named by its path.
    shell_->window->OpenFile(saved);
    auto* opened = Newest<KorvaneQt::BlobMatcherView>();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle().toStdString(), "saved.pm   (Blob Matcher)");
    EXPECT_TRUE(opened->Tabs()->isTabVisible(4));
    // The patterns come back from the file with the names and indexes they had before.
    EXPECT_EQ(Row(opened, "PatternTableGrid", 1), (Strings{"bar", "1"}));
    EXPECT_EQ(Text(opened, "NrOfRotationsEdit"), "16");
}

// The set editors and the classifier turn the operator menus off as they become active; the
// blob matcher leaves the menus of the image window before it.
TEST_F(QtClassWindows, ActivationTurnsTheOperatorMenusOffButNotForTheBlobMatcher) {
    Exec("create menuimg ByteImage 8 8");
    // One action of the operator menus is watched for all the steps below.
    QAction* histogram = shell_->window->Action("Histogram");
    ASSERT_NE(histogram, nullptr);
    shell_->window->ShowImage("menuimg");
    QApplication::processEvents();
    // The action has to be on at this point, or finding it on or off later would prove nothing
    // about the activation.
    ASSERT_TRUE(histogram->isEnabled());
    shell_->Trigger("BlobMatcherItem");
    auto* matcher = Newest<KorvaneQt::BlobMatcherView>();
    ASSERT_NE(matcher, nullptr);
    Activate(matcher);
    EXPECT_TRUE(histogram->isEnabled());
    KorvaneQt::ClassSetCreationView& dialog = shell_->window->ClassSetCreationDialog(false);
    // Trigger does not return while the modal dialog is open, so the steps for the dialog are
    // handed over beforehand and run once it is shown. The driver must therefore be made before
    // the menu item is triggered, here and in the tests below.
    qt_dialog_test::WhenShown driver(dialog, [&] {
        Type(&dialog, "NameEdit", "menuset");
        Click(&dialog, "CreateButton");
    });
    shell_->Trigger("CreateCISItem");
    auto* set = Newest<KorvaneQt::ClassSetEditorView>();
    ASSERT_NE(set, nullptr);
    Activate(set);
    EXPECT_FALSE(histogram->isEnabled());
    // The classifier menu as a whole is off as well, not just single items in it.
    EXPECT_FALSE(shell_->window->MenuNamed("ClassifierMenu")->menuAction()->isEnabled());
    // A new set closes only after its question: No.
    shell_->prompt.replies = {Reply::No};
    set->close();
    Settle();
    // Exactly one question was asked, and it names the set.
    EXPECT_EQ(shell_->prompt.questions, (Strings{"Korvane: save class image set: menuset (Cancel)"}));
}

// Follows an image set from its creation dialog through filling, saving and opening to its removal
// of images, and checks at both closings whether the question about saving appears.
TEST_F(QtClassWindows, AClassImageSetBuiltFromImageWindowsIsSavedAndOpenedAgain) {
    Exec("create cisdark ByteImage 6 4");
    Exec("setallpixels cisdark 20");
    Exec("create cisbright ByteImage 6 4");
    Exec("setallpixels cisbright 200");
    const std::string file = Path("made.cis");
    KorvaneQt::ClassSetCreationView& dialog = shell_->window->ClassSetCreationDialog(false);
    qt_dialog_test::WhenShown driver(dialog, [&] {
        Type(&dialog, "NameEdit", file);
        Type(&dialog, "InfoEdit", "two shades");
        // Height and width are those of the two images made above, 6 high and 4 wide.
        Type(&dialog, "HeightEdit", "6");
        Type(&dialog, "WidthEdit", "4");
        Click(&dialog, "CreateButton");
    });
    shell_->Trigger("CreateCISItem");
    // Control is back here because the Create click ended the dialog. One run means that it was
    // shown a single time.
    EXPECT_EQ(driver.runs, 1);
    auto* set = Newest<KorvaneQt::ClassSetEditorView>();
    ASSERT_NE(set, nullptr);
    // A newly created set has the whole path in its title; after opening from the file the title
    // has the file name alone.
    EXPECT_EQ(set->windowTitle().toStdString(), file + "  (Class image set of ByteImage)");
    EXPECT_EQ(Text(set, "NameEdit"), file);
    EXPECT_EQ(Text(set, "HeightEdit"), "6");
    // There is no class yet that an image could go to.
    EXPECT_FALSE(set->findChild<QPushButton*>("AddImageButton")->isEnabled());
    // The class added last is the selected one, so the image lands in it. Selecting the second
    // image activates that image's window, which is why the set is activated again at the start of
    // each round.
    for (const auto& [cls, image] : {std::pair{"dark", "cisdark"}, {"bright", "cisbright"}}) {
        Activate(set);
        Type(set, "ClassNameEdit", cls);
        Click(set, "AddClassButton");
        SelectSecond(image);
        Click(set, "AddImageButton");
        EXPECT_EQ(Error(), "") << cls;
    }
    SelectSecond("cisdark");
    // bright is still the selected class, so the dark image goes there. That gives dark one image
    // and bright two, as the rows of name, index and count show.
    Click(set, "AddImageButton");
    EXPECT_EQ(Row(set, "ClassTableGrid", 0), (Strings{"dark", "0", "1"}));
    EXPECT_EQ(Row(set, "ClassTableGrid", 1), (Strings{"bright", "1", "2"}));
    // Two images in the selected class give the positions 0 and 1, and the bar goes to the image
    // just added.
    EXPECT_EQ(set->ImageScrollBar()->maximum(), 1);
    EXPECT_EQ(set->ImageScrollBar()->value(), 1);
    EXPECT_EQ(Text(set, "ImageIndexEdit"), "1");
    // A tall image keeps the box's height.
    EXPECT_EQ(set->Picture()->size(), QSize(180 * 4 / 6, 180));
    // The extremes are taken over the images' pixels: 20 from the dark image and 200 from the
    // bright one.
    EXPECT_EQ(Text(set, "MinPixelEdit"), "20");
    EXPECT_EQ(Text(set, "MaxPixelEdit"), "200");

    // Saved through the File menu, closed without a question, opened from its file.
    Activate(set);
    shell_->Trigger("FileSave");
    EXPECT_TRUE(std::filesystem::exists(file));
    set->close();
    Settle();
    // Saving cleared the modified state, so closing had nothing to ask.
    EXPECT_EQ(shell_->prompt.questions, Strings{});
    EXPECT_EQ(Count<KorvaneQt::ClassSetEditorView>(), 0);
    shell_->window->OpenFile(file);
    auto* opened = Newest<KorvaneQt::ClassSetEditorView>();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->windowTitle().toStdString(), "made.cis  (Class image set of ByteImage)");
    EXPECT_EQ(Text(opened, "InfoEdit"), "two shades");
    EXPECT_EQ(Row(opened, "ClassTableGrid", 1), (Strings{"bright", "1", "2"}));
    // The second class's images, one after the other.
    ClickRow(opened, "ClassTableGrid", 1);
    EXPECT_EQ(opened->ImageScrollBar()->maximum(), 1);
    opened->ImageScrollBar()->setValue(1);
    EXPECT_EQ(Text(opened, "ImageIndexEdit"), "1");
    EXPECT_FALSE(opened->Picture()->pixmap().isNull());
    // The second image in bright is the dark one of value 20, which is 14 in hexadecimal and the
    // same in all three colours. The mask takes the alpha byte away.
    EXPECT_EQ(opened->Picture()->pixmap().toImage().pixel(2, 2) & 0xffffffu, 0x141414u);
    // Removing both of its images leaves the class empty, the picture gone.
    Click(opened, "RemoveImageButton");
    // After the first removal the remaining image must be the current one, or this click would
    // have nothing to remove.
    Click(opened, "RemoveImageButton");
    EXPECT_EQ(Row(opened, "ClassTableGrid", 1).at(2), "0");
    EXPECT_TRUE(opened->Picture()->pixmap().isNull());
    // The emptied class leaves the bar's maximum at 1 and its value at 0, so the maximum does not
    // tell whether there are images.
    EXPECT_EQ(opened->ImageScrollBar()->maximum(), 1);
    EXPECT_EQ(opened->ImageScrollBar()->value(), 0);
    // Now modified: Cancel keeps the window, No closes it without writing.
    shell_->prompt.replies = {Reply::Cancel, Reply::No};
    // The replies are used up in order: this attempt gets Cancel, the one below gets No.
    opened->close();
    Settle();
    EXPECT_EQ(Count<KorvaneQt::ClassSetEditorView>(), 1);
    opened->close();
    Settle();
    EXPECT_EQ(Count<KorvaneQt::ClassSetEditorView>(), 0);
    EXPECT_EQ(shell_->prompt.questions, (Strings{"Korvane: save class image set: " + file + " (Cancel)",
                                                 "Korvane: save class image set: " + file + " (Cancel)"}));
}

TEST_F(QtClassWindows, AFeatureSetComputesItsFeatureScript) {
    Exec("create cfsa ByteImage 3 3");
    Exec("setallpixels cfsa 170");
    Exec("create cfsb ByteImage 3 3");
    Exec("setallpixels cfsb 90");
    const std::string script = Path("level.qzs");
    // The script takes the pixel at 1 1 of the image it is given and returns a count followed by
    // that many values: 2, the pixel and 5. They fill the features level and five in that order.
    // The stream is a temporary, so the file is written and closed at the end of this statement.
    std::ofstream(script) << "$lvl = getpixel %p1 1 1\nreturn 2 $lvl 5\n";
    const std::string file = Path("made.cfs");
    // The argument true asks for the feature set dialog, where the tests above pass false for the
    // image set one.
    KorvaneQt::ClassSetCreationView& dialog = shell_->window->ClassSetCreationDialog(true);
    qt_dialog_test::WhenShown driver(dialog, [&] {
        Type(&dialog, "NameEdit", file);
        Type(&dialog, "InfoEdit", "levels");
        // A click on the dialog's free area creates the set.
        QTest::mouseClick(&dialog, Qt::LeftButton, {}, QPoint(2, 2));
    });
    shell_->Trigger("CreateCFSItem");
    EXPECT_EQ(driver.runs, 1);
    auto* set = Newest<KorvaneQt::ClassSetEditorView>();
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->windowTitle().toStdString(), file + "  (Class feature set of ByteImage)");
    Type(set, "ClassNameEdit", "nuts");
    Click(set, "AddClassButton");
    // Values 170 and 90, in this order, so that the images can be told apart by their level
    // feature.
    for (const char* image : {"cfsa", "cfsb"}) {
        SelectSecond(image);
        Click(set, "AddImageButton");
    }
    for (const char* feature : {"level", "five"}) {
        Type(set, "FeatureNameEdit", feature);
        Click(set, "AddFeatureButton");
    }
    // The columns are name, index and value; the value is blank because no script has run yet.
    EXPECT_EQ(Row(set, "FeatureTableGrid", 1), (Strings{"five", "1", ""}));
    // The button opens a file dialog, which the fake prompt answers with this list.
    shell_->prompt.openFiles = {script};
    Click(set, "OpenScriptButton");
    EXPECT_EQ(Text(set, "ScriptNameEdit"), script);
    shell_->Requests();
    Click(set, "ScriptButton");
    EXPECT_EQ(Error(), "");
    const Strings sent = shell_->Requests();
    // The first three requests are fixed: load the script under a working name, compute, and
    // remove the script again. More may follow to read the values back, so the size has a lower
    // bound only.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[0], "laddscript __iscriptCFS " + Korvane::QuoteWord(script));
    EXPECT_EQ(sent[1], "cfs_calcfeatures " + Korvane::QuoteWord(file) + " __iscriptCFS");
    EXPECT_EQ(sent[2], "removescript __iscriptCFS");
    // The values of the image shown (the second one added), as the server computed them.
    EXPECT_EQ(Row(set, "FeatureTableGrid", 0), (Strings{"level", "0", "90"}));
    EXPECT_EQ(Row(set, "FeatureTableGrid", 1), (Strings{"five", "1", "5"}));
    // Going to the first image must change level from 90 to 170.
    set->ImageScrollBar()->setValue(0);
    EXPECT_EQ(Row(set, "FeatureTableGrid", 0), (Strings{"level", "0", "170"}));
    // The chosen script is kept in the ini.
    EXPECT_EQ(shell_->window->Ini().ReadString("createcfs", "scriptname"), script);
    EXPECT_FALSE(set->Picture()->pixmap().isNull());
    qt_dialog_test::SaveScreenshot(*set, "class_feature_set.png");
    // Extract image names the set in double quotes and opens the copy.
    Type(set, "ExtractImageEdit", "cfsextract");
    Click(set, "ExtractImageButton");
    ASSERT_NE(shell_->window->ImageWindowNamed("cfsextract"), nullptr);
    // The bar was left at the first image, so the copy has that image's 170 and not the 90 of the
    // second.
    EXPECT_EQ(Exec("getpixel cfsextract 0 0"), "170");
    Activate(set);
    shell_->Trigger("FileSave");
    EXPECT_TRUE(std::filesystem::exists(file));
}

// Takes one net through creation, training, evaluation, classification, optimising and saving.
// Training starts from numbers the test does not know, so most results are compared with the
// server's logged answers or with a direct request and not with constants.
TEST_F(QtClassWindows, AnImageClassifierIsTrainedEvaluatedUsedAndOptimised) {
    const std::string cis = Path("shades.cis");
    WriteImageSet("bpnshades", cis);
    const std::string bpn = Path("shades.bpn");
    KorvaneQt::ClassifierCreationView& dialog = shell_->window->ClassifierCreationDialog(false);
    qt_dialog_test::WhenShown driver(dialog, [&] {
        Type(&dialog, "NameEdit", bpn);
        Type(&dialog, "CISNameEdit", cis);
        Type(&dialog, "Size1Edit", "3");
        Type(&dialog, "Size2Edit", "0");
        Choose(&dialog, "BiasNodesCB", "Bias");
        Click(&dialog, "CreateButton");
    });
    shell_->Trigger("CreateImageBPN");
    EXPECT_EQ(driver.runs, 1);
    auto* bpnWindow = Newest<KorvaneQt::ClassifierView>();
    ASSERT_NE(bpnWindow, nullptr);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(bpnWindow->windowTitle().toStdString(), bpn + "  (BPN image classifier)");
    // A 4 x 4 image gives 16 inputs. The classes and the pixel range, 10 to 250, come from the set
    // file written above.
    EXPECT_EQ(Text(bpnWindow, "NrInputsEdit"), "16");
    EXPECT_EQ(Text(bpnWindow, "NrClassesEdit"), "2");
    EXPECT_EQ(Text(bpnWindow, "MinPixelValueEdit"), "10");
    EXPECT_EQ(Text(bpnWindow, "MaxPixelValueEdit"), "250");
    // Choosing features makes sense for feature classifiers alone, so the group is hidden here.
    EXPECT_FALSE(bpnWindow->findChild<QWidget*>("SelectFeaturesGB")->isVisible());
    EXPECT_EQ(shell_->window->Ini().ReadString("createbpn", "cis"), cis);

    // Three cycles of ten epochs; each plotted mean is the server's answer of its cycle.
    bpnWindow->Tabs()->setCurrentIndex(1);
    Type(bpnWindow, "MaxNrEpochsEdit", "30");
    // 30 epochs with an evaluation after every 10 make three cycles. The stop error of 0 keeps the
    // training from ending before that.
    Type(bpnWindow, "EvalEdit", "10");
    Type(bpnWindow, "StopErrorEdit", "0");
    Type(bpnWindow, "LearnRateEdit", "0.1");
    Type(bpnWindow, "MomentumEdit", "0.5");
    Type(bpnWindow, "LowConfidenceEdit", "1.5");
    Type(bpnWindow, "MaxHisErrorEdit", "2");
    // AnswersTo searches the whole log, so it is emptied to leave this run's answers alone in it.
    shell_->log.clear();
    Click(bpnWindow, "StartButton");
    EXPECT_EQ(Error(), "");
    // The epoch count is already final here: the click returns after the last cycle and not at the
    // start of the training.
    EXPECT_EQ(Text(bpnWindow, "CurrentEpochEdit"), "30");
    const Strings trained = AnswersTo("bpn_traincis");
    const Strings evaluated = AnswersTo("bpn_evaluatecis");
    ASSERT_EQ(trained.size(), 3u);
    ASSERT_EQ(evaluated.size(), 3u);
    const auto& model = bpnWindow->Model();
    // Three cycles but four entries: entry 0 stands before the first cycle, so cycle k is compared
    // with answer k - 1.
    ASSERT_EQ(model.TrainErrors().size(), 4u);
    for (int k = 1; k <= 3; ++k) {
        // The mean is the second word of an answer. RemoveFirstWord shortens its argument and
        // returns the word, so the first call drops word one and the second yields the mean.
        std::string t = trained[k - 1];
        Korvane::RemoveFirstWord(t);
        EXPECT_DOUBLE_EQ(model.TrainErrors()[k], std::stod(Korvane::RemoveFirstWord(t))) << k;
        std::string e = evaluated[k - 1];
        Korvane::RemoveFirstWord(e);
        EXPECT_DOUBLE_EQ(model.EvalErrors()[k], std::stod(Korvane::RemoveFirstWord(e))) << k;
    }
    // Start can be used again after the run, but the epoch limit stays locked.
    EXPECT_TRUE(bpnWindow->findChild<QPushButton*>("StartButton")->isEnabled());
    EXPECT_FALSE(bpnWindow->findChild<QPushButton*>("StopButton")->isEnabled());
    EXPECT_FALSE(bpnWindow->findChild<QLineEdit*>("MaxNrEpochsEdit")->isEnabled());
    // The plot shows both curves: blue and red pixels among the box's.
    const QImage plot = bpnWindow->HistoryBox()->Picture();
    QSet<QRgb> colours;
    // Collects the colours that occur, without their alpha, so the test does not depend on where
    // the curves run.
    for (int y = 0; y < plot.height(); ++y) {
        for (int x = 0; x < plot.width(); ++x) colours.insert(plot.pixel(x, y) & 0xffffffu);
    }
    EXPECT_TRUE(colours.contains(0x0000ffu));
    EXPECT_TRUE(colours.contains(0xff0000u));
    qt_dialog_test::SaveScreenshot(*bpnWindow, "classifier_training.png");

    // Evaluation details: every image is of low confidence beside 1.5; one extracted.
    Choose(bpnWindow, "EvalDetailsCB", "HighDetails");
    bpnWindow->Tabs()->setCurrentIndex(2);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Heading(bpnWindow, "EvalGrid"), (Strings{"expected", "result", "confidence", "image index", "dark", "bright"}));
    auto* evalGrid = bpnWindow->findChild<QTableWidget*>("EvalGrid");
    // Two dark and two bright images, and the limit of 1.5 lists them all.
    ASSERT_EQ(evalGrid->rowCount(), 4);
    ClickRow(bpnWindow, "EvalGrid", 3);
    const Strings last = Row(bpnWindow, "EvalGrid", 3);
    Type(bpnWindow, "ExtractImageEdit", "bpnextract");
    Click(bpnWindow, "ExtractButton");
    ASSERT_NE(shell_->window->ImageWindowNamed("bpnextract"), nullptr);
    const std::string value = Exec("getpixel bpnextract 0 0");
    // The row gives the expected class and the index within that class, which together lead to the
    // pixel value set in WriteImageSet. For example, bright with index 1 means 250. The order of
    // the rows is thus left open.
    EXPECT_EQ(value, last[0] == "dark" ? (last[3] == "0" ? "10" : "30") : (last[3] == "0" ? "220" : "250"));

    // Classification of the second image: the window shows the server's answer.
    SelectSecond("bpnshades_img2");
    bpnWindow->Tabs()->setCurrentIndex(3);
    Click(bpnWindow, "ClassifyButton");
    EXPECT_EQ(Error(), "");
    // The same image is classified by a direct request, and the window's confidence must be that
    // answer apart from surrounding blanks.
    std::string direct = Exec("bpn_classifyimageoutputtab " + Korvane::QuoteWord(bpn) + " bpnshades_img2 &$qtcheck");
    EXPECT_EQ(Text(bpnWindow, "ConfidenceEdit"), Korvane::Trim(direct));
    EXPECT_EQ(bpnWindow->findChild<QTableWidget*>("ClassifyTableGrid")->rowCount(), 2);
    const std::string shownClass = Text(bpnWindow, "ClassNameEdit");
    // Either class will do, as the test is about showing the answer and not about how well a short
    // training worked.
    EXPECT_TRUE(shownClass == "dark" || shownClass == "bright") << shownClass;

    // One generation of the optimiser, then Accept re-creates the net and trains it.
    bpnWindow->Tabs()->setCurrentIndex(4);
    // The optimiser gets a lower and an upper limit for each setting it may vary. With both limits
    // of the second hidden size at 0 that size is fixed, and a maximum of one generation keeps the
    // run short.
    for (const auto& [edit, text] : {std::pair{"PopSizeEdit", "4"}, {"NrEpochsEdit", "5"}, {"LowConfEdit", "0.5"},
                                     {"MaxGenEdit", "1"}, {"hidden1LowEdit", "2"}, {"hidden1HighEdit", "4"},
                                     {"hidden2LowEdit", "0"}, {"hidden2HighEdit", "0"}, {"LearnRateLowEdit", "0.1"},
                                     {"LearnRateHighEdit", "0.3"}, {"MomentumLowEdit", "0"}, {"MomentumHighEdit", "0.5"}}) {
        Type(bpnWindow, edit, text);
    }
    shell_->log.clear();
    Click(bpnWindow, "StartOptButton");
    EXPECT_EQ(Error(), "");
    const Strings generation = AnswersTo("bpn_imageoptimize");
    // One generation means one request. The first word of its answer is the error, and the next
    // two are the sizes that the re-created net must have.
    ASSERT_EQ(generation.size(), 1u);
    Strings best = Korvane::WordsToStringList(generation[0]);
    ASSERT_GE(best.size(), 5u);
    EXPECT_EQ(Text(bpnWindow, "ErrorEdit"), best[0]);
    EXPECT_EQ(Text(bpnWindow, "hidden1BestEdit"), best[1]);
    EXPECT_EQ(Text(bpnWindow, "GenerationNrEdit"), "1");
    EXPECT_TRUE(bpnWindow->findChild<QPushButton*>("AcceptOptButton")->isEnabled());
    shell_->log.clear();
    Click(bpnWindow, "AcceptOptButton");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Text(bpnWindow, "Size1Edit"), best[1]);
    EXPECT_EQ(bpnWindow->Tabs()->currentIndex(), 1);
    // The training settings typed earlier still hold, so accepting leads to the same three cycles.
    EXPECT_EQ(AnswersTo("bpn_traincis").size(), 3u);
    const Strings accepted = shell_->Requests();
    ASSERT_GE(accepted.size(), 3u);
    // The old net must be deleted before one of the same name is created.
    EXPECT_EQ(accepted[0], "InitRandomGen 1");
    EXPECT_EQ(accepted[1], "bpn_delete " + Korvane::QuoteWord(bpn));
    // The creation is searched for by its beginning, because its place among the requests and its
    // remaining words are not fixed here.
    EXPECT_NE(std::find_if(accepted.begin(), accepted.end(),
                           [&](const std::string& r) { return r.rfind("bpn_createimageclassifier " + Korvane::QuoteWord(bpn) + " ByteImage 16 " + best[1] + " " + best[2] + " 2 NoBias", 0) == 0; }),
              accepted.end());

    // Save As writes and renames the classifier and its shared set; the file opens again.
    const std::string saved = Path("saved.bpn");
    Activate(bpnWindow);
    shell_->prompt.saveFile = saved;
    shell_->Requests();
    shell_->Trigger("FileSaveAs");
    // The name of the training set contains the classifier's name, so it has to be renamed along
    // with it. As with the matcher, writing under the old name comes first.
    EXPECT_EQ(shell_->Requests(),
              (Strings{"bpn_writetofile " + Korvane::QuoteWord(bpn) + " " + Korvane::QuoteWord(saved),
                       "bpn_rename " + Korvane::QuoteWord(bpn) + " " + Korvane::QuoteWord(saved),
                       "cis_rename " + Korvane::QuoteWord("__train_cis_for_" + bpn) + " " +
                           Korvane::QuoteWord("__train_cis_for_" + saved)}));
    // Save As puts three blanks after the name, the opener two.
    EXPECT_EQ(bpnWindow->windowTitle().toStdString(), "saved.bpn   (BPN image classifier)");
    shell_->window->OpenFile(saved);
    auto* opened = Newest<KorvaneQt::ClassifierView>();
    ASSERT_NE(opened, nullptr);
    // The earlier window is still open, so opening the file must have made a second one.
    ASSERT_NE(opened, bpnWindow);
    EXPECT_EQ(opened->windowTitle().toStdString(), "saved.bpn  (BPN image classifier)");
    // The file has the size the optimiser found, not the 3 typed at creation, and it still names
    // the set file the net was trained from.
    EXPECT_EQ(Text(opened, "Size1Edit"), best[1]);
    EXPECT_EQ(Text(opened, "TrainNameEdit"), cis);
    EXPECT_EQ(Error(), "");
}

TEST_F(QtClassWindows, AFeatureClassifierIsCreatedFromItsSetFile) {
    // Three features, the first and third selected, computed from two classes of images.
    Exec("cfs_create fbpnset ByteImage levels");
    Exec("cfs_addclass fbpnset low");
    Exec("cfs_addclass fbpnset high");
    for (const char* feature : {"a", "b", "c"}) Exec(std::string("cfs_addfeature fbpnset ") + feature);
    int n = 0;
    // The pixel values are far apart between the classes, 10 and 20 against 200 and 230.
    for (const auto& [cls, value] : {std::pair{"low", 10}, {"low", 20}, {"high", 200}, {"high", 230}}) {
        const std::string image = "fbpnimg" + std::to_string(n++);
        Exec("create " + image + " ByteImage 2 2");
        Exec("setallpixels " + image + " " + std::to_string(value));
        Exec("cfs_addimage fbpnset " + image + " " + cls);
    }
    // Returns a count of 3 and then the values for a, b and c. The middle one is always 1, so it
    // says nothing about the class.
    Exec("setscript fbpnscript\n$v = getpixel %p1 0 0\nreturn 3 $v 1 $v");
    Exec("cfs_calcfeatures fbpnset fbpnscript");
    // One digit for each feature: a and c are selected, b is not.
    Exec("cfs_setselecttab fbpnset 101");
    const std::string cfs = Path("levels.cfs");
    Exec("cfs_writetofile fbpnset " + Korvane::QuoteWord(cfs));
    const std::string bpn = Path("levels.bpn");
    KorvaneQt::ClassifierCreationView& dialog = shell_->window->ClassifierCreationDialog(true);
    qt_dialog_test::WhenShown driver(dialog, [&] {
        // A name of one blank is refused and the dialog stays.
        Type(&dialog, "NameEdit", " ");
        // The refused name leaves the dialog open, so the steps below can go on in the same run
        // with a proper name.
        Click(&dialog, "CreateButton");
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(Error(), "empty file name");
        Type(&dialog, "NameEdit", bpn);
        Type(&dialog, "CFSNameEdit", cfs);
        Click(&dialog, "CreateButton");
    });
    shell_->Trigger("CreateFeatBPN");
    auto* bpnWindow = Newest<KorvaneQt::ClassifierView>();
    ASSERT_NE(bpnWindow, nullptr);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(bpnWindow->windowTitle().toStdString(), bpn + "  (BPN feature classifier)");
    // The inputs are the selected features, two of the three.
    EXPECT_EQ(Text(bpnWindow, "NrInputsEdit"), "2");
    EXPECT_EQ(Text(bpnWindow, "NrClassesEdit"), "2");
    auto* select = bpnWindow->findChild<QListWidget*>("selectCLB");
    ASSERT_EQ(select->count(), 3);
    EXPECT_EQ(select->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(select->item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(select->item(2)->checkState(), Qt::Checked);
    // isVisibleTo asks whether the widget would show if the window did, so the answer does not
    // depend on the window being on the screen.
    EXPECT_TRUE(bpnWindow->findChild<QWidget*>("SelectFeaturesGB")->isVisibleTo(bpnWindow));
    EXPECT_FALSE(bpnWindow->findChild<QWidget*>("MinPixelValueEdit")->isVisibleTo(bpnWindow));
    // The check marks still agree with the set's selection, so there is nothing to send.
    EXPECT_FALSE(bpnWindow->findChild<QPushButton*>("SelectButton")->isEnabled());
    // Checking the second feature offers Select, which sends the selection to the set and
    // re-creates the net with three inputs.
    select->item(1)->setCheckState(Qt::Checked);
    EXPECT_TRUE(bpnWindow->findChild<QPushButton*>("SelectButton")->isEnabled());
    shell_->Requests();
    Click(bpnWindow, "SelectButton");
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Text(bpnWindow, "NrInputsEdit"), "3");
    const Strings sent = shell_->Requests();
    ASSERT_GE(sent.size(), 2u);
    // The selection goes to the classifier's own training set, with 111 for three selected
    // features. Just this first request is fixed; those that re-create the net come after it.
    EXPECT_EQ(sent[0], "cfs_setselecttab " + Korvane::QuoteWord("__train_cfs_for_" + bpn) + " 111");
    // Training runs on the features.
    bpnWindow->Tabs()->setCurrentIndex(1);
    Type(bpnWindow, "MaxNrEpochsEdit", "10");
    Type(bpnWindow, "EvalEdit", "5");
    Type(bpnWindow, "StopErrorEdit", "0");
    shell_->log.clear();
    Click(bpnWindow, "StartButton");
    EXPECT_EQ(Error(), "");
    // 10 epochs with an evaluation after every 5 make two cycles, so two training requests.
    EXPECT_EQ(AnswersTo("bpn_traincfs").size(), 2u);
    EXPECT_EQ(Text(bpnWindow, "CurrentEpochEdit"), "10");
}

}  // namespace
