/*
 * Parses transcript text into sections of cases and compares expected results with actual ones.
 * Parser goes line by line through a small state machine: text gathers in a buffer and is stored
 * in the latest case once a later marker, or the end of the input, closes it. AnswerMatches then
 * walks expected and actual text in step, letting placeholders stand for durations, while
 * FileCheckFailures compares files byte for byte. A Parser serves one Parse call, because its
 * transcript is moved out at the end.
 */
#include "tests/transcript/transcript.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace korv_transcript {

namespace {

constexpr std::string_view kTimePlaceholder = "{* us}";
// A duration as the timer writes it outside the elapsed-time suffix (the recorder's report).
constexpr std::string_view kDurationPlaceholder = "<* us>";

// Request means that request lines were read but no answer yet. Answer and Console gather lines in
// block, File gathers decoded bytes in fileText, and Idle accepts no text but empty lines.
enum class State { Idle, Request, Answer, Console, File };

// A marker is the character alone or followed by a space, so ">x" is ordinary text.
bool IsRequestLine(const std::string& line) { return line == ">" || line.starts_with("> "); }
bool IsErrorLine(const std::string& line) { return line == "!" || line.starts_with("! "); }
std::string AfterMarker(const std::string& line) { return line.size() > 2 ? line.substr(2) : std::string(); }

class Parser {
public:
    explicit Parser(std::string fileName) { transcript.fileName = std::move(fileName); }

    Transcript Parse(std::istream& in) {
        // Cases ahead of any @workspace line need a section too; it starts with the default
        // settings.
        transcript.sections.push_back(Section{1, {}, {}});
        std::string line;
        while (std::getline(in, line)) {
            ++lineNr;
            // Files with CR LF line ends parse like those with LF alone.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            Take(line);
        }
        // No marker follows the last block, so the end of input has to reject an unfinished case
        // or file and store the pending text itself.
        if (state == State::Request) Fail("request without an expected answer");
        if (state == State::File) Fail("@file without @end");
        CloseBlock();
        return std::move(transcript);
    }

private:
    [[noreturn]] void Fail(const std::string& message) const {
        throw FormatError(transcript.fileName + ":" + std::to_string(lineNr) + ": " + message);
    }

    // The current section must have a case already. The reference holds until the next case or
    // section is added.
    Case& LastCase() { return transcript.sections.back().cases.back(); }

    void Take(const std::string& line) {
        // This test comes first so that content lines starting with >, # or @ are taken as
        // content. A content line reading @end can be written \x40end.
        if (state == State::File) {
            if (line == "@end") {
                LastCase().files.back().content = fileText;
                state = State::Idle;
            } else {
                fileText += FileLine(line);
            }
            return;
        }
        if (IsRequestLine(line)) {
            // Successive request lines form one request, joined by line feeds with none at the
            // end: "> a" and "> b" give "a\nb".
            if (state == State::Request) {
                LastCase().request += "\n" + AfterMarker(line);
                return;
            }
            // Closing must come before the new case is added, as CloseBlock writes to the last
            // case.
            CloseBlock();
            transcript.sections.back().cases.push_back(Case{lineNr, AfterMarker(line), {}, false, {}, {}});
            state = State::Request;
            return;
        }
        if (line.starts_with("#")) {
            if (state == State::Request) Fail("comment between a request and its answer");
            CloseBlock();
            return;
        }
        if (line.starts_with("@")) {
            Directive(line);
            return;
        }
        // The first line after the request decides whether an error is expected; a later line
        // starting with "! " is plain answer text. An empty first line also moves on to Answer,
        // which is how an empty answer is written.
        if (state == State::Request) {
            state = State::Answer;
            if (IsErrorLine(line)) {
                LastCase().error = true;
                block.push_back(AfterMarker(line));
                return;
            }
        }
        if (state == State::Idle) {
            if (!line.empty()) Fail("answer line without a request");
            return;
        }
        // One leading backslash is dropped, so "\> x" stands for an answer line "> x" that would
        // otherwise start a new request. Setting kept after the push protects this line and those
        // before it from trimming.
        block.push_back(line.starts_with("\\") ? line.substr(1) : line);
        if (line.starts_with("\\")) kept = block.size();
    }

