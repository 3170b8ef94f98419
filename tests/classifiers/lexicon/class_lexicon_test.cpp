// Class lexicons: words by names and by ids, the best word with both confidence rules, and the cl
// file byte for byte, read back, refused and mutated.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "classifiers/lexicon/class_lexicon.h"
#include "tests/support/error_text.h"

namespace {

using QZ_ClassLexicon::ClassLexicon;
using QZ_ClassLexicon::Optimize;
using QZ_ClassLexicon::Word;
using QZ_ClassLexicon::WordMatchTab;
using korv_test::ErrorOf;

// The names map to ids 0 to 2, so a lexicon made from this table has three classes, and the word
// "c a b" is the id list 2, 0, 1.
const QZ_BPN::ClassTab kAbc{{"a", 0}, {"b", 1}, {"c", 2}};

// The process id in the name keeps test runs side by side from writing to the same file. Nothing
// is created here; each test that writes a file removes it at its end.
std::string TempFile(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("korv_clx_" + std::to_string(::getpid()) + "_" + name)).string();
}

// Binary mode keeps CR and line ends as they are on disk, so comparisons are byte for byte. A file
// that cannot be opened gives an empty string.
std::string FileText(const std::string& file) {
    std::ifstream is(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(is), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so it is flushed and closed at the end of the statement, before the
// lexicon opens the same file.
void WriteText(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// GetWords turns ids into names, so this throws for a lexicon without names. The ClassNames test
// relies on that; tests of raw lexicons read GetWord instead.
std::vector<std::string> Words(const ClassLexicon& lexicon) {
    std::vector<std::string> words;
    lexicon.GetWords(words);
    return words;
}

// One position per entry: the pairs (id, value) of every class in id order.
WordMatchTab Table(const std::vector<std::vector<double>>& values) {
    // Table({{0.2, 0.9, 0.5}}) becomes one position holding (0, 0.2), (1, 0.9), (2, 0.5). Rows may
    // differ in length, which the Refusals test uses to build a position with a class too few.
    WordMatchTab table;
    for (const auto& position : values) {
        table.emplace_back();
        for (std::size_t id = 0; id < position.size(); ++id) table.back().emplace_back(static_cast<int>(id), position[id]);
    }
    return table;
}

TEST(ClassLexicon, WordsByNamesAndIds) {
    ClassLexicon lexicon(kAbc);
    EXPECT_EQ(lexicon.NrClasses(), 3);
    lexicon.AddWord("a b");
    // Runs of blanks, tabs and line ends separate names like a single space, so this is stored as
    // "c a b".
    lexicon.AddWord(" \t c\n  a  b ");
    lexicon.AddWord("a b");  // present: nothing changes
    // Ids 0 and 1 are "a b" again: words added by name and by id share one store, so this adds
    // nothing.
    lexicon.AddWord(Word{0, 1});
    // The empty text and the blank text on the next line both give the word without ids, which is
    // valid and is stored once.
    lexicon.AddWord("");
    lexicon.AddWord("   ");
    lexicon.AddWord(Word{2, 2, 2, 2, 2, 2});
    EXPECT_EQ(Words(lexicon), (std::vector<std::string>{"a b", "c a b", "", "c c c c c c"}));
    lexicon.RemoveWord("c a b");
    // Removal closes the gap and keeps the order: the empty word moves from index 2 to 1 and the
    // six c's from 3 to 2.
    EXPECT_EQ(Words(lexicon), (std::vector<std::string>{"a b", "", "c c c c c c"}));
    EXPECT_EQ(lexicon.GetWord(2), (Word{2, 2, 2, 2, 2, 2}));
    EXPECT_EQ(ErrorOf([&] { lexicon.AddWord("a d"); }), "[ClassLexicon::AddWord] unknown class name: d");
    EXPECT_EQ(ErrorOf([&] { lexicon.RemoveWord("A"); }), "[RemoveWord] unknown class name: A");
    EXPECT_EQ(ErrorOf([&] { lexicon.RemoveWord("b a"); }), "[ClassLexicon::RemoveWord] word is not found");
    // Removing by id does not check the range. Id 9 is no class here, yet the answer is the same
    // as for a valid word that is absent.
    EXPECT_EQ(ErrorOf([&] { lexicon.RemoveWord(Word{9}); }), "[ClassLexicon::RemoveWord] word is not found");
    // Three words are left, so the valid indices are 0 to 2. A negative index is refused with the
    // same text as one that is too big.
    EXPECT_EQ(ErrorOf([&] { lexicon.GetWord(3); }), "[ClassLexicon::GetWord] index too big");
    EXPECT_EQ(ErrorOf([&] { lexicon.GetWord(-1); }), "[ClassLexicon::GetWord] index too big");
    EXPECT_EQ(lexicon.NrWords(), 3);
    // Clear drops the words but keeps the class table, so the lexicon can be filled again by name.
    lexicon.Clear();
    EXPECT_EQ(lexicon.NrWords(), 0);
    EXPECT_EQ(lexicon.NrClasses(), 3);
}

TEST(ClassLexicon, ClassNames) {
    const ClassLexicon named({{"zeta", 0}, {"alpha", 0}, {"b", 1}});
    EXPECT_EQ(named.ClassIdToName(0), "alpha");  // the first in name order
    EXPECT_EQ(ErrorOf([&] { named.ClassIdToName(2); }), "[ClassLexicon::ClassIdToName] unkown classId");
    // A lexicon made from a count has no names. Words can go in and come out as ids, while
    // anything that needs a name fails, even for an id below the count.
    ClassLexicon raw(4);
    EXPECT_EQ(ErrorOf([&] { raw.ClassIdToName(0); }), "[ClassLexicon::ClassIdToName] unkown classId");
    EXPECT_EQ(ErrorOf([&] { raw.AddWord("a"); }), "[ClassLexicon::AddWord] unknown class name: a");
    raw.AddWord(Word{1, 3});
    EXPECT_EQ(ErrorOf([&] { Words(raw); }), "[ClassLexicon::ClassIdToName] unkown classId");
    EXPECT_EQ(ErrorOf([] { ClassLexicon(1); }), "[ClassLexicon::ClassLexicon] nrClasses must be >= 2");
    EXPECT_EQ(ErrorOf([] { ClassLexicon(QZ_BPN::ClassTab{{"a", 0}}); }),
              "[ClassLexicon::ClassLexicon] nrClasses must be >= 2");
}

// Three one-position words scoring 0.2, 0.9 and 0.5 (the class values of their classes).
TEST(ClassLexiconFindBestWord, ExamplesOfBothModes) {
    ClassLexicon lexicon(3);
    lexicon.AddWord(Word{0});
    lexicon.AddWord(Word{1});
    lexicon.AddWord(Word{2});
    // Scores are divided by the number of words before the confidence is taken: 0.2 / 3 = 0.0667
    // and 0.9 / 3 = 0.3. It is the word count and not the class count, since the two-word lexicon
    // in the next test divides by 2 with the same three classes.
    const WordMatchTab table = Table({{0.2, 0.9, 0.5}});
    Word best;
    // Word 0 best, runner-up 0.9 (not 0.5): sqrt((0.3 - 0.0667) / (0.3 + 0.0667)) = sqrt(0.7 / 1.1).
    EXPECT_NEAR(lexicon.FindBestWord(table, best, Optimize::OptimizeForMinimum), std::sqrt(0.7 / 1.1), 1e-12);
    EXPECT_EQ(best, Word{0});
    EXPECT_EQ(std::to_string(lexicon.FindBestWord(table, best, Optimize::OptimizeForMinimum)), "0.797724");
    // Word 1 best, runner-up 0.2: sqrt(0.3) (0.3 - 0.0667) / (0.0667 + 0.3).
    const double b = 0.9 / 3, r = 0.2 / 3;
    // The factor sqrt(b) makes the divisor matter here: 0.5477 * 0.2333 / 0.3667 = 0.348551. In
    // the minimum rule the divisor cancels out of the fraction. The runner-up is again the score
    // of the other early word, although word 2 with 0.5 lies nearer to the best.
    EXPECT_NEAR(lexicon.FindBestWord(table, best, Optimize::OptimizeForMaximum), std::sqrt(b) * (b - r) / (r + b), 1e-12);
    EXPECT_EQ(best, Word{1});
    EXPECT_EQ(std::to_string(lexicon.FindBestWord(table, best, Optimize::OptimizeForMaximum)), "0.348551");
}

TEST(ClassLexiconFindBestWord, TiesLengthsAndRepeatedIds) {
    ClassLexicon lexicon(kAbc);
    lexicon.AddWord("a b");
    lexicon.AddWord("b a");
    lexicon.AddWord("c");
    std::string best;
    // Words 0 and 1 both score 0.1 + 0.1: word 1 wins the tie under either mode.
    const WordMatchTab even = Table({{0.1, 0.1, 5}, {0.1, 0.1, 5}});
    // The word "c" scores 5 at its one position plus 1 for the position it lacks, 6 in all, so it
    // stays out of the tie at 0.2.
    lexicon.FindBestWord(even, best, Optimize::OptimizeForMinimum);
    EXPECT_EQ(best, "b a");
    ClassLexicon scores(kAbc);
    scores.AddWord("a b");
    scores.AddWord("b a");
    scores.AddWord("a a");  // as good as the best: does not replace it
    // All three words score 0.5 + 0.5 = 1. Between the first two the later one wins, but the third
    // needs a strictly better score, so the order in which words are added decides ties.
    scores.FindBestWord(Table({{0.5, 0.5, 0}, {0.5, 0.5, 0}}), best, Optimize::OptimizeForMaximum);
    EXPECT_EQ(best, "b a");
    // "c" is short by one position: 1.0 is added for it under both modes. Words beyond the table
    // are scored on its positions only.
    ClassLexicon lengths(kAbc);
    lengths.AddWord("a a a a");
    lengths.AddWord("c");
    Word ids;
    // a a: 0.3 + 0.3 = 0.6; c: 0.5 + 1 = 1.5.
    const WordMatchTab two = Table({{0.3, 0.9, 0.5}, {0.3, 0.9, 0.5}});
    // Two words, so the scores are halved: 0.6 / 2 = 0.3 for the best and 1.5 / 2 = 0.75 for the
    // runner-up.
    EXPECT_NEAR(lengths.FindBestWord(two, ids, Optimize::OptimizeForMinimum), std::sqrt((0.75 - 0.3) / (0.75 + 0.3)),
                1e-12);
    // The whole stored word comes back, all four ids, although only its first two were scored
    // against the two positions.
    EXPECT_EQ(ids, (Word{0, 0, 0, 0}));
    // Maximum: c 1.5 / 2 = 0.75 best, a a 0.3 runner-up; 0.75 stays below the limit of 1.
    EXPECT_NEAR(lengths.FindBestWord(two, ids, Optimize::OptimizeForMaximum),
                std::sqrt(0.75) * (0.75 - 0.3) / (0.3 + 0.75), 1e-12);
    EXPECT_EQ(ids, Word{2});
    // A position naming class 0 twice keeps the later value; class 2 left out keeps its value of
    // the position before.
    WordMatchTab repeated = Table({{0.3, 0.9, 0.5}});
    // The row still holds three pairs, as the class count check demands, though class 2 is
    // missing. For class 0 the 0.2 replaces the 0.8, so "a a" scores 0.3 + 0.2 = 0.5.
    repeated.push_back({{0, 0.8}, {1, 0.1}, {0, 0.2}});
    lengths.FindBestWord(repeated, ids, Optimize::OptimizeForMinimum);  // a a: 0.5, c: 0.5 + 1
    EXPECT_EQ(ids, (Word{0, 0, 0, 0}));
    // Halved for two words: 0.5 / 2 = 0.25 against 1.5 / 2 = 0.75, whose sum is the 1.0 below the
    // fraction.
    EXPECT_NEAR(lengths.FindBestWord(repeated, ids, Optimize::OptimizeForMinimum), std::sqrt((0.75 - 0.25) / 1.0),
                1e-12);
}

TEST(ClassLexiconFindBestWord, LimitsOfTheConfidence) {
    ClassLexicon lexicon(2);
    lexicon.AddWord(Word{0});
    lexicon.AddWord(Word{1});
    Word best;
    // Both scores are 0, so the fraction would be 0 / 0. The comparison with 0.0 would fail on a
    // NaN, so the result must be a plain zero.
    EXPECT_EQ(lexicon.FindBestWord(Table({{0, 0}}), best, Optimize::OptimizeForMinimum), 0.0);
    // Halved, the scores are -0.5 and -1. The square root of a negative best score would be NaN;
    // the confidence must be 0 instead.
    EXPECT_EQ(lexicon.FindBestWord(Table({{-1, -2}}), best, Optimize::OptimizeForMaximum), 0.0);
    // Above 1 after division both are limited to 1: no difference left.
    EXPECT_EQ(lexicon.FindBestWord(Table({{5, 9}}), best, Optimize::OptimizeForMaximum), 0.0);
    // The confidence is 0, as 2.5 and 4.5 are both cut to 1, but a best word is still delivered:
    // zero confidence does not mean that no word was found.
    EXPECT_EQ(best, Word{1});
}

TEST(ClassLexiconFindBestWord, Refusals) {
    ClassLexicon lexicon(kAbc);
    lexicon.AddWord("a");
    // The starting values of best and text are there to show that a refused call leaves its output
    // argument alone.
    Word best{7};
    std::string text = "kept";
    // One word and an empty table break two rules at once; the lexicon size is reported first, so
    // this also fixes the order of the checks.
    EXPECT_EQ(ErrorOf([&] { lexicon.FindBestWord(WordMatchTab{}, best, Optimize::OptimizeForMinimum); }),
              "[ClassLexicon::FindBestWord] size of Lexicon must be > 1");
    lexicon.AddWord("b c");
    EXPECT_EQ(ErrorOf([&] { lexicon.FindBestWord(WordMatchTab{}, best, Optimize::OptimizeForMinimum); }),
              "[ClassLexicon::FindBestWord] size of WordMatchTab must be >= 1");
    EXPECT_EQ(ErrorOf([&] { lexicon.FindBestWord(Table({{1, 2, 3}, {1, 2}}), best, Optimize::OptimizeForMinimum); }),
              "[ClassLexicon::FindBestWord] wrong number of classes in WordMatchTab");
    EXPECT_EQ(ErrorOf([&] { lexicon.FindBestWord(WordMatchTab{{}}, text, Optimize::OptimizeForMinimum); }),
              "[ClassLexicon::FindBestWord] wrong number of classes in WordMatchTab");
    // Three pairs satisfy the count check, but id 3 lies outside 0 to 2, so the ids are checked
    // apart from the length.
    const WordMatchTab outside{{{0, 1.0}, {1, 1.0}, {3, 1.0}}};
    EXPECT_EQ(ErrorOf([&] { lexicon.FindBestWord(outside, best, Optimize::OptimizeForMinimum); }),
              "[ClassLexicon::FindBestWord] class id out of range: 3");
    // AddWord takes ids unchecked. The -4 is found by the search, and not before a table has a
    // second position to score it on.
    lexicon.AddWord(Word{1, -4});
    EXPECT_EQ(ErrorOf([&] { lexicon.FindBestWord(Table({{1, 2, 3}, {1, 2, 3}}), best, Optimize::OptimizeForMinimum); }),
              "[ClassLexicon::FindBestWord] class id out of range: -4");
    // Beyond the table's positions the id is not read.
    EXPECT_EQ(ErrorOf([&] { lexicon.FindBestWord(Table({{1, 2, 3}}), best, Optimize::OptimizeForMinimum); }),
              korv_test::kNoError);
    // The search over one position succeeded: "a" scores 1 while the words starting with id 1
    // score 2. This is the call that replaced the 7.
    EXPECT_EQ(best, (Word{0}));
    EXPECT_EQ(text, "kept");
}

TEST(ClassLexiconFile, BothFormsOfTheExample) {
    ClassLexicon named(kAbc);
    named.AddWord("a b");
    named.AddWord("c a b");
    ClassLexicon raw(3);
    raw.AddWord(Word{0, 1});
    raw.AddWord(Word{2, 0, 1});
    const std::string file = TempFile("example.cl");
    named.WriteToFile(file);
    // The header holds the mark, the class count and the word count. The class table follows as a
    // count with name and id pairs, then one line per word: its length and its names, each
    // followed by a space that belongs to the format.
    EXPECT_EQ(FileText(file), "QZ_CLX 3 2\n3 a 0 b 1 c 2\n2 a b \n3 c a b \n");
    // Starting with two classes shows that reading replaces the class count and table as well as
    // the words.
    ClassLexicon back(2);
    back.ReadFromFile(file);
    EXPECT_EQ(back.NrClasses(), 3);
    EXPECT_EQ(Words(back), (std::vector<std::string>{"a b", "c a b"}));
    raw.WriteToFile(file);
    // Without names the class table is a lone 0, and the word lines hold ids. That 0 tells the
    // reader which form follows.
    EXPECT_EQ(FileText(file), "QZ_CLX 3 2\n0\n2 0 1 \n3 2 0 1 \n");
    back.ReadFromFile(file);  // the named lexicon turns raw
    EXPECT_EQ(back.GetWord(1), (Word{2, 0, 1}));
    EXPECT_EQ(ErrorOf([&] { back.ClassIdToName(0); }), "[ClassLexicon::ClassIdToName] unkown classId");
    std::filesystem::remove(file);
}

TEST(ClassLexiconFile, EmptyWordsLineEndsAndIgnoredCounts) {
    const std::string file = TempFile("forms.cl");
    ClassLexicon named(kAbc);
    named.AddWord("");
    named.AddWord("b");
    named.WriteToFile(file);
    EXPECT_EQ(FileText(file), "QZ_CLX 3 2\n3 a 0 b 1 c 2\n0 \n1 b \n");
    ClassLexicon back(2);
    back.ReadFromFile(file);
    EXPECT_EQ(Words(back), (std::vector<std::string>{"", "b"}));
    ClassLexicon raw(5);
    raw.AddWord(Word{});
    raw.WriteToFile(file);
    back.ReadFromFile(file);
    EXPECT_EQ(back.GetWord(0), Word{});
    // A named word line's count is ignored; CR before a line end is dropped; blank lines before
    // the start mark are white space; repeated words are read once.
    WriteText(file, "\n\n QZ_CLX 3 3\r\n3 a 0 b 1 c 2\r\n5 a b\r\n1 a b\r\n0 c\r\n");
    // The first two word lines both give "a b", and "0 c" gives "c" despite its count of 0, so
    // three counted lines leave two words.
    back.ReadFromFile(file);
    EXPECT_EQ(Words(back), (std::vector<std::string>{"a b", "c"}));
    std::filesystem::remove(file);
}

TEST(ClassLexiconFile, RefusalsAndTheStateTheyLeave) {
    const std::string file = TempFile("bad.cl");
    struct Case {
        std::string text;
        std::string error;
        int classes;  // afterwards
        std::vector<std::string> words;
    };
    const std::string bad = "[ClassLexicon::ReadFromFile] invalid nr of elms for cl file";
    const std::string mark = "[ClassLexicon::ReadFromFile] invalid start mark for cl file";
    // A fault up to and including the class table leaves the old two classes and "x y". After it
    // the new class count stands, together with the words read before the fault. A file that
    // announces two words and holds one therefore fails but keeps that one, while a word count of
    // -4 reads no words and is no error.
    const std::vector<Case> cases{
        {"", mark, 2, {"x y"}},
        {"QZ_CLXx 3 0\n0\n", mark, 2, {"x y"}},
        {"QZ_CLX 3\n", bad, 2, {"x y"}},
        {"QZ_CLX 1 0\n0\n", bad, 2, {"x y"}},
        {"QZ_CLX 3 1\nz\n", "[operator>> ClassTab] read size from inputstream failed", 2, {"x y"}},
        {"QZ_CLX 3 2\n0\n2 0 1 \n", bad, 3, {"x"}},
        {"QZ_CLX 3 2\n0\n2 0 x \n1 1 \n", bad, 3, {"x"}},
        {"QZ_CLX 3 2\n0\n-1 \n", bad, 3, {}},
        {"QZ_CLX 3 2\n0\n2000000000 1 2\n", bad, 3, {}},
        {"QZ_CLX 3 2\n2 a 0 b 1\n1 a \n1 d \n", "[ClassLexicon::AddWord] unknown class name: d", 3, {"a"}},
        {"QZ_CLX 3 -4\n0\n", korv_test::kNoError, 3, {}},
    };
    for (const Case& c : cases) {
        // Each case needs a fresh lexicon, because a failed read can leave it partly replaced.
        ClassLexicon lexicon(QZ_BPN::ClassTab{{"x", 0}, {"y", 1}});
        lexicon.AddWord("x y");
        WriteText(file, c.text);
        EXPECT_EQ(ErrorOf([&] { lexicon.ReadFromFile(file); }), c.error) << c.text;
        EXPECT_EQ(lexicon.NrClasses(), c.classes) << c.text;
        std::vector<std::string> words;
        // Raw words show as their ids.
        for (int i = 0; i < lexicon.NrWords(); ++i) {
            std::string w;
            for (int id : lexicon.GetWord(i)) {
                std::string name = std::to_string(id);
                // A raw lexicon throws for every id, so the number set just above stays as the
                // text.
                try {
                    name = lexicon.ClassIdToName(id);
                } catch (const std::exception&) {
                }
                w += (w.empty() ? "" : " ") + name;
            }
            words.push_back(w);
        }
        // For this case and the next the words column of the table does not apply: both files are
        // raw, so their words show as ids and are compared here.
        if (c.text == "QZ_CLX 3 2\n0\n2 0 1 \n") {
            EXPECT_EQ(words, std::vector<std::string>{"0 1"});
        } else if (c.text == "QZ_CLX 3 2\n0\n2 0 x \n1 1 \n") {
            EXPECT_EQ(words, std::vector<std::string>{"0 0"});  // the id that cannot be read stays 0
        } else {
            EXPECT_EQ(words, c.words) << c.text;
        }
    }
    ClassLexicon lexicon(2);
    EXPECT_EQ(ErrorOf([&] { lexicon.ReadFromFile("/nonexistent/a.cl"); }),
              "[ClassLexicon::ReadFromFile] unable to open file /nonexistent/a.cl");
    EXPECT_EQ(ErrorOf([&] { lexicon.WriteToFile("/nonexistent/a.cl"); }),
              "[ClassLexicon::WriteToFile] unable to open file /nonexistent/a.cl");
    // A word added by an id without a name: the lines before it, its count and its names up to
    // that id stay in the file.
    ClassLexicon named(kAbc);
    named.AddWord("c");
    named.AddWord(Word{0, 1, 7, 2});
    EXPECT_EQ(ErrorOf([&] { named.WriteToFile(file); }), "[ClassLexicon::ClassIdToName] unkown classId");
    // Words are written straight to the target, so the failure at id 7 leaves the count 4 and "a b
    // " without a line end, and id 2 is not reached.
    EXPECT_EQ(FileText(file), "QZ_CLX 3 2\n3 a 0 b 1 c 2\n1 c \n4 a b ");
    std::filesystem::remove(file);
}

TEST(ClassLexiconFileFuzz, MutatedFilesReadOrFailCleanly) {
    const std::string file = TempFile("fuzz.cl");
    const std::vector<std::string> valid{"QZ_CLX 3 3\n3 a 0 b 1 c 2\n2 a b \n3 c a b \n0 \n",
                                         "QZ_CLX 4 3\n0\n2 0 1 \n3 2 0 3 \n1 1 \n"};
    static const std::vector<std::string> numbers{"2147483647", "-1", "0", "99999999999", "-2147483648", "1000000"};
    // The fixed seed gives the same 4000 files on every run, so a failing one can be produced
    // again.
    std::mt19937 gen(99);
    for (int i = 0; i < 4000; ++i) {
        std::string text = valid[static_cast<std::size_t>(i) % valid.size()];
        // One to four edits per file. The test for empty text must stay in the condition, since a
        // cut at 0 would make the next gen() % text.size() divide by zero.
        for (int e = 0, edits = 1 + static_cast<int>(gen() % 4); e < edits && !text.empty(); ++e) {
            const std::size_t at = gen() % text.size();
            switch (gen() % 5) {
                case 0: text[at] = static_cast<char>(gen() % 256); break;
                // The modulus 14 is the length of this character list and must change with it.
                case 1: text.insert(at, 1, "0123456789 \n\r-"[gen() % 14]); break;
                case 2: text.erase(at, 1 + gen() % 6); break;
                case 3: text.insert(at, numbers[gen() % numbers.size()] + " "); break;
                default: text.resize(at); break;
            }
        }
        WriteText(file, text);
        ClassLexicon lexicon(2);
        try {
            lexicon.ReadFromFile(file);
        } catch (const std::exception& e) {
            // The lexicon's own errors start with a bracket, so a standard exception such as a
            // failed allocation after a huge count makes the test fail here.
            ASSERT_EQ(e.what()[0], '[') << e.what();
        }
        // Whatever was read, the best word is found or refused, never read out of its tables.
        if (lexicon.NrWords() >= 2 && lexicon.NrClasses() <= 16) {
            WordMatchTab table(3);
            for (auto& position : table)
                for (int id = 0; id < lexicon.NrClasses(); ++id) position.emplace_back(id, 0.5);
            Word best;
            try {
                lexicon.FindBestWord(table, best, Optimize::OptimizeForMinimum);
            } catch (const std::exception& e) {
                ASSERT_EQ(e.what()[0], '[') << e.what();
            }
        }
    }
    std::filesystem::remove(file);
}

}  // namespace
