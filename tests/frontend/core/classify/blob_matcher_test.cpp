// The blob matcher window's rules against a fake request link: every request sequence of the
// window with its lines in order.
#include <gtest/gtest.h>

#include "frontend/core/classify/blob_matcher.h"
#include "tests/frontend/core/classify/fake_class_desktop.h"

namespace fe_classify_test {
namespace {

using Korvane::BlobMatcherWindow;
using Answer = Korvane::EditorPrompts::Answer;
using A = BlobMatcherWindow::Angle;
using T = BlobMatcherWindow::AngleTab;

// The numbers and names here come back in the requests the tests expect, so changing one breaks
// those strings. In imagetype and evaluationdetails the first word is the current choice and the
// words after it are the list to choose from: evaluationdetails starts with HighDetails although
// NoDetails heads its list.
const Strings kMatcherIni = {"[blobmatcher]",
                      "name=old_name",
                      "imagetype=ByteImage ByteImage Int8Image Int16Image Int32Image",
                      "nrofrotations=36",
                      "beginangle=-10",
                      "endangle=10",
                      "perimeterfillratio=0",
                      "fillsamplesize=0",
                      "randomsamplesize=0",
                      "evaluationset=/sets/eval.cis",
                      "lowconfidency=0.5",
                      "evaluationdetails=HighDetails NoDetails LowDetails HighDetails",
                      "extractpatternimage=pat",
                      "extractevalimage=evalimg",
                      "findmaxerror=0.3",
                      "findminconf=0.2",
                      "help=680",
                      ""};

// The window works on the desktop given to its constructor, so the desktop must be declared first:
// it is then built before the window and destroyed after it.
struct Matcher {
    explicit Matcher(const Strings& ini = kMatcherIni) : desktop(ini), window(desktop, nullptr) {}
    // A window opened on a file with the patterns square (0) and bar (1).
    void Open(const std::string& file) {
        // The answers must be in place before ReadFromFile, which asks for all three. The image
        // type comes from the read itself, the four parameters from pm_getparams, and the pattern
        // table is a count followed by name and id pairs. Take returns the logged requests and
        // empties the log, so a test that calls Open starts with none.
        desktop.answers["pm_readfromfile"] = "ByteImage";
        desktop.answers["pm_getparams"] = "36 0 0 0";
        desktop.answers["pm_getpatternsnametab"] = "2 square 0 bar 1";
        window.ReadFromFile(file);
        desktop.Take();
    }
    FakeClassDesktop desktop;
    BlobMatcherWindow window;
};

TEST(FeBlobMatcher, StartsWithTheCreateTabAndTheSettings) {
    Matcher m;
    const BlobMatcherWindow& w = m.window;
    // The ini holds name=old_name, but a new window does not take it over.
    EXPECT_EQ(w.FileName(), "no_name");
    EXPECT_EQ(w.Caption(), "no_name   (Blob Matcher)");
    EXPECT_EQ(w.HelpContext(), 680);
    EXPECT_FALSE(w.AllTabsVisible());
    EXPECT_EQ(w.CurrentTab(), BlobMatcherWindow::CreateTab);
    EXPECT_TRUE(w.CreateEnabled() && w.ImageTypeEnabled());
    EXPECT_FALSE(w.ChangeEnabled() || w.MatchEnabled() || w.FindEnabled());
    EXPECT_EQ(w.ImageType().text, "ByteImage");
    EXPECT_EQ(w.NrOfRotations(), "36");
    // The begin and end angles are read once and shown on all three tabs.
    for (const T tab : {T::Evaluate, T::Match, T::Find}) {
        EXPECT_EQ(w.AngleText(A::Begin, tab), "-10");
        EXPECT_EQ(w.AngleText(A::End, tab), "10");
    }
    // Two different things: EvalSetName is the set loaded on the server, none so far, while
    // EvalSetNameEdit is the file path in the edit box, filled from the ini.
    EXPECT_EQ(w.EvalSetName(), "<no cis defined>");
    EXPECT_EQ(w.EvalSetNameEdit(), "/sets/eval.cis");
    EXPECT_EQ(w.EvalDetails().text, "HighDetails");
    // A table without patterns still has one row, a blank one; PatternCount gives the real number.
    EXPECT_EQ(w.Patterns().RowCount(), 1);
    EXPECT_EQ(w.MatchTable().ColumnCount(), 5);
    EXPECT_EQ(w.LabelTable().Heading()[0], "label nr");
    // Building the window sends no request at all.
    EXPECT_TRUE(m.desktop.Take().empty());
}

TEST(FeBlobMatcher, OpeningAFileNamesTheMatcherAfterItsPath) {
    struct Case {
        std::string file, caption;
    };
    // Both kinds of path separator must work on either platform: the caption takes what follows
    // the last one, while FileName keeps the full path.
    for (const Case& c : {Case{"C:\\data\\a.pm", "a.pm   (Blob Matcher)"}, Case{"/home/vision/a.pm", "a.pm   (Blob Matcher)"}}) {
        Matcher m;
        m.desktop.answers["pm_readfromfile"] = "Int16Image";
        m.desktop.answers["pm_getparams"] = "12 0.5 4 100";
        m.desktop.answers["pm_getpatternsnametab"] = "1 square 0";
        m.window.ReadFromFile(c.file);
        const BlobMatcherWindow& w = m.window;
        // The path goes out twice because it is both the file to read and the name of the matcher
        // on the server. The later requests use it as that name.
        EXPECT_EQ(m.desktop.Take(), (Strings{"pm_readfromfile " + c.file + " " + c.file, "pm_getparams " + c.file,
                                             "pm_getpatternsnametab " + c.file}));
        EXPECT_EQ(w.FileName(), c.file);
        EXPECT_EQ(w.Caption(), c.caption);
        EXPECT_EQ(w.ImageType().text, "Int16Image");
        // The four words of pm_getparams fill these fields in this order, replacing the values
        // from the ini.
        EXPECT_EQ(w.NrOfRotations() + " " + w.FillRatio() + " " + w.FillSize() + " " + w.SampleSize(), "12 0.5 4 100");
        EXPECT_EQ(w.PatternCount(), 1);
        EXPECT_EQ(w.Patterns().Cell(1, 0), "square");
        EXPECT_TRUE(w.AllTabsVisible());
        EXPECT_FALSE(w.Modified());
        // Once a matcher exists the window swaps its controls: creating and choosing the image
        // type go off, while changing, matching and finding go on.
        EXPECT_FALSE(w.CreateEnabled() || w.ImageTypeEnabled());
        EXPECT_TRUE(w.ChangeEnabled() && w.MatchEnabled() && w.FindEnabled());
    }
}

TEST(FeBlobMatcher, CreateAndChangeSendTheParameters) {
    Matcher m;
    m.window.FileNameEdited("/m/blobs.pm");
    EXPECT_EQ(m.window.Caption(), "blobs.pm   (Blob Matcher)");
    m.window.FillRatioEdited("0.25");
    m.window.CreateClicked();
    // The edited ratio 0.25 goes out with the ini values for the rest: 36 rotations and two zeros.
    EXPECT_EQ(m.desktop.Take(), (Strings{"PM_CreateBlobMatcher /m/blobs.pm ByteImage 36 0.25 0 0"}));
    EXPECT_TRUE(m.window.AllTabsVisible());
    EXPECT_EQ(m.window.CurrentTab(), BlobMatcherWindow::PatternsTab);
    EXPECT_TRUE(m.window.Modified());
    EXPECT_FALSE(m.window.CreateEnabled());
    m.window.ChangeClicked();
    // Change leaves out the image type, which is sent when the matcher is created. The remaining
    // parameters keep the order of the create request.
    EXPECT_EQ(m.desktop.Take(), (Strings{"PM_ChangeBlobMatcher /m/blobs.pm 36 0.25 0 0"}));
    // A refused creation changes nothing.
    Matcher refused;
    // A failing entry must equal the whole request, so this one spells out the default name and
    // the ini parameters.
    refused.desktop.failing = {"PM_CreateBlobMatcher no_name ByteImage 36 0 0 0"};
    refused.window.CreateClicked();
    EXPECT_TRUE(refused.window.CreateEnabled());
    EXPECT_FALSE(refused.window.AllTabsVisible());
    EXPECT_FALSE(refused.window.Modified());
    EXPECT_EQ(refused.desktop.Errors().size(), 1u);
}

TEST(FeBlobMatcher, SaveAsWritesFirstAndRenamesAfter) {
    Matcher m;
    m.Open("C:\\data\\a.pm");
    m.desktop.saveFile = "C:\\data\\b.pm";
    m.window.SaveAs();
    // The write still addresses the matcher by its old name, and the rename follows once the file
    // is there. With the two swapped, a failed write would leave the matcher under the name of a
    // file that was not written.
    EXPECT_EQ(m.desktop.Take(), (Strings{"pm_writetofile C:\\data\\a.pm C:\\data\\b.pm", "pm_rename C:\\data\\a.pm C:\\data\\b.pm"}));
    ASSERT_EQ(m.desktop.saveDialogs.size(), 1u);
    // The index counts from 0, so 9 preselects the same filter that filters[9] reads in the next
    // check.
    EXPECT_EQ(m.desktop.saveDialogs[0].filterIndex, 9);
    EXPECT_EQ(m.desktop.saveDialogs[0].filters[9].second, "*.pm");
    EXPECT_EQ(m.desktop.saveDialogs[0].defaultExtension, "pm");
    EXPECT_EQ(m.desktop.saveDialogs[0].fileName, "C:\\data\\a.pm");
    EXPECT_EQ(m.window.FileName(), "C:\\data\\b.pm");
    EXPECT_EQ(m.window.Caption(), "b.pm   (Blob Matcher)");
    // Cancelled: nothing is sent.
    m.desktop.saveFile.clear();
    m.window.SaveAs();
    EXPECT_TRUE(m.desktop.Take().empty());
}

TEST(FeBlobMatcher, ModifiedIsClearedOnlyByAWriteThatSucceeded) {
    Matcher m;
    m.Open("/m/a.pm");
    m.window.ChangeClicked();
    ASSERT_TRUE(m.window.Modified());
    // Save writes to the matcher's own path and SaveAs to the chosen one, so each needs its own
    // failing entry.
    m.desktop.failing = {"pm_writetofile /m/a.pm /m/a.pm", "pm_writetofile /m/a.pm /m/b.pm"};
    m.window.Save();
    EXPECT_TRUE(m.window.Modified());
    m.desktop.saveFile = "/m/b.pm";
    m.window.SaveAs();
    // The failed write is not followed by the rename.
    EXPECT_EQ(m.desktop.Take().back(), "pm_writetofile /m/a.pm /m/b.pm");
    EXPECT_EQ(m.window.FileName(), "/m/a.pm");
    EXPECT_TRUE(m.window.Modified());
    m.desktop.failing.clear();
    m.window.Save();
    EXPECT_EQ(m.desktop.Take(), (Strings{"pm_writetofile /m/a.pm /m/a.pm"}));
    EXPECT_FALSE(m.window.Modified());
}

TEST(FeBlobMatcher, TheCloseQuestion) {
    {
        // Cancel keeps the window and the matcher.
        Matcher m;
        m.Open("/m/a.pm");
        m.window.ChangeClicked();
        m.desktop.Take();
        m.desktop.replies = {Answer::Cancel};
        EXPECT_FALSE(m.window.CloseQuery());
        // The fake logs the question together with the buttons it offers; Cancel is among them
        // here.
        EXPECT_EQ(m.desktop.questions, (Strings{"save blob matcher: /m/a.pm (Cancel)"}));
        EXPECT_TRUE(m.window.Modified());
        EXPECT_TRUE(m.desktop.Take().empty());
    }
    {
        Matcher m;
        m.Open("/m/a.pm");
        m.window.ChangeClicked();
        m.desktop.Take();
        m.desktop.replies = {Answer::No};
        // No lets the window close without a write. The query itself deletes nothing, since
        // pm_delete is sent from Destroyed, after the window has really gone.
        EXPECT_TRUE(m.window.CloseQuery());
        EXPECT_TRUE(m.desktop.Take().empty());
        m.window.Destroyed();
        EXPECT_EQ(m.desktop.Take(), (Strings{"pm_delete /m/a.pm"}));
    }
    {
        // Yes writes the matcher; a write that fails keeps the window, so nothing is lost.
        Matcher m;
        m.Open("/m/a.pm");
        m.window.ChangeClicked();
        m.desktop.Take();
        m.desktop.failing = {"pm_writetofile /m/a.pm /m/a.pm"};
        // No reply is queued in this block, and the fake then answers with Yes, so both closings
        // try to write.
        EXPECT_FALSE(m.window.CloseQuery());
        m.desktop.failing.clear();
        EXPECT_TRUE(m.window.CloseQuery());
        // The log holds failed requests too: the first write is the refused one, the second the
        // one that let the window close.
        EXPECT_EQ(m.desktop.Take(), (Strings{"pm_writetofile /m/a.pm /m/a.pm", "pm_writetofile /m/a.pm /m/a.pm"}));
    }
    {
        // Unchanged: no question. A window without a matcher deletes nothing.
        Matcher m;
        EXPECT_TRUE(m.window.CloseQuery());
        // No matcher was created or read, so there is no pm_delete for the default name no_name.
        m.window.Destroyed();
        EXPECT_TRUE(m.desktop.questions.empty());
        EXPECT_TRUE(m.desktop.Take().empty());
    }
}

TEST(FeBlobMatcher, CloseDeletesTheEvaluationSetAndWritesTheSettingsTheCloseBoxDoesNot) {
    // With true the Close button runs first and the window then goes away; with false the window
    // goes straight to CloseQuery and Destroyed, as with the close box.
    for (const bool closeButton : {true, false}) {
        Matcher m;
        m.Open("/m/a.pm");
        m.desktop.answers["pm_evaluatecis"] = "0 0 0 0\n";
        m.window.EvaluateClicked();
        // The set's name on the server is a fixed prefix plus the path of its file, so sets from
        // different files do not collide.
        ASSERT_EQ(m.window.EvalSetName(), "__BMEvalCis_/sets/eval.cis");
        m.window.FileNameEdited("/m/a.pm");
        // The edit is made on the Find tab, yet the ini has one beginangle for all three tabs. The
        // value -45 shows below whether the settings were written.
        m.window.AngleEdited(A::Begin, T::Find, "-45");
        m.desktop.Take();
        if (closeButton) {
            EXPECT_TRUE(m.window.CloseClicked());
            // CloseClicked removes the evaluation set but not the matcher, which waits for
            // Destroyed.
            EXPECT_EQ(m.desktop.Take(), (Strings{"cis_delete __BMEvalCis_/sets/eval.cis"}));
            EXPECT_EQ(m.desktop.Ini().ReadString("blobmatcher", "name"), "/m/a.pm");
            EXPECT_EQ(m.desktop.Ini().ReadString("blobmatcher", "beginangle"), "-45");
            EXPECT_EQ(m.desktop.Ini().ReadString("blobmatcher", "evaluationdetails"),
                      "HighDetails NoDetails LowDetails HighDetails");
            // Gone: a second Close asks for nothing.
            EXPECT_TRUE(m.window.CloseClicked());
            EXPECT_TRUE(m.desktop.Take().empty());
        }
        EXPECT_TRUE(m.window.CloseQuery());
        m.window.Destroyed();
        // Both ways end with this single request. After the Close button the set is already gone,
        // and the close box does not ask for its deletion.
        EXPECT_EQ(m.desktop.Take(), (Strings{"pm_delete /m/a.pm"}));
        if (!closeButton) {
            // The settings were not written on this way, so the edited -45 is dropped and the old
            // -10 remains.
            EXPECT_EQ(m.desktop.Ini().ReadString("blobmatcher", "beginangle"), "-10");
        }
    }
    // A refused delete keeps the window open.
    Matcher m;
    m.Open("/m/a.pm");
    // No answer is set for pm_evaluatecis, but the set counts as loaded as soon as its read
    // succeeds, so Close has something to delete.
    m.window.EvaluateClicked();
    m.desktop.failing = {"cis_delete __BMEvalCis_/sets/eval.cis"};
    EXPECT_FALSE(m.window.CloseClicked());
}

TEST(FeBlobMatcher, PatternsAddedShownRemovedAndExtracted) {
    Matcher m;
    m.Open("/m/a.pm");
    // Refusals before anything is sent.
    m.window.AddPatternClicked();
    m.window.PatternNameEdited("ring");
    m.window.AddPatternClicked();
    // The name is checked before the image. The first click stops at the empty name; the second
    // has a name and gets as far as the missing image.
    EXPECT_EQ(m.desktop.Errors(), (Strings{"empty field for pattern name", "no 2nd selected image"}));
    EXPECT_TRUE(m.desktop.Take().empty());

    m.desktop.second = "shape";
    m.desktop.answers["pm_getpatternsnametab"] = "3 square 0 bar 1 ring 2";
    m.desktop.answers["getheight __tmpBMimage"] = "40";
    m.desktop.answers["getwidth __tmpBMimage"] = "20";
    // The hook sets a time for the add request alone. Several requests follow it in the same
    // click, and the check below shows that their times do not replace this one.
    m.desktop.onRequest = [&](const std::string& request) {
        if (request.rfind("PM_AddPattern", 0) == 0) m.desktop.shownTime = "{125 us}";
    };
    m.window.AddPatternClicked();
    // After the add, the names are read again and the new pattern's picture is fetched into a
    // temporary image. That image is measured, drawn and deleted last, since the drawing still
    // needs it.
    EXPECT_EQ(m.desktop.Take(), (Strings{"PM_AddPattern shape /m/a.pm ring", "pm_getpatternsnametab /m/a.pm",
                                         "pm_patternnameimage /m/a.pm __tmpBMimage ring", "getheight __tmpBMimage",
                                         "getwidth __tmpBMimage", "picture __tmpBMimage 337x172",
                                         "delete __tmpBMimage"}));
    const BlobMatcherWindow& w = m.window;
    // The time of the request that added the pattern ends up shown.
    EXPECT_EQ(m.desktop.shell.Of("time").back(), "{125 us}");
    EXPECT_EQ(w.PatternCount(), 3);
    // Table rows count from 1, so the added pattern, the third, is selected as row 3.
    EXPECT_EQ(w.Patterns().Selected(), 3);
    EXPECT_EQ(w.PatternHeight() + "x" + w.PatternWidth(), "40x20");
    // A tall pattern keeps the box's height, a wide one its width.
    EXPECT_EQ(w.PictureBox().height, 337);
    // The box is at most 345 wide and 337 high. For 40 high by 20 wide the width becomes 345 * 20
    // / 40 = 172, cut down by integer division, which is the 337x172 of the picture request.
    EXPECT_EQ(w.PictureBox().width, 345 * 20 / 40);
    EXPECT_TRUE(w.ImageBoxEnabled());
    // The name field is emptied after a successful add, so another click cannot add the same name
    // again by accident.
    EXPECT_TRUE(w.PatternName().empty());
    EXPECT_TRUE(w.Modified());

    m.desktop.answers["getheight __tmpBMimage"] = "10";
    m.desktop.answers["getwidth __tmpBMimage"] = "30";
    m.window.PatternRowClicked(2);
    EXPECT_EQ(m.desktop.Take()[0], "pm_patternnameimage /m/a.pm __tmpBMimage bar");
    // For 10 high by 30 wide the height is reduced instead: 337 * 10 / 30 = 112.
    EXPECT_EQ(w.PictureBox().height, 337 * 10 / 30);
    EXPECT_EQ(w.PictureBox().width, 345);

    m.window.ExtractImageClicked();
    // Extracting takes the pattern of the row clicked last, bar, and stores it under the image
    // name from the ini, pat. This image is kept and displayed, unlike the temporary one.
    EXPECT_EQ(m.desktop.Take(), (Strings{"pm_patternnameimage /m/a.pm pat bar", "display pat activated"}));
    m.window.ExtractImageEdited("");
    m.window.ExtractImageClicked();
    EXPECT_EQ(m.desktop.Errors().back(), "empty field for extract image name");

    // A height that is no number is a conversion error, not caught here.
    m.desktop.answers["getheight __tmpBMimage"] = "tall";
    EXPECT_THROW(m.window.PatternRowClicked(1), std::runtime_error);
}

TEST(FeBlobMatcher, RemovingTheLastPatternLeavesTwoEmptyRows) {
    Matcher m;
    m.desktop.answers["pm_getpatternsnametab"] = "1 square 0";
    m.window.ReadFromFile("/m/a.pm");
    m.desktop.Take();
    ASSERT_EQ(m.window.PatternCount(), 1);
    m.desktop.answers["pm_getpatternsnametab"] = "0";
    m.window.RemovePatternClicked();
    // No row was clicked, yet square is removed: reading the file leaves the first pattern
    // selected. With no patterns left, the new table is not followed by a request for a picture.
    EXPECT_EQ(m.desktop.Take(), (Strings{"pm_removepattern /m/a.pm square", "pm_getpatternsnametab /m/a.pm"}));
    const BlobMatcherWindow& w = m.window;
    EXPECT_EQ(w.PatternCount(), 0);
    EXPECT_EQ(w.Patterns().RowCount(), 1);
    // One row of two blank cells stays, so code that needs the number of patterns must not use
    // RowCount.
    EXPECT_EQ(w.Patterns().Row(1), (Strings{"", ""}));
    EXPECT_FALSE(w.ImageBoxEnabled());
    EXPECT_TRUE(w.PatternTableEnabled());
    EXPECT_TRUE(w.Modified());
    // Without patterns Remove sends nothing.
    m.window.RemovePatternClicked();
    EXPECT_TRUE(m.desktop.Take().empty());
}

TEST(FeBlobMatcher, TheThreeCopiesOfEachAngleFollowEachOther) {
    Matcher m;
    // An edit on any of the tabs is copied to the other two, but only for the same angle: the
    // begin angle stays at -10 here.
    m.window.AngleEdited(A::End, T::Evaluate, "30");
    EXPECT_EQ(m.window.AngleText(A::End, T::Match), "30");
    EXPECT_EQ(m.window.AngleText(A::End, T::Find), "30");
    EXPECT_EQ(m.window.AngleText(A::Begin, T::Match), "-10");
    m.window.AngleEdited(A::Begin, T::Find, "-30");
    EXPECT_EQ(m.window.AngleText(A::Begin, T::Evaluate), "-30");
}

TEST(FeBlobMatcher, EvaluationGridWithTheClassColumnsOfHighDetails) {
    Matcher m;
    m.Open("/m/a.pm");
    // The first line holds the maximum error, the mean error, the number of errors and the number
    // of low confidences. Each further line is a grid row that starts with two class ids, the
    // expected one and the result.
    m.desktop.answers["pm_evaluatecis"] = "0.9 0.2 1 1\n0 2 3 0.4 0.9 1 12\n2 2 0 0.1 0.3 1 -5\n";
    m.desktop.answers["cis_getclasstab"] = "3 square 0 bar 1 ring 2";
    m.desktop.onRequest = [&](const std::string& request) {
        if (request.rfind("pm_evaluatecis", 0) == 0) m.desktop.shownTime = "{900 us}";
    };
    m.window.EvaluateClicked();
    // The set must be read before it can be evaluated. The evaluation passes the two angles, the
    // low confidence limit 0.5 and the detail level; the class table then gives names for the ids.
    EXPECT_EQ(m.desktop.Take(), (Strings{"cis_readfromfile __BMEvalCis_/sets/eval.cis /sets/eval.cis",
                                         "pm_evaluatecis /m/a.pm __BMEvalCis_/sets/eval.cis -10 10 0.5 HighDetails",
                                         "cis_getclasstab __BMEvalCis_/sets/eval.cis"}));
    const BlobMatcherWindow& w = m.window;
    EXPECT_EQ(w.MaxError() + " " + w.MeanError() + " " + w.NrErrors() + " " + w.NrLowConf(), "0.9 0.2 1 1");
    // HighDetails adds one column for each class behind the seven fixed ones, in the order of the
    // class table.
    EXPECT_EQ(w.EvalGrid().Heading(), (Strings{"expected", "result", "image index", "confidence", "error", "scale",
                                               "angle", "square", "bar", "ring"}));
    ASSERT_EQ(w.EvalGrid().RowCount(), 2);
    // Ids 0 and 2 become square and ring. The answer ends after seven values, so the three class
    // cells stay blank.
    EXPECT_EQ(w.EvalGrid().Row(1), (Strings{"square", "ring", "3", "0.4", "0.9", "1", "12", "", "", ""}));
    EXPECT_EQ(w.EvalGrid().Row(2), (Strings{"ring", "ring", "0", "0.1", "0.3", "1", "-5", "", "", ""}));
    EXPECT_EQ(m.desktop.shell.Of("time").back(), "{900 us}");
    EXPECT_TRUE(m.desktop.Errors().empty());

    // A second evaluation of the same file reads no set; extracting takes the row's class and index.
    m.window.EvalRowClicked(1);
    m.window.ExtractEvalClicked();
    // Row 1 expected square and has image index 3. Together they address the image in the set, and
    // evalimg from the ini is the name it is stored under.
    EXPECT_EQ(m.desktop.Take(), (Strings{"cis_getimage __BMEvalCis_/sets/eval.cis evalimg square 3",
                                         "display evalimg activated"}));
}

TEST(FeBlobMatcher, AnEvaluationWithoutErrorsLeavesOneEmptyRow) {
    Matcher m;
    m.Open("/m/a.pm");
    m.window.EvalDetailsChosen("NoDetails");
    m.desktop.answers["pm_evaluatecis"] = "0.1 0.05 0 0\n";
    m.desktop.answers["cis_getclasstab"] = "2 square 0 bar 1";
    m.window.EvaluateClicked();
    // Without details the seven fixed columns remain, even though the class table has two classes.
    EXPECT_EQ(m.window.EvalGrid().ColumnCount(), 7);
    EXPECT_EQ(m.window.EvalGrid().RowCount(), 1);
    EXPECT_EQ(m.window.EvalGrid().Row(1), Strings(7, ""));
    EXPECT_TRUE(m.desktop.Errors().empty());
    // A second file is read under its own name; the first stays loaded.
    m.window.EvalSetNameEdited("/sets/other.cis");
    m.desktop.Take();
    m.window.EvaluateClicked();
    EXPECT_EQ(m.desktop.Take()[0], "cis_readfromfile __BMEvalCis_/sets/other.cis /sets/other.cis");
    EXPECT_EQ(m.window.EvalSetName(), "__BMEvalCis_/sets/other.cis");
    // Counts without the rows (no details sent) leave the rows that came.
    m.desktop.answers["pm_evaluatecis"] = "0.1 0.05 2 0\n";
    m.window.EvaluateClicked();
    // The answer claims two errors but brings no lines for them. The grid follows the lines, so it
    // keeps its one blank row and no error is shown.
    EXPECT_EQ(m.window.EvalGrid().RowCount(), 1);
    EXPECT_TRUE(m.desktop.Errors().empty());
}

TEST(FeBlobMatcher, MatchFillsTheTableByPatternIds) {
    Matcher m;
    m.Open("/m/a.pm");
    m.window.MatchClicked();
    // The missing image is found before a request is sent, so the variable on the server is not
    // touched.
    EXPECT_EQ(m.desktop.Errors(), (Strings{"no 2nd selected image"}));
    m.desktop.second = "blob";
    m.desktop.answers["pm_allmatches"] = "0.87";
    // The array comes as text: the number of rows, then one line for each match with the pattern
    // id in front. The window looks up the name for that id and puts it before the values.
    m.desktop.answers["GetArrayStr &$__tmpBMvarTab"] = "2\n1 0.05 1.1 12\n0 0.4 0.9 -3\n";
    m.window.MatchClicked();
    // The table does not come with the answer, which is just the confidence. It is left in a
    // server variable, fetched with a second request and removed with a third, so that no variable
    // stays behind.
    EXPECT_EQ(m.desktop.Take(), (Strings{"pm_allmatches blob /m/a.pm -10 10 &$__tmpBMvarTab",
                                         "GetArrayStr &$__tmpBMvarTab", "RemoveVar &$__tmpBMvarTab"}));
    const BlobMatcherWindow& w = m.window;
    EXPECT_EQ(w.Confidence(), "0.87");
    ASSERT_EQ(w.MatchTable().RowCount(), 2);
    // The rows keep the server's order and are not sorted by id: bar with id 1 stands above square
    // with id 0.
    EXPECT_EQ(w.MatchTable().Row(1), (Strings{"bar", "1", "0.05", "1.1", "12"}));
    EXPECT_EQ(w.MatchTable().Row(2), (Strings{"square", "0", "0.4", "0.9", "-3"}));
    // The time shown belongs to the match itself, not to the two requests that fetch and remove
    // the variable.
    EXPECT_EQ(m.desktop.shell.Of("time").back(), "time of pm_allmatches blob /m/a.pm -10 10 &$__tmpBMvarTab");
}

TEST(FeBlobMatcher, FindListsLabelsAndPatternsAndShowsTheBlobs) {
    Matcher m;
    m.Open("/m/a.pm");
    m.desktop.second = "labels";
    m.desktop.answers["pm_findpatterns"] = "2";
    // The label number is not in the lines; it is the line's position, counted from 0. The first
    // value is the pattern id, and -1 means that no pattern was found for that label.
    m.desktop.answers["GetArrayStr &$__tmpBMlabelTab"] = "3\n-1 0 1 0\n0 0.1 1 5\n-1 0.9 1 0\n";
    // Here the position is the pattern id and the line lists its labels: pattern 0 has label 1,
    // and pattern 1 has an empty line and so a blank cell.
    m.desktop.answers["GetArrayStr &$__tmpBMpatTab"] = "2\n1 \n\n";
    m.window.FindClicked();
    // The maximum error 0.3 and the minimum confidence 0.2 go before the angles. Both variables
    // are read before either is removed.
    EXPECT_EQ(m.desktop.Take(), (Strings{"pm_findpatterns labels /m/a.pm 0.3 0.2 -10 10 &$__tmpBMlabelTab &$__tmpBMpatTab",
                                         "GetArrayStr &$__tmpBMlabelTab", "GetArrayStr &$__tmpBMpatTab",
                                         "RemoveVar &$__tmpBMlabelTab", "RemoveVar &$__tmpBMpatTab"}));
    const BlobMatcherWindow& w = m.window;
    EXPECT_EQ(w.NrFound(), "2");
    ASSERT_EQ(w.LabelTable().RowCount(), 3);
    EXPECT_EQ(w.LabelTable().Row(1), (Strings{"0", "<not found>", "-1", "0", "1", "0"}));
    EXPECT_EQ(w.LabelTable().Row(2), (Strings{"1", "square", "0", "0.1", "1", "5"}));
    EXPECT_EQ(w.LabelTable().Row(3)[1], "<not found>");
    ASSERT_EQ(w.PatternFindTable().RowCount(), 2);
    EXPECT_EQ(w.PatternFindTable().Row(1), (Strings{"square", "0", "1"}));
    EXPECT_EQ(w.PatternFindTable().Row(2), (Strings{"bar", "1", ""}));

    // Label 0, the background, is not shown.
    m.window.LabelRowReleased(1);
    EXPECT_TRUE(m.desktop.Take().empty());
    // Row 2 is label 1, as rows count from 1 and labels from 0.
    m.window.LabelRowReleased(2);
    // The threshold works on a copy, so the label image itself stays usable for the next row.
    // Equal bounds, 1 and 1, keep just that label.
    EXPECT_EQ(m.desktop.Take(),
              (Strings{"copy labels labelsBM_FL", "threshold labelsBM_FL 1 1", "display labelsBM_FL activated"}));
    // The source image is shown reduced by 2, so its copy must get the same factor: it is
    // displayed, reduced and displayed again.
    m.desktop.reduceFactors["labels"] = 2;
    m.window.PatternTableRowReleased(1);
    // A pattern may have several labels, so this table uses thresholdmulti with a list of labels
    // instead of a range, and a copy with its own suffix.
    EXPECT_EQ(m.desktop.Take(), (Strings{"copy labels labelsBM_FP", "thresholdmulti labelsBM_FP 1",
                                         "display labelsBM_FP activated", "reduce labelsBM_FP 2",
                                         "display labelsBM_FP activated"}));
}

TEST(FeBlobMatcher, ServerErrorsAreShownAndEndTheHandler) {
    Matcher m;
    m.Open("/m/a.pm");
    m.desktop.second = "blob";
    m.desktop.failing = {"pm_allmatches blob /m/a.pm -10 10 &$__tmpBMvarTab"};
    m.window.MatchClicked();
    // The handler stops at the refused request: no variable is fetched or removed, and the error
    // is shown once.
    EXPECT_EQ(m.desktop.Take(), (Strings{"pm_allmatches blob /m/a.pm -10 10 &$__tmpBMvarTab"}));
    EXPECT_EQ(m.desktop.Errors().size(), 1u);
    // A set that could not be read is not taken as loaded.
    m.desktop.failing = {"cis_readfromfile __BMEvalCis_/sets/eval.cis /sets/eval.cis"};
    m.window.EvaluateClicked();
    // The name is taken over only after a successful read. Close therefore has no set to delete
    // and succeeds.
    EXPECT_EQ(m.window.EvalSetName(), "<no cis defined>");
    EXPECT_TRUE(m.window.CloseClicked());
}

TEST(FeBlobMatcher, NamesWithBlanksAreQuotedForTheWordReader) {
    Matcher m;
    m.Open("/my matchers/a.pm");
    m.window.EvalSetNameEdited("/my sets/e.cis");
    m.window.EvaluateClicked();
    // Take empties the log, so its result is kept for the two checks.
    const Strings sent = m.desktop.Take();
    // The prefix is joined to the path before quoting, so the quotes enclose the whole name.
    // Without them the reader would split /my sets/e.cis into two words.
    EXPECT_EQ(sent[0], "cis_readfromfile \"__BMEvalCis_/my sets/e.cis\" \"/my sets/e.cis\"");
    // Each name is quoted on its own; the numbers and the detail level contain no blanks and go
    // out bare.
    EXPECT_EQ(sent[1], "pm_evaluatecis \"/my matchers/a.pm\" \"__BMEvalCis_/my sets/e.cis\" -10 10 0.5 HighDetails");
}

}  // namespace
}  // namespace fe_classify_test