    void Directive(const std::string& line) {
        if (state == State::Request) Fail("directive between a request and its answer");
        // Stores the answer gathered so far while state still tells where it belongs. It also lets
        // a second @console for the same case be noticed below, since the first is then stored.
        CloseBlock();
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "@console") {
            if (transcript.sections.back().cases.empty() || LastCase().console) Fail("@console without a request");
            state = State::Console;
            return;
        }
        if (word == "@file" || word == "@nofile" || word == "@samefile") {
            if (transcript.sections.back().cases.empty()) Fail(word + " without a request");
            // For @nofile the content stays unset, which means that the file must not exist; for
            // @file it is filled in at @end. Names end at white space.
            FileCheck check;
            check.line = lineNr;
            if (!(words >> check.name)) Fail(word + " without a file name");
            if (word == "@samefile" && !(words >> check.sameAs)) Fail("@samefile without a second file name");
            LastCase().files.push_back(check);
            if (word == "@file") {
                fileText.clear();
                state = State::File;
            }
            return;
        }
        if (word != "@workspace") Fail("unknown directive " + word);
        // A section without cases is reused, so an @workspace at the top of the file does not
        // leave an empty section before it.
        if (!transcript.sections.back().cases.empty()) transcript.sections.push_back(Section{});
        Section& section = transcript.sections.back();
        section.line = lineNr;
        // Settings start from the defaults again and are not inherited from the section before.
        section.settings = WorkspaceSettings{};
        while (words >> word) Setting(section.settings, word);
    }

    void Setting(WorkspaceSettings& settings, const std::string& word) {
        // Without an equals sign the whole word is the key and the value is empty, which no
        // setting accepts.
        const auto eq = word.find('=');
        const std::string key = word.substr(0, eq);
        const std::string value = eq == std::string::npos ? std::string() : word.substr(eq + 1);
        if (key == "maxhistory") {
            try {
                // When stoi finds no number or one out of range, it throws, and the empty handler
                // leads on to the common Fail below.
                settings.maxHistorySize = std::stoi(value);
                return;
            } catch (const std::exception&) {
            }
        } else if (key == "echo" && (value == "EchoOn" || value == "EchoOff")) {
            settings.echoOn = value == "EchoOn";
            return;
        } else if (key == "debug" && (value == "on" || value == "off")) {
            settings.debug = value == "on";
            return;
        }
        Fail("bad workspace setting " + word);
    }

    // Trailing empty lines only separate cases, unless written as a lone backslash: an error text
    // may end in a line end of its own.
    void CloseBlock() {
        // With "a" and two empty lines the text becomes "a\n". If the first of those two is a lone
        // backslash, kept is 2 and the text becomes "a\n\n".
        if (state == State::Answer || state == State::Console) {
            while (block.size() > kept && block.back().empty()) block.pop_back();
            std::string text;
            for (const auto& l : block) text += l + "\n";
            if (state == State::Answer) {
                LastCase().answer = text;
            } else {
                LastCase().console = text;
            }
        }
        block.clear();
        kept = 0;
        state = State::Idle;
    }

    // One line of a file's content: its text and a line feed, with \xNN a byte, \t a tab and a
    // doubled backslash one backslash; a lone backslash at its end leaves the line feed out.
    std::string FileLine(const std::string& line) const {
        std::string bytes;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] != '\\') {
                bytes += line[i];
                continue;
            }
            // The early return skips the line feed added below.
            if (i + 1 == line.size()) return bytes;
            const char e = line[++i];
            if (e == '\\') {
                bytes += '\\';
            } else if (e == 't') {
                // Here i stands on the x, so i + 2 must still be inside the line for both digits
                // to exist. The casts matter because isxdigit is undefined for negative char
                // values.
                bytes += '\t';
            } else if (e == 'x' && i + 2 < line.size() && std::isxdigit(static_cast<unsigned char>(line[i + 1])) &&
                       std::isxdigit(static_cast<unsigned char>(line[i + 2]))) {
                // Two checked hex digits give 0 to 255, so stoi cannot throw here.
                bytes += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                Fail("bad escape in a file line");
            }
        }
        return bytes + "\n";
    }

    Transcript transcript;
    std::string fileText;
    State state = State::Idle;
    std::vector<std::string> block;
    std::size_t kept = 0;  // lines up to the last escaped one stay
    int lineNr = 0;
};

bool IsDurationChar(char c) { return std::isdigit(static_cast<unsigned char>(c)) || c == ',' || c == '.'; }

