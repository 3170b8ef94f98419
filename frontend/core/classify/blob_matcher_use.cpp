// The blob matcher window's Evaluate, Match and Find tabs.
#include <algorithm>

#include "frontend/core/classify/blob_matcher.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

// Server variables that take the result tables of Match and Find. Each is named in the request,
// read back with GetArrayStr and then removed.
constexpr const char* kMatchArray = "&$__tmpBMvarTab";
constexpr const char* kLabelArray = "&$__tmpBMlabelTab";
constexpr const char* kPatternArray = "&$__tmpBMpatTab";

// The enumerator value is the second index into angles_, which is three wide, so another tab needs
// a wider array.
int AngleIndex(BlobMatcherWindow::AngleTab tab) { return static_cast<int>(tab); }

}  // namespace

const std::string& BlobMatcherWindow::AngleText(Angle angle, AngleTab tab) const {
    return angles_[angle == Angle::Begin ? 0 : 1][AngleIndex(tab)];
}

// The edited tab's own copy is written like the other two, so which tab was passed makes no
// difference to the result.
void BlobMatcherWindow::AngleEdited(Angle angle, AngleTab tab, const std::string& text) {
    // Each copy takes the text only when it differs, so the three never echo each other.
    for (auto& copy : angles_[angle == Angle::Begin ? 0 : 1]) {
        if (copy != text) copy = text;
    }
    (void)tab;
}

void BlobMatcherWindow::EvalDetailsChosen(const std::string& text) {
    evalDetails_.text = text;
    // As with the image type, -1 marks a text outside the list. Evaluate sends and compares the
    // text, not this index.
    evalDetails_.itemIndex = -1;
    for (std::size_t i = 0; i < evalDetails_.items.size(); ++i) {
        if (evalDetails_.items[i] == text) evalDetails_.itemIndex = static_cast<int>(i);
    }
}

void BlobMatcherWindow::EvalSetNameDoubleClicked() {
    const auto files = desktop_.OpenFileNames({{"Class image set (*.cis)", "*.cis"}, {"All files (*.*)", "*.*"}},
                                              evalSetNameEdit_);
    // Only the first chosen file is used.
    if (!files.empty()) evalSetNameEdit_ = files.front();
    Changed();
}

void BlobMatcherWindow::ClearMatchTable() {
    matchTable_.Clear();
    confidence_.clear();
}

void BlobMatcherWindow::ClearFindTables() {
    labelTable_.Clear();
    patternFindTable_.Clear();
    nrFound_.clear();
}

