#pragma once
// Rules the class set, classifier and blob matcher windows share: numbers read from edits and
// answers, captions made from paths, the picture box fitted to an image's shape, and the
// request that loads a script file into the server.

#include <cstdint>
#include <string>
#include <vector>

namespace Korvane {

// The integer the text holds, or `fallback` when it holds none (also beyond 32 bits).
std::int32_t IntOr(const std::string& text, std::int32_t fallback);
// A finite decimal number; EConvertError ("'x' is not a valid floating point value") otherwise.
double FiniteNumber(const std::string& text);

// A file name the server is to open: absolute (a relative one is taken from Korvane's current
// folder); a name that is absolute already, also in the "C:\\" form, is kept.
std::string ServerPath(const std::string& path);
// The text in double quotes, with a backslash before every inner double quote: a name sent as
// one word whatever it holds.
std::string InDoubleQuotes(const std::string& text);
// The file's name without its folders ("/" and "\" both end a folder).
std::string WithoutFolder(const std::string& path);
// "<file name><gap><the caption without its first word>": a caption that follows a new name.
std::string RenamedCaption(const std::string& path, const std::string& gap, const std::string& caption);

struct BoxSize {
    std::int32_t height = 0;
    std::int32_t width = 0;
};
// The picture box of designed size `box` fitted to an image of height x width, with integer
// division: a tall image keeps the box's height, any other its width; no side below 1.
BoxSize FitPictureBox(std::int64_t height, std::int64_t width, BoxSize box);

// A class table answer ("n", then name and index pairs) as names by index: n names (no more than
// the pairs that came); a pair whose index lies outside 0 .. n - 1 is ignored, an index that is
// no integer raises EConvertError.
std::vector<std::string> ClassNamesByIndex(std::string answer);
// The name at the index, "" outside the table.
std::string ClassNameAt(const std::vector<std::string>& names, std::int64_t index);
// Up to `count` lines taken from the text (empty lines count), fewer when it ends first.
std::vector<std::string> RecordLines(std::string& text, std::int64_t count);
// A count an answer gives for entries of `wordsPerEntry` words: no more than the words that
// follow can fill, and at least 1 (a grid keeps one data row).
int BoundedCount(std::int64_t count, const std::string& text, int wordsPerEntry);

// Sets a flag for the guard's lifetime: a loop on the stack marks its run.
class ScopedFlag {
public:
    explicit ScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~ScopedFlag() { flag_ = false; }
    ScopedFlag(const ScopedFlag&) = delete;
    ScopedFlag& operator=(const ScopedFlag&) = delete;

private:
    bool& flag_;
};

// The request that loads a script file as the server's script `name`: "laddscript" naming the
// file when the server can read it, else "setscript" with the text read here (a missing file
// raises EServerInterface "script file does not exists: <file>").
std::string ScriptLoadRequest(bool serverOnThisMachine, const std::string& name, const std::string& file);

}  // namespace Korvane