// Length of "<duration> us" at `pos` of `text`, or 0.
std::size_t DurationAt(const std::string& text, std::size_t pos) {
    // The text must start with a digit; then digits, commas and points are taken as far as they
    // go. "1,234.567 us" gives 9 + 3 = 12.
    std::size_t end = pos;
    if (end >= text.size() || !std::isdigit(static_cast<unsigned char>(text[end]))) return 0;
    while (end < text.size() && IsDurationChar(text[end])) ++end;
    if (text.compare(end, 3, " us") != 0) return 0;
    return end + 3 - pos;
}

// Length of "{<duration> us}" at `pos` of `text`, or 0.
std::size_t TimeSuffixAt(const std::string& text, std::size_t pos) {
    if (pos >= text.size() || text[pos] != '{') return 0;
    // Like DurationAt but with both braces counted: "{12.5 us}" gives 1 + 4 + 4 = 9.
    std::size_t end = pos + 1;
    if (end >= text.size() || !std::isdigit(static_cast<unsigned char>(text[end]))) return 0;
    while (end < text.size() && IsDurationChar(text[end])) ++end;
    if (text.compare(end, 4, " us}") != 0) return 0;
    return end + 4 - pos;
}

}  // namespace

Transcript ParseTranscript(std::istream& in, const std::string& fileName) { return Parser(fileName).Parse(in); }

Transcript ReadTranscriptFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Reported as a FormatError, so the caller handles an unreadable file like a malformed one.
    if (!in) throw FormatError(path + ": cannot open transcript");
    return ParseTranscript(in, path);
}

bool AnswerMatches(const std::string& expected, const std::string& actual) {
    std::size_t e = 0;
    std::size_t a = 0;
    while (true) {
        const auto braced = expected.find(kTimePlaceholder, e);
        const auto bare = expected.find(kDurationPlaceholder, e);
        // npos is the largest value, so min picks the nearer placeholder, or npos when neither is
        // left.
        const auto placeholder = std::min(braced, bare);
        const std::size_t literal = (placeholder == std::string::npos ? expected.size() : placeholder) - e;
        // A too short actual text compares unequal here. Since a grows by matched lengths alone,
        // it stays within actual and compare does not throw.
        if (actual.compare(a, literal, expected, e, literal) != 0) return false;
        e += literal;
        a += literal;
        // All expected text is used up, so anything left in actual is a mismatch.
        if (placeholder == std::string::npos) return a == actual.size();
        if (placeholder == braced) {
            const std::size_t suffix = TimeSuffixAt(actual, a);
            if (suffix == 0) return false;
            // The two positions advance by different lengths: for "ok {* us}\n" against "ok {12.5
            // us}\n" both stand at 3, then e moves to 9 and a to 12, and the final line feed
            // matches.
            e += kTimePlaceholder.size();
            a += suffix;
        } else {
            const std::size_t duration = DurationAt(actual, a);
            if (duration == 0) return false;
            e += kDurationPlaceholder.size();
            a += duration;
        }
    }
}

namespace {
std::optional<std::string> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // nullopt tells a file that cannot be opened from an empty one, which gives an empty string.
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
}  // namespace

std::vector<std::string> FileCheckFailures(const Case& c, const std::string& folder) {
    std::vector<std::string> failures;
    for (const FileCheck& check : c.files) {
        const std::string where = ":" + std::to_string(check.line) + ": file " + check.name;
        const std::optional<std::string> bytes = FileBytes(folder + "/" + check.name);
        // Tested first because a @samefile check has no content either and would otherwise demand
        // that the file be absent. Two missing files do not count as equal.
        if (!check.sameAs.empty()) {
            const std::optional<std::string> other = FileBytes(folder + "/" + check.sameAs);
            if (!bytes || !other || *bytes != *other) failures.push_back(where + " differs from " + check.sameAs + "\n");
        } else if (!check.content) {
            if (bytes) failures.push_back(where + " exists\n");
        } else if (!bytes) {
            failures.push_back(where + " is missing\n");
        } else if (*bytes != *check.content) {
            failures.push_back(where + " differs\n--- expected\n" + Visible(*check.content) + "--- actual\n" +
                               Visible(*bytes) + "---\n");
        }
    }
    return failures;
}

std::string Visible(const std::string& text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n') {
            // The real line feed follows the visible one, so the report keeps the line structure
            // of the text.
            shown += "\\n\n";
        } else if (c == '\r') {
            shown += "\\r";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // The cast keeps bytes from 0x80 up out of this branch where char is signed; they pass
            // unchanged. Byte 1 becomes \x01.
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            shown += hex;
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace korv_transcript
