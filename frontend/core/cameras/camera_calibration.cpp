/*
 * Holds the state behind two camera dialogs and turns it into text files, settings and server
 * requests. In the calibration dialog, Create fills the edits and grids, the Open and Save methods
 * exchange grid columns with files, and StartClicked sends StartText and then loops, with
 * ReadGeneration writing each answer back into the same edits and grids. Stop and Close end that
 * loop through a shared flag, which they can set while the loop lets window messages run. The
 * pixel-to-world dialog builds a single request from its edit and a calibration file. Create has
 * to run before a calibration, since it supplies the parameter rows.
 */
#include "frontend/core/cameras/camera_calibration.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "frontend/core/util/coords.h"
#include "frontend/core/util/format_general.h"
#include "frontend/core/util/words.h"

namespace Korvane {

std::vector<std::string> ReadTextLines(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("Cannot open file \"" + fileName + "\"");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Binary mode leaves carriage returns in place, so they are removed here; files with
        // either line ending read alike.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    // Reaching the end of the file also stops getline, so bad() is used to pick out a real read
    // error.
    if (in.bad()) throw std::runtime_error("Cannot read file \"" + fileName + "\"");
    return lines;
}

void WriteTextLines(const std::string& fileName, const std::vector<std::string>& lines) {
    // Truncation empties an existing file at once, so its old content is gone even if a later
    // write fails.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    for (const auto& line : lines) out << line << '\n';
    // Flushing before the test brings out errors of buffered writes, which would otherwise surface
    // only in the destructor, where nobody sees them. The same test covers a failed open.
    out.flush();
    if (!out) throw std::runtime_error("Cannot create file \"" + fileName + "\"");
}

// --- The calibration dialog

CamCalibDialog::CamCalibDialog(Shell& shell, TInitFile& ini, RequestLink& requests,
                               std::function<void()> processMessages)
    : shell_(shell), ini_(ini), requests_(requests), processMessages_(std::move(processMessages)) {}

// One table of member pointers serves both Create and WriteSettings, so an edit added here is
// loaded and saved alike. The mean error, maximum error and generation edits are left out, being
// results of a run.
const std::vector<CamCalibDialog::EditKey>& CamCalibDialog::EditKeys() {
    // In the order of the section: "trace" stands before "tracefile", which holds it.
    static const std::vector<EditKey> keys = {
        {&CamCalibDialog::height, "height"},        {&CamCalibDialog::width, "width"},
        {&CamCalibDialog::minError, "minerror"},    {&CamCalibDialog::maxGen, "maxgen"},
        {&CamCalibDialog::popSize, "popsize"},      {&CamCalibDialog::mutationP, "mutationp"},
        {&CamCalibDialog::deltaP, "deltap"},        {&CamCalibDialog::microP, "microp"},
        {&CamCalibDialog::trace, "trace"},          {&CamCalibDialog::traceFile, "tracefile"},
        {&CamCalibDialog::numCoords, "numcoords"},  {&CamCalibDialog::pixelFile, "pixelcfile"},
        {&CamCalibDialog::worldFile, "worldcfile"}, {&CamCalibDialog::calFile, "camcalibfile"},
        {&CamCalibDialog::minMaxFile, "minmaxfile"}};
    return keys;
}

void CamCalibDialog::Create() {
    params_.clear();
    // The names are stored in grid order, and that order is also the one in which ranges and
    // values go to the server.
    for (const char* name : {"dx", "dy", "yp", "xp", "sx", "kappa1", "kappa2", "kappa3", "f", "Rx", "Ry", "Rz", "Tx",
                             "Ty", "Tz"}) {
        params_.push_back({name, "", "", ""});
    }
    coords_.assign(1, CoordRow{});
    helpContext_ = static_cast<int>(StrToIntDef(ini_.ReadString(kSection, "help"), 0));
    for (const auto& [edit, key] : EditKeys()) ini_.ReadEdit(this->*edit, kSection, key);
    ini_.ReadComboBox(init, kSection, "init");
    // Setting the number box resizes the grid, as typing in it does.
    NumCoordsEdited(numCoords.text);
    startEnabled_ = true;
    stopEnabled_ = false;
}

void CamCalibDialog::WriteSettings() {
    for (const auto& [edit, key] : EditKeys()) ini_.WriteEdit(this->*edit, kSection, key);
    ini_.WriteComboBox(init, kSection, "init");
}

// Rows below the new size keep their text, rows beyond it are dropped, and added rows are blank.
void CamCalibDialog::SetCoordCount(std::size_t n) { coords_.resize(n); }

void CamCalibDialog::NumCoordsEdited(const std::string& text) {
    // Text that is no number counts as 0 and so becomes 1, while 20000 becomes 10000. The box is
    // then rewritten with the number really used.
    const std::int64_t n = std::clamp<std::int64_t>(StrToIntDef(text, 0), 1, kMaxTypedCoords);
    SetCoordCount(static_cast<std::size_t>(n));
    numCoords.text = std::to_string(n);
}

void CamCalibDialog::SetCoordCell(int row, int column, const std::string& text) {
    // Rows count from 0 without the heading row. Positions outside the grid are ignored, so a cell
    // edit never grows it.
    if (row >= 0 && row < static_cast<int>(coords_.size()) && column >= 0 && column < 3) {
        coords_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    }
}

void CamCalibDialog::SetParamCell(int row, int column, const std::string& text) {
    if (row >= 0 && row < static_cast<int>(params_.size()) && column >= 0 && column < 4) {
        params_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = text;
    }
}

void CamCalibDialog::OpenCoords(CoordColumn column, const std::string& fileName) {
    // Reading comes before any change, so a file that cannot be read leaves the grid and the edits
    // as they were.
    const std::vector<std::string> lines = ReadTextLines(fileName);
    // The grid counts its heading row: it grows to as many rows as the file has lines.
    if (coords_.size() + 1 < lines.size()) SetCoordCount(lines.size() - 1);
    // Line k goes to row k - 1, skipping the count line: a file of 5 lines grows a one-row grid to
    // 4 rows and fills rows 0 to 3. With a shorter file the rows beyond it keep their text. The
    // limit for typed numbers does not apply here.
    for (std::size_t k = 1; k < lines.size(); ++k) coords_[k - 1][column] = lines[k];
    (column == PixelColumn ? pixelFile : worldFile).text = fileName;
    numCoords.text = std::to_string(coords_.size());
}

void CamCalibDialog::SaveCoords(CoordColumn column, const std::string& fileName) {
    std::vector<std::string> lines = {std::to_string(coords_.size())};
    for (const auto& row : coords_) lines.push_back(row[column]);
    WriteTextLines(fileName, lines);
    (column == PixelColumn ? pixelFile : worldFile).text = fileName;
}

void CamCalibDialog::OpenCalibration(const std::string& fileName) {
    const std::vector<std::string> lines = ReadTextLines(fileName);
    EditModel* header[] = {&height, &width, &meanError, &maxError};
    // In "height : 512" the third word is 512, because the colon stands as a word of its own. A
    // file with fewer than four lines leaves the remaining header edits unchanged.
    for (std::size_t i = 0; i < 4 && i < lines.size(); ++i) header[i]->text = GetNthWord(3, lines[i]);
    // The grid takes the number of lines after the four header lines, so 19 lines give 15 rows and
    // 4 or fewer give none. Names are not taken from the file: existing rows keep theirs and added
    // rows have an empty one.
    params_.resize(lines.size() > 4 ? lines.size() - 4 : 0);
    for (std::size_t i = 0; i < params_.size(); ++i) params_[i][ValueColumn] = GetNthWord(3, lines[4 + i]);
    calFile.text = fileName;
}

void CamCalibDialog::SaveCalibration(const std::string& fileName) {
    std::vector<std::string> lines = {"height : " + height.text, "width : " + width.text,
                                      "mean_error : " + meanError.text, "max_error : " + maxError.text};
    // The blanks around the colon matter, since OpenCalibration finds the value as the third word.
    for (const auto& row : params_) lines.push_back(row[NameColumn] + " : " + row[ValueColumn]);
    WriteTextLines(fileName, lines);
}

void CamCalibDialog::OpenMinMax(const std::string& fileName) {
    const std::vector<std::string> lines = ReadTextLines(fileName);
    // The row count follows the file, as there is no heading line; names and values of the rows
    // that remain are untouched.
    params_.resize(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        params_[k][MinColumn] = GetNthWord(1, lines[k]);
        params_[k][MaxColumn] = GetNthWord(2, lines[k]);
    }
    minMaxFile.text = fileName;
}

void CamCalibDialog::SaveMinMax(const std::string& fileName) {
    std::vector<std::string> lines;
    for (const auto& row : params_) lines.push_back(row[MinColumn] + " " + row[MaxColumn]);
    WriteTextLines(fileName, lines);
}

// The order of the items is the message format, as nothing but position tells them apart. Every
// item is followed by a blank, including the last.
std::string CamCalibDialog::StartText() const {
    std::string text;
    const auto item = [&](const std::string& word) { text += word + " "; };
    for (const std::string* word : {&height.text, &width.text, &init.text, &popSize.text, &mutationP.text,
                                    &deltaP.text, &trace.text}) {
        item(*word);
    }
    item(QuotedWord(traceFile.text));
    // Each column is preceded by its own count, so two rows give "2 p1 p2 2 w1 w2 " for pixel
    // texts p1, p2 and world texts w1, w2.
    for (const int column : {PixelColumn, WorldColumn}) {
        item(std::to_string(coords_.size()));
        for (const auto& row : coords_) item(row[static_cast<std::size_t>(column)]);
    }
    for (const auto& row : params_) {
        item(row[MinColumn]);
        item(row[MaxColumn]);
    }
    // From here on the text repeats the content of a calibration file in the order SaveCalibration
    // writes it, with blanks in place of line ends.
    item("height : " + height.text);
    item("width : " + width.text);
    item("mean_error : " + meanError.text);
    item("max_error : " + maxError.text);
    for (const auto& row : params_) item(row[NameColumn] + " : " + row[ValueColumn]);
    return text;
}

// The answer is taken by value because reading consumes it from the front. Word 9 is the mean
// error and word 12 the maximum error; then come three words per parameter, of which the middle
// one is dropped. With 15 parameters these are words 13 to 57, and the calculated coordinates
// start at word 58.
double CamCalibDialog::ReadGeneration(std::string answer) {
    RemoveNWords(answer, 8);
    meanError.text = RemoveFirstWord(answer);
    RemoveNWords(answer, 2);
    maxError.text = RemoveFirstWord(answer);
    // The grids' row counts decide how many words are taken, so they must match what was sent with
    // StartText.
    for (auto& row : params_) {
        row[NameColumn] = RemoveFirstWord(answer);
        RemoveFirstWord(answer);
        row[ValueColumn] = RemoveFirstWord(answer);
    }
    for (auto& row : coords_) row[CalculatedColumn] = RemoveFirstWord(answer);
    return StrToFloat(meanError.text);
}

void CamCalibDialog::StartClicked() {
    // The tests look at the last row of each grid. An empty grid is treated as a blank row, so it
    // is refused as well and back() is never called on it.
    const CoordRow lastCoord = coords_.empty() ? CoordRow{} : coords_.back();
    const ParamRow lastParam = params_.empty() ? ParamRow{} : params_.back();
    const char* refusal = nullptr;
    if (lastCoord[PixelColumn].empty()) {
        refusal = "not all pixel coordinates specified!";
    } else if (lastCoord[WorldColumn].empty()) {
        refusal = "not all world coordinates specified!";
    } else if (lastParam[MinColumn].empty() || lastParam[MaxColumn].empty()) {
        refusal = "not all min max parameters specified!";
    } else if (lastParam[ValueColumn].empty()) {
        refusal = "not all calibration parameters specified!";
    }
    if (refusal != nullptr) return shell_.ShowError(refusal);
    generation.text.clear();
    requests_.Ask("camera camcalibfirst " + StartText());
    // A limit that is no number becomes 0: the loop is then skipped, but the first and the stop
    // request are still sent.
    const std::int64_t generations = StrToIntDef(maxGen.text, 0);
    startEnabled_ = false;
    stopEnabled_ = true;
    stopFlag_ = 0;
    // The destructor clears the running flag however the method is left, including by an exception
    // from a request or a file of numbers that cannot be read.
    struct Running {
        bool& running;
        ~Running() { running = false; }
    } running{running_ = true};
    const double n = static_cast<double>(coords_.size());
    bool first = true;
    double mean = 0, used = 0;
    // Both sides are scaled by the number of coordinates. With a minimum error of 0.5 and 10 rows,
    // used is 5: a mean of 0.4 gives 4 and ends the run, 0.6 gives 6 and goes on, and equality
    // goes on too.
    for (std::int64_t g = 1; stopFlag_ == 0 && g <= generations && (first || !(mean * n < used)); ++g) {
        first = false;
        // The minimum error is read anew for each generation, as is microP below, so an edit made
        // during the run takes effect from the next request.
        used = StrToFloat(minError.text) * n;
        const std::string answer =
            requests_.Ask("camera camcalibnext " + FormatGeneral(used, 15) + " " + microP.text + " ");
        mean = ReadGeneration(answer);
        generation.text = std::to_string(g);
        // Stop and Close get their chance to set the flag here, and the loop sees it before the
        // next request. The callback is called without a test, so it must not be empty.
        processMessages_();
    }
    startEnabled_ = true;
    stopEnabled_ = false;
    requests_.Ask("camera camcalibstop ");
}

void CamCalibDialog::CloseClicked() {
    // A run in progress is not cut off: it finishes its current generation, then StartClicked
    // leaves the loop and sends the stop request itself.
    stopFlag_ = -1;
    startEnabled_ = true;
    stopEnabled_ = false;
}

// --- The pixel-to-world dialog

void PixelToWorldDialog::Create() {
    helpContext_ = static_cast<int>(StrToIntDef(ini_.ReadString(kSection, "help"), 0));
    ini_.ReadEdit(pixel, kSection, "pixelCoord");
    ini_.ReadEdit(file, kSection, "camcalibFile");
}

std::string PixelToWorldDialog::Request() const {
    std::string request = "camera pixelctoworldc " + pixel.text + " ";
    // The file is read afresh for every request, and a read error leaves through OkClicked before
    // anything is sent.
    for (const auto& line : ReadTextLines(file.text)) request += line + " ";
    return request;
}

void PixelToWorldDialog::OkClicked() { requests_.Ask(Request()); }

void PixelToWorldDialog::WriteSettings() {
    // The keys must match those in Create, or the edits would not come back the next time the
    // dialog opens.
    ini_.WriteEdit(pixel, kSection, "pixelCoord");
    ini_.WriteEdit(file, kSection, "camcalibFile");
}

}  // namespace Korvane
