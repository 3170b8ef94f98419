#pragma once
// Transcript files: requests and the exact answers a workspace gives them (format in README.md).
// Parsing and answer matching only; how requests reach a workspace is the runner's business, so
// the in-process runner and the end-to-end client share these files.

#include <istream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace korv_transcript {

// The workspace a section runs against; the defaults are the server's.
struct WorkspaceSettings {
    int maxHistorySize = 0;
    bool echoOn = false;
    bool debug = false;
};

// A file the server's working folder holds after a request: its exact bytes, or no such file.
struct FileCheck {
    int line = 0;
    std::string name;
    std::optional<std::string> content;  // nullopt: the file must not exist
    std::string sameAs;                  // when not empty: the file holds the bytes of this one
};

struct Case {
    int line = 0;  // of the request's first line
    std::string request;
    std::string answer;  // expected; for an error the error text and "\n"
    bool error = false;
    std::optional<std::string> console;  // expected standard output, when the file gives it
    std::vector<FileCheck> files;        // checked after the answer, in their order
};

// A run of cases against one fresh workspace.
struct Section {
    int line = 0;
    WorkspaceSettings settings;
    std::vector<Case> cases;
};

struct Transcript {
    std::string fileName;
    std::vector<Section> sections;
};

// A malformed transcript: the message names the file and the line.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Transcript ParseTranscript(std::istream& in, const std::string& fileName);
Transcript ReadTranscriptFile(const std::string& path);

// True when `actual` equals `expected`, where "{* us}" in `expected` stands for any elapsed-time
// suffix ("{" + duration text + "}") and "<* us>" for a duration text alone ("1,234.567 us").
bool AnswerMatches(const std::string& expected, const std::string& actual);

// The text with its line ends and other control characters made visible, for failure reports.
std::string Visible(const std::string& text);

// The failures of a case's file checks against the working folder `folder`, one report each.
std::vector<std::string> FileCheckFailures(const Case& c, const std::string& folder);

}  // namespace korv_transcript
