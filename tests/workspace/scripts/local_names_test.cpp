// The "$$" names of a script line, prepared in one pass, against the plain definition: replace
// each occurrence in the line itself and search on two characters after it.

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/word_text.h"
#include "tests/interpreter/interpreter_test_support.h"

namespace {

using QZ_Korvcore_V3::KorvsysCmdInt;

// The definition, with a counter of its own that starts where a fresh workspace's does.
std::string PlainLocalNames(std::string line, int& counter, std::map<std::string, std::string>& names) {
    for (std::size_t pos = line.find("$$"); pos != std::string::npos; pos = line.find("$$", pos + 2)) {
        if (pos + 2 < line.size() && line[pos + 2] == ' ') throw std::runtime_error("no name");
        std::string written = QZ_Util::FirstWord(line.substr(pos + 2));
        written = written.substr(0, written.find(','));
        written = written.substr(0, written.find(')'));
        std::string localName = written, indexPart;
        if (const std::size_t bracket = written.find('['); bracket != std::string::npos) {
            if (written.find(']', bracket) == std::string::npos) throw std::runtime_error("no ]");
            localName = written.substr(0, bracket);
            indexPart = written.substr(bracket);
        } else {
            while (written.size() > 1 && written.back() == ']') written.pop_back();
            localName = written;
        }
        auto entry = names.find(localName);
        if (entry == names.end()) entry = names.emplace(localName, localName + "_" + std::to_string(++counter)).first;
        line.replace(pos + 1, 1 + written.size(), entry->second + indexPart);
    }
    return line;
}

// The prepared line, or the kind of error.
std::string Prepared(KorvsysCmdInt& ws, const std::string& line, std::map<std::string, std::string>& names) {
    std::vector<std::string> lines{line};
    try {
        ws.PreProcessScript("", lines, names);
    } catch (const std::exception& e) {
        const std::string text = e.what();
        return text.find("no name") != std::string::npos ? "! no name" : "! no ]";
    }
    return lines.front();
}

std::string PlainPrepared(const std::string& line, int& counter, std::map<std::string, std::string>& names) {
    try {
        return PlainLocalNames(line, counter, names);
    } catch (const std::exception& e) {
        return std::string("! ") + e.what();
    }
}

TEST(ScriptLocalNames, AgreeWithThePlainDefinition) {
    const std::vector<std::string> lines = {
        "$$n = $$n + 1",
        "$$a[$$i] = $$a[1] $$i,x",
        "return $$v $$w &$$n",
        "$$a$$b = 1",          // a name holding "$$": its replacement is searched again
        "$$a$$b]] x",          // trailing brackets cut, left in the line
        "$$$x $$$$y",          // runs of dollars
        "$$\tx and $$\ny",     // white space other than a blank before the name
        "f($$x,$$y)",          // cut before "," and ")"
        "$$a[$$b[$$c]]",       // nested index parts
        "$$]",                 // a name of one bracket
        "$$",                  // nothing after
        "x $$ y",              // a blank after: the error
        "$$a[f(1)] = 2",       // the bracket cut at ")": the error
        "$$,x $$) $$",         // empty names
    };
    auto ws = korv_test::MakeWorkspace();
    std::map<std::string, std::string> names, plainNames;
    int counter = 0;
    for (const std::string& line : lines)
        EXPECT_EQ(Prepared(*ws, line, names), PlainPrepared(line, counter, plainNames)) << line;
    EXPECT_EQ(names, plainNames);
}

TEST(ScriptLocalNames, AgreeWithThePlainDefinitionOnRandomLines) {
    std::mt19937 random(76);
    const std::string alphabet = "$$$$ab[]]),\t";
    auto ws = korv_test::MakeWorkspace();
    std::map<std::string, std::string> names, plainNames;
    int counter = 0;
    for (int n = 0; n < 3000; ++n) {
        std::string line;
        const int length = static_cast<int>(random() % 24);
        for (int k = 0; k < length; ++k) line += alphabet[random() % alphabet.size()];
        ASSERT_EQ(Prepared(*ws, line, names), PlainPrepared(line, counter, plainNames)) << line;
    }
    EXPECT_EQ(names, plainNames);
}

TEST(ScriptLocalNames, AWrittenNameHasABoundedLength) {
    auto ws = korv_test::MakeWorkspace();
    std::map<std::string, std::string> names;
    const std::string longest(KorvsysCmdInt::kMaxLocalNameLength, 'n');
    std::vector<std::string> lines{"x", "$$" + longest + " = 1"};
    ws->PreProcessScript("", lines, names);
    EXPECT_EQ(lines[1], "$" + longest + "_1 = 1");
    lines = {"x", "y", "$$" + longest + "n = 1"};
    EXPECT_EQ(korv_test::ErrorOf<std::exception>([&] { ws->PreProcessScript("", lines, names); }),
              "[PreProcessScript] local var $$ name longer than 255 characters 3");
}

}  // namespace
