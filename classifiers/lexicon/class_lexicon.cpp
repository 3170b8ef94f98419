/*
 * Holds a list of distinct id sequences and picks the one that best fits a table of per-position
 * class values. Words are stored as ids alone: IdsOfNames turns names into ids on the way in and
 * AppendText turns them back on the way out, both through classTab. New words, those of a file
 * included, go through AddWord(const Word&), which keeps the list free of duplicates. An empty
 * classTab marks a raw lexicon and decides whether a file's words are names or ids. Ids are not
 * range-checked when a word is added; FindBestWord does that before it uses them as an index.
 */
#include "classifiers/lexicon/class_lexicon.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>

#include "base/error.h"
#include "base/stream_left.h"
#include "base/word_text.h"
#include "classifiers/nn_error.h"

namespace QZ_ClassLexicon {

using QZ_Korvcore_V3::Error;

namespace {
constexpr const char* kReadName = "ClassLexicon::ReadFromFile";
constexpr const char* kFindName = "ClassLexicon::FindBestWord";
// Below this a mean error counts as zero in Confidence, where it would be part of the divisor.
constexpr double kDoubleEpsilon = 2.220446049250313e-16;  // 2^-52

[[noreturn]] void RaiseBadCount() { throw Error(kReadName, "invalid nr of elms for cl file"); }

// Strict in both directions, so two equal scores give false whichever comes first; the tie rules
// of FindBestWord rest on this.
bool Better(double a, double b, Optimize optimize) {
    return optimize == Optimize::OptimizeForMinimum ? a < b : a > b;
}

double Confidence(double best, double runnerUp, double nrWords, Optimize optimize) {
    double b = best / nrWords, r = runnerUp / nrWords;
    if (optimize == Optimize::OptimizeForMinimum) return r < kDoubleEpsilon ? 0.0 : std::pow((r - b) / (r + b), 0.5);
    if (b <= 0) return 0.0;
    // From here b is above 0, which keeps the root and the divisor valid. Means above 1 are cut to
    // 1; if both are cut, the gap and so the confidence are 0.
    b = std::min(b, 1.0);
    r = std::min(r, 1.0);
    return std::sqrt(b) * (b - r) / (std::fabs(r) + b);
}
}  // namespace

std::istream& ReadClassTab(std::istream& is, QZ_BPN::ClassTab& tab) {
    // The class sets' reader, whose errors are the neural-net code's.
    try {
        return QZ_BPN::operator>>(is, tab);
    } catch (const QZ_BPN::Error& e) {
        // The text is passed on as it is, since it already carries its operation in brackets; what
        // changes is the exception type.
        throw Error(e.what());
    }
}

ClassLexicon::ClassLexicon(const QZ_BPN::ClassTab& tab)
    : nrClasses(static_cast<std::int32_t>(tab.size())), classTab(tab) {
    if (tab.size() < 2) throw Error("ClassLexicon::ClassLexicon", "nrClasses must be >= 2");
}

// Leaves classTab empty, so texts cannot be used with this lexicon: a name is unknown and an id
// has no name.
ClassLexicon::ClassLexicon(std::int32_t classes) : nrClasses(classes) {
    if (classes < 2) throw Error("ClassLexicon::ClassLexicon", "nrClasses must be >= 2");
}

// Works on a copy of the text and takes one name after another off its front. It throws before the
// caller has changed the word list, and a text without names gives an empty word.
Word ClassLexicon::IdsOfNames(const std::string& text, const char* operation) const {
    Word ids;
    for (std::string rest = text; !rest.empty();) {
        const std::string name = QZ_Util::PopFirstWord(rest);
        // An empty result is skipped instead of being looked up and refused as an unknown name.
        if (name.empty()) continue;
        const auto it = classTab.find(name);
        if (it == classTab.end()) throw Error(operation, "unknown class name: " + name);
        ids.push_back(it->second);
    }
    return ids;
}

void ClassLexicon::AddWord(const std::string& text) { AddWord(IdsOfNames(text, "ClassLexicon::AddWord")); }

// Whole sequences are compared, so {1, 2} and {2, 1} are two words. A duplicate is dropped
// silently, which is why NrWords can end up below the count a file states.
void ClassLexicon::AddWord(const Word& ids) {
    if (std::find(words.begin(), words.end(), ids) == words.end()) words.push_back(ids);
}

void ClassLexicon::RemoveWord(const std::string& text) { RemoveWord(IdsOfNames(text, "RemoveWord")); }

void ClassLexicon::RemoveWord(const Word& ids) {
    const auto it = std::find(words.begin(), words.end(), ids);
    if (it == words.end()) throw Error("ClassLexicon::RemoveWord", "word is not found");
    // Later words move down by one, so an index obtained before the removal may now name another
    // word.
    words.erase(it);
}

Word ClassLexicon::GetWord(std::int32_t index) const {
    if (index < 0 || index >= NrWords()) throw Error("ClassLexicon::GetWord", "index too big");
    return words[static_cast<std::size_t>(index)];
}

// The table is keyed by name, so finding an id means scanning it.
std::string ClassLexicon::ClassIdToName(std::int32_t classId) const {
    for (const auto& [name, id] : classTab)
        if (id == classId) return name;
    throw Error("ClassLexicon::ClassIdToName", "unkown classId");
}

// Blanks go between names, none after the last; an empty word adds nothing.
void ClassLexicon::AppendText(std::string& text, const Word& word) const {
    for (std::size_t i = 0; i < word.size(); ++i) {
        const std::string name = ClassIdToName(word[i]);
        if (i > 0) text += ' ';
        text += name;
    }
}

std::string ClassLexicon::TextOf(const Word& word) const {
    std::string text;
    AppendText(text, word);
    return text;
}

void ClassLexicon::GetWords(std::vector<std::string>& wordTab) const {
    wordTab.resize(words.size());
    for (std::size_t i = 0; i < words.size(); ++i) wordTab[i] = TextOf(words[i]);
}

// Checks the whole request first, then spreads the pairs into a flat value table, sums up a score
// per word and keeps the best and a runner-up for Confidence.
double ClassLexicon::FindBestWord(const WordMatchTab& table, Word& bestWord, Optimize optimize) const {
    if (words.size() < 2) throw Error(kFindName, "size of Lexicon must be > 1");
    if (table.empty()) throw Error(kFindName, "size of WordMatchTab must be >= 1");
    // Every position's size before anything is sized: the value table is never larger than the
    // request's pairs.
    for (const auto& position : table)
        if (position.size() != static_cast<std::size_t>(nrClasses))
            throw Error(kFindName, "wrong number of classes in WordMatchTab");
    auto checkId = [&](std::int32_t id) {
        if (id < 0 || id >= nrClasses) throw Error(kFindName, "class id out of range: " + std::to_string(id));
    };
    for (const auto& position : table)
        for (const auto& pair : position) checkId(pair.first);

    // The class values of every position (a class a position leaves out keeps its value of the
    // position before), then each word's score over the positions in order.
    const std::size_t classes = static_cast<std::size_t>(nrClasses);
    // Row-major: class c at position i is at i * classes + c. For 3 classes, class 2 at position 1
    // is entry 5.
    std::vector<double> values(table.size() * classes, 0.0);
    for (std::size_t i = 0; i < table.size(); ++i) {
        double* row = &values[i * classes];
        if (i > 0) std::copy_n(row - classes, classes, row);
        // The ids were checked above, so this write stays in the row. As a position has exactly
        // nrClasses pairs, a class can be left out only if another id is repeated, and then the
        // last pair of that id counts.
        for (const auto& [id, value] : table[i]) row[static_cast<std::size_t>(id)] = value;
    }
    std::vector<double> scores(words.size(), 0.0);
    for (std::size_t w = 0; w < words.size(); ++w) {
        const Word& word = words[w];
        // Ids of a word beyond the table's last position are neither scored nor checked.
        const std::size_t scored = std::min(word.size(), table.size());
        double score = 0.0;
        for (std::size_t i = 0; i < scored; ++i) {
            checkId(word[i]);  // a word's id is checked before it is looked up
            score += values[i * classes + static_cast<std::size_t>(word[i])];
        }
        // A position past the word's end counts 1.0 in either direction: a word of 1 id over 3
        // positions gets 2.0 on top of its one class value.
        for (std::size_t i = scored; i < table.size(); ++i) score += 1.0;
        scores[w] = score;
    }
    // Word 0 wins the first pair only when strictly better; later words only when strictly
    // better than the best, and the best they replace becomes the runner-up.
    std::size_t best = Better(scores[0], scores[1], optimize) ? 0 : 1;
    // With scores 3, 5, 7 to be maximised, word 1 leads here with runner-up 3; then word 2 takes
    // over and 5 becomes the runner-up.
    double runnerUp = scores[1 - best];
    for (std::size_t w = 2; w < words.size(); ++w) {
        if (Better(scores[w], scores[best], optimize)) {
            runnerUp = scores[best];
            best = w;
        }
    }
    bestWord = words[best];
    return Confidence(scores[best], runnerUp, static_cast<double>(words.size()), optimize);
}

double ClassLexicon::FindBestWord(const WordMatchTab& table, std::string& bestWord, Optimize optimize) const {
    Word ids;
    const double confidence = FindBestWord(table, ids, optimize);
    // Cleared after the search, so a refused request leaves the caller's text alone.
    bestWord.clear();
    AppendText(bestWord, ids);
    return confidence;
}

// The start mark and counts are read before a member changes, so a failure there leaves the
// lexicon as it was; a later one can leave it partly replaced. The class table has to come before
// the words, whose names are looked up in it.
void ClassLexicon::ReadFromFile(const std::string& fileName) {
    std::ifstream file(fileName);
    if (!file) throw Error(kReadName, "unable to open file " + fileName);
    std::string mark;
    if (!(file >> mark) || mark != "QZ_CLX") throw Error(kReadName, "invalid start mark for cl file");
    std::int32_t classes = 0, nrWords = 0;
    if (!(file >> classes >> nrWords) || classes < 2) RaiseBadCount();
    ReadClassTab(file, classTab);
    words.clear();
    nrClasses = classes;
    const bool named = !classTab.empty();
    for (std::int32_t w = 0; w < nrWords; ++w) {
        std::int32_t count = 0;
        if (!(file >> count)) RaiseBadCount();
        if (named) {
            // The count is read but not needed for names: the rest of the line is the word. An
            // unknown name is therefore reported under AddWord's operation.
            std::string line;
            std::getline(file, line);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            AddWord(line);
            continue;
        }
        // Every id takes a blank and a digit at least.
        if (count < 0 || QZ_Util::CountBeyondStream(file, count, 2)) RaiseBadCount();
        Word ids(static_cast<std::size_t>(count), 0);
        for (std::int32_t& id : ids) {
            // A failed extraction may still store a number in its target; going through value
            // keeps the id at 0 in that case.
            std::int32_t value = 0;
            if (file >> value) id = value;
        }
        AddWord(ids);
    }
}

// Writes the layout ReadFromFile expects: start mark with the counts, class table, then per word
// its length followed by names or ids, each with a blank after it.
void ClassLexicon::WriteToFile(const std::string& fileName) const {
    std::ofstream file(fileName, std::ios::trunc);
    if (!file) throw Error("ClassLexicon::WriteToFile", "unable to open file " + fileName);
    file << "QZ_CLX" << ' ' << nrClasses << ' ' << NrWords() << '\n' << std::flush;
    QZ_BPN::operator<<(file, classTab) << '\n' << std::flush;
    const bool named = !classTab.empty();
    for (std::int32_t w = 0; w < NrWords(); ++w) {
        const Word word = GetWord(w);
        file << word.size() << ' ';
        for (std::int32_t id : word) {
            if (named) file << ClassIdToName(id) << ' ';
            else file << id << ' ';
        }
        file << '\n' << std::flush;
    }
}

}  // namespace QZ_ClassLexicon
