#pragma once
// ClassLexicon: the words (sequences of class ids) a recognition step may accept, and the choice
// of the word that best fits a table of per-position class values. A named lexicon knows the
// names of its classes (a class table) and speaks in names as well; a raw one only in ids. Both
// are stored in the cl file, whose first word is "QZ_CLX".

#include <cstdint>
#include <istream>
#include <string>
#include <utility>
#include <vector>

#include "base/enum_registry.h"
#include "classifiers/text_forms.h"

namespace QZ_ClassLexicon {

// OptimizeForMinimum: the values are errors, smaller is better; OptimizeForMaximum: scores.
enum class Optimize : int { OptimizeForMinimum, OptimizeForMaximum };

using Word = std::vector<std::int32_t>;
// Per position of the unknown word, one (class id, value) pair per class.
using WordMatchTab = std::vector<std::vector<std::pair<std::int32_t, double>>>;

class ClassLexicon {
public:
    // Both refuse fewer than 2 classes: "[ClassLexicon::ClassLexicon] nrClasses must be >= 2".
    explicit ClassLexicon(const QZ_BPN::ClassTab& classTab);
    explicit ClassLexicon(std::int32_t nrClasses);

    // Class names separated by white space; an unknown name is "[ClassLexicon::AddWord] unknown
    // class name: <name>". A word already present is not added again.
    void AddWord(const std::string& text);
    void AddWord(const Word& ids);
    // The first equal word goes; none is "[ClassLexicon::RemoveWord] word is not found". Names
    // are looked up as by AddWord, under "RemoveWord".
    void RemoveWord(const std::string& text);
    void RemoveWord(const Word& ids);
    void Clear() { words.clear(); }

    std::int32_t NrWords() const { return static_cast<std::int32_t>(words.size()); }
    std::int32_t NrClasses() const { return nrClasses; }
    // "[ClassLexicon::GetWord] index too big" outside 0 .. NrWords - 1.
    Word GetWord(std::int32_t index) const;
    // Entry i: the text of word i, its class names joined by single blanks.
    void GetWords(std::vector<std::string>& wordTab) const;
    // The first name in name order with that id; "[ClassLexicon::ClassIdToName] unkown classId".
    std::string ClassIdToName(std::int32_t classId) const;

    // The best word of at least two and its confidence in 0 .. 1. Errors under
    // "ClassLexicon::FindBestWord"; a class id outside 0 .. nrClasses - 1 (in the table, or in a
    // word where the table reaches) is refused before it is looked up, bestWord untouched.
    double FindBestWord(const WordMatchTab& wordMatchTab, Word& bestWord, Optimize optimize) const;
    double FindBestWord(const WordMatchTab& wordMatchTab, std::string& bestWord, Optimize optimize) const;

    // Replace classes, class table and words by the file's; errors under "ClassLexicon::ReadFromFile"
    // (the class table's under "operator>> ClassTab"). Lines end in LF; a CR before it is dropped.
    void ReadFromFile(const std::string& fileName);
    void WriteToFile(const std::string& fileName) const;

private:
    Word IdsOfNames(const std::string& text, const char* operation) const;
    std::string TextOf(const Word& word) const;
    void AppendText(std::string& text, const Word& word) const;

    std::int32_t nrClasses = 0;
    QZ_BPN::ClassTab classTab;
    std::vector<Word> words;
};

// The class table of line 2 of the cl file: a count, then that many name and id pairs (a name
// read twice keeps the later id). Errors under "operator>> ClassTab".
std::istream& ReadClassTab(std::istream& is, QZ_BPN::ClassTab& tab);

}  // namespace QZ_ClassLexicon

template <>
struct QZ_Util::EnumNames<QZ_ClassLexicon::Optimize> {
    static constexpr const char* key = "enum QZ_ClassLexicon::Optimize";
    static constexpr const char* list = "OptimizeForMinimum OptimizeForMaximum";
};