// Loads the set if it is not the current one, has the matcher measured on it and then takes the
// report apart: the first line holds four totals, the lines after it one result each.
void BlobMatcherWindow::EvaluateClicked() {
    Shell& shell = desktop_.GetShell();
    try {
        const std::string file = ServerPath(evalSetNameEdit_);
        // The name is built from the path, so it also tells which file is loaded: for "a.cis" it
        // is "__BMEvalCis_a.cis", and a second Evaluate of that file skips the read.
        const std::string name = "__BMEvalCis_" + file;
        if (name != evalSetName_) {
            // A set loaded before stays in the server under its own name.
            Ask("cis_readfromfile " + QuoteWord(name) + " " + QuoteWord(file));
            // Assigned after the read, so a failed read does not leave the name of a set the
            // server never loaded.
            evalSetName_ = name;
        }
        const std::string set = QuoteWord(evalSetName_);
        std::string report = Ask("pm_evaluatecis " + Pm() + " " + set + " " + AngleText(Angle::Begin, AngleTab::Evaluate) +
                                 " " + AngleText(Angle::End, AngleTab::Evaluate) + " " + lowConfidence_ + " " +
                                 evalDetails_.text);
        // Kept before the class table is requested, since that request has a time of its own.
        const std::string kept = desktop_.ShownExecTime();
        std::string counts = RemoveFirstLineRaw(report);
        maxError_ = RemoveFirstWord(counts);
        meanError_ = RemoveFirstWord(counts);
        nrErrors_ = RemoveFirstWord(counts);
        nrLowConf_ = RemoveFirstWord(counts);
        const std::vector<std::string> classes = ClassNamesByIndex(Ask("cis_getclasstab " + set));
        const bool high = evalDetails_.text == "HighDetails";
        std::vector<std::string> heading = {"expected", "result", "image index", "confidence", "error", "scale", "angle"};
        // High detail adds one column per class after the seven fixed ones, so three classes make
        // ten columns.
        if (high) heading.insert(heading.end(), classes.begin(), classes.end());
        evalGrid_.SetHeading(heading);
        // Errors and low confidences each have their own lines: 3 and 2 ask for 5. Negative totals
        // count as 0, and the sum is made in 64 bits so that two large totals cannot overflow.
        const std::int64_t records = std::max(0, IntOr(nrErrors_, 0)) + std::int64_t{std::max(0, IntOr(nrLowConf_, 0))};
        evalGrid_.Clear();
        if (records > 0) {
            // The rows that came; a detail level without rows leaves one empty row.
            const std::vector<std::string> lines = RecordLines(report, records);
            evalGrid_.SetRowCount(static_cast<int>(lines.size()));
            for (std::size_t r = 0; r < lines.size(); ++r) {
                const int row = static_cast<int>(r) + 1;
                std::string words = lines[r];
                // The first two words are class indexes, expected then result, and are shown as
                // names. ExtractEvalClicked sends the name in column 0 back to the server, so that
                // column must keep holding it.
                evalGrid_.Cell(row, 0) = ClassNameAt(classes, StrToInt(RemoveFirstWord(words)));
                evalGrid_.Cell(row, 1) = ClassNameAt(classes, StrToInt(RemoveFirstWord(words)));
                // The other words are copied unchanged; the heading set above decides how many are
                // taken.
                for (int column = 2; column < evalGrid_.ColumnCount(); ++column) {
                    evalGrid_.Cell(row, column) = RemoveFirstWord(words);
                }
            }
            shell.ShowExecTime(kept);
        }
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    Changed();
}

void BlobMatcherWindow::ExtractEvalClicked() {
    Shell& shell = desktop_.GetShell();
    if (extractEval_.empty()) return shell.ShowError("empty field for extract image name");
    try {
        const int row = evalGrid_.Selected();
        // The expected class and the image index of the selected row together point to the image
        // within the set.
        Ask("cis_getimage " + QuoteWord(evalSetName_) + " " + extractEval_ + " " + evalGrid_.Cell(row, 0) + " " +
            evalGrid_.Cell(row, 2));
        desktop_.DisplayImage(extractEval_, true);
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    Changed();
}

void BlobMatcherWindow::MatchClicked() {
    Shell& shell = desktop_.GetShell();
    const std::string second = desktop_.SecondImageName();
    if (second.empty()) return shell.ShowError("no 2nd selected image");
    try {
        // The answer itself is only the confidence; the matches go into the server variable named
        // last.
        confidence_ = Trim(Ask("pm_allmatches " + second + " " + Pm() + " " + AngleText(Angle::Begin, AngleTab::Match) +
                               " " + AngleText(Angle::End, AngleTab::Match) + " " + kMatchArray));
        const std::string kept = desktop_.ShownExecTime();
        std::string elements = Ask(std::string("GetArrayStr ") + kMatchArray);
        // The array text starts with its row count, then has four words per row: id, error, scale
        // and angle.
        const int m = BoundedCount(IntOr(RemoveFirstWord(elements), 1), elements, 4);
        matchTable_.Clear();
        matchTable_.SetRowCount(m);
        // Limited by the pattern count as well, so without patterns the table keeps its blank row.
        for (int row = 1; row <= std::min(patternCount_, matchTable_.RowCount()); ++row) {
            const std::string id = RemoveFirstWord(elements);
            // The id comes first in the text but belongs in column 1. Column 0 is looked up from
            // it, and an unreadable id becomes -1 and gives an empty name.
            matchTable_.Cell(row, 1) = id;
            for (int column = 2; column <= 4; ++column) matchTable_.Cell(row, column) = RemoveFirstWord(elements);
            matchTable_.Cell(row, 0) = PatternNameOf(StrToIntDef(id, -1));
        }
        Ask(std::string("RemoveVar ") + kMatchArray);
        // Comes last, after the requests that read and remove the variable, so the time shown is
        // that of the match.
        shell.ShowExecTime(kept);
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    Changed();
}

void BlobMatcherWindow::FindClicked() {
    Shell& shell = desktop_.GetShell();
    const std::string second = desktop_.SecondImageName();
    if (second.empty()) return shell.ShowError("no 2nd selected image");
    try {
        // The answer is the number found. The details arrive in two arrays, one by label and one
        // by pattern.
        nrFound_ = Trim(Ask("pm_findpatterns " + second + " " + Pm() + " " + findMaxError_ + " " + findMinConf_ + " " +
                            AngleText(Angle::Begin, AngleTab::Find) + " " + AngleText(Angle::End, AngleTab::Find) +
                            " " + kLabelArray + " " + kPatternArray));
        const std::string kept = desktop_.ShownExecTime();
        std::string labels = Ask(std::string("GetArrayStr ") + kLabelArray);
        const int c = BoundedCount(IntOr(RemoveFirstWord(labels), 1), labels, 4);
        labelTable_.Clear();
        labelTable_.SetRowCount(c);
        for (int k = 1; k <= c; ++k) {
            const std::string id = RemoveFirstWord(labels);
            // Labels count from 0 and rows from 1. LabelRowReleased uses this cell as the
            // threshold value, so it must stay the plain label number.
            labelTable_.Cell(k, 0) = std::to_string(k - 1);
            labelTable_.Cell(k, 2) = id;
            // A negative id means that no pattern fitted the label. Id 2 shows the name in row 3
            // of the pattern table. Unreadable text passes the first test as 0 but is looked up as
            // -1, so its name stays empty.
            labelTable_.Cell(k, 1) = StrToIntDef(id, 0) < 0 ? "<not found>" : PatternNameOf(StrToIntDef(id, -1));
            for (int column = 3; column <= 5; ++column) labelTable_.Cell(k, column) = RemoveFirstWord(labels);
        }
        std::string found = Ask(std::string("GetArrayStr ") + kPatternArray);
        // This array is split by lines, not words, because each pattern can have a different
        // number of labels. Its first line holds the row count.
        const std::int32_t f = IntOr(Trim(RemoveFirstLineRaw(found)), 1);
        const std::vector<std::string> lines = RecordLines(found, std::max(1, f));
        patternFindTable_.Clear();
        // Takes the smaller of the announced count and the lines that came, but at least one row:
        // 5 announced with 3 lines gives 3 rows.
        patternFindTable_.SetRowCount(std::max<int>(1, static_cast<int>(std::min<std::int64_t>(f, lines.size()))));
        for (int k = 1; k <= std::min(patternCount_, patternFindTable_.RowCount()); ++k) {
            patternFindTable_.Cell(k, 0) = PatternNameOf(k - 1);
            patternFindTable_.Cell(k, 1) = std::to_string(k - 1);
            // The line is checked for because the table has a row even when no line came.
            patternFindTable_.Cell(k, 2) = static_cast<std::size_t>(k) <= lines.size() ? TrimRight(lines[k - 1]) : "";
        }
        Ask(std::string("RemoveVar ") + kLabelArray);
        Ask(std::string("RemoveVar ") + kPatternArray);
        shell.ShowExecTime(kept);
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    Changed();
}

void BlobMatcherWindow::LabelRowReleased(int row) {
    // Row 1 is label 0, the background.
    if (row < 2 || row > labelTable_.RowCount()) return;
    Shell& shell = desktop_.GetShell();
    const std::string second = desktop_.SecondImageName();
    if (second.empty()) return shell.ShowError("no 2nd selected image");
    try {
        // The threshold changes its image, so it works on a copy and the second image keeps its
        // labels.
        const std::string temp = second + "BM_FL";
        const std::string label = labelTable_.Cell(row, 0);
        Ask("copy " + second + " " + temp);
        // Equal lower and upper bounds select a single label: row 4 holds label 3 and sends "3 3".
        Ask("threshold " + temp + " " + label + " " + label);
        desktop_.DisplayImage(temp, true);
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    Changed();
}

void BlobMatcherWindow::PatternTableRowReleased(int row) {
    // Row 1 is allowed here, unlike in the label table, because it is pattern 0 and not the
    // background.
    if (row < 1 || row > patternFindTable_.RowCount()) return;
    Shell& shell = desktop_.GetShell();
    const std::string second = desktop_.SecondImageName();
    if (second.empty()) return shell.ShowError("no 2nd selected image");
    try {
        const std::string temp = second + "BM_FP";
        Ask("copy " + second + " " + temp);
        // The cell can hold several label numbers, such as "2 5 7", and all of them go into the
        // one request.
        Ask("thresholdmulti " + temp + " " + patternFindTable_.Cell(row, 2));
        desktop_.DisplayImage(temp, true);
        const int reduceFactor = desktop_.ReduceFactorOf(second);
        // Gives the copy the reduce factor of its source when that is above zero; the display that
        // follows comes after the change.
        if (reduceFactor > 0) desktop_.SetReduceFactor(temp, reduceFactor);
        desktop_.DisplayImage(temp, true);
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    Changed();
}

}  // namespace Korvane
