#pragma once
// Helpers of the class-set and network file readers and writers: what a stream still holds, the
// refusal of a count the rest of a file cannot hold, words that must be present, and the number
// format the files are written in.

#include <cstdint>
#include <ios>
#include <istream>
#include <ostream>
#include <string>

namespace QZ_BPN {

// The characters the stream can still deliver; -1 when it cannot tell (not seekable). The
// stream's state is left as it was.
std::int64_t CharsLeft(std::istream& is);

// True when `count` entries of at least `minChars` characters each cannot fit in `charsLeft`
// characters (never when the stream could not tell: charsLeft < 0).
bool CountExceeds(std::int64_t charsLeft, double count, double minChars);

// "[<operation>] <field> <count> exceeds the file", raised (or deferred in a parallel region).
void FailCountExceeds(const std::string& operation, const std::string& field, std::int64_t count);

// Reads the integer that comes next and puts the stream back where it was, so that the reader of
// the field can still take it; charsAfter is what the stream holds after the integer. False
// when none can be read (or the stream cannot seek back).
bool PeekInteger(std::istream& is, std::int64_t& value, std::int64_t& charsAfter);

// ReadWord, and a word that is not there at all (nothing but white space up to the end) leaves
// the stream failed; a pair of double quotes still reads as the empty word.
std::istream& ReadPresentWord(std::istream& is, std::string& word);

// A text field of a file: a pair of double quotes for the empty text, else Quote of the text.
std::string FileText(const std::string& text);

// A double of a file in the general notation with six significant digits: what a stream of
// precision 6 writes (printf's "%.6g"), written without the stream's formatting machinery.
void WriteFileDouble(std::ostream& os, double value);

// Doubles in the general notation with six significant digits while it lives; the stream's own
// format comes back afterwards.
class FileNumberFormat {
public:
    explicit FileNumberFormat(std::ostream& os);
    ~FileNumberFormat();
    FileNumberFormat(const FileNumberFormat&) = delete;
    FileNumberFormat& operator=(const FileNumberFormat&) = delete;

private:
    std::ostream& os;
    std::ios_base::fmtflags flags;
    std::streamsize precision;
};

}  // namespace QZ_BPN
