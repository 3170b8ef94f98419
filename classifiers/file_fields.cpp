/*
 * Lets file readers compare a count with what the stream still holds before acting on it, and
 * gives writers one number format. PeekInteger builds on CharsLeft, whose result feeds
 * CountExceeds.
 */
#include "classifiers/file_fields.h"

#include <charconv>

#include "classifiers/nn_error.h"
#include "base/word_reader.h"

namespace QZ_BPN {

// Seeks on the buffer rather than the stream, so no stream flag changes, and returns to the
// starting position.
std::int64_t CharsLeft(std::istream& is) {
    std::streambuf* sb = is.rdbuf();
    if (sb == nullptr) return -1;
    const std::streampos here = sb->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return -1;
    const std::streampos end = sb->pubseekoff(0, std::ios::end, std::ios::in);
    sb->pubseekpos(here, std::ios::in);
    if (end == std::streampos(-1) || end < here) return -1;
    return static_cast<std::int64_t>(end - here);
}

bool CountExceeds(std::int64_t charsLeft, double count, double minChars) {
    // A count of 1000 at 2 characters each needs 2000, which exceeds 1500 left.
    return charsLeft >= 0 && count * minChars > static_cast<double>(charsLeft);
}

void FailCountExceeds(const std::string& operation, const std::string& field, std::int64_t count) {
    Fail(operation, field + " " + std::to_string(count) + " exceeds the file");
}

bool PeekInteger(std::istream& is, std::int64_t& value, std::int64_t& charsAfter) {
    std::streambuf* sb = is.rdbuf();
    if (sb == nullptr || !is.good()) return false;
    const std::streampos here = sb->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here == std::streampos(-1)) return false;
    const bool read = static_cast<bool>(is >> value);
    charsAfter = CharsLeft(is);
    // Reading may set end or fail flags; the stream was good on entry, so clearing drops only
    // those.
    is.clear();
    sb->pubseekpos(here, std::ios::in);
    return read;
}

std::istream& ReadPresentWord(std::istream& is, std::string& word) {
    word.clear();
    // Skipping white space up to the end sets only the end flag, hence the explicit failbit.
    if (!(is >> std::ws).good()) {
        is.setstate(std::ios::failbit);
        return is;
    }
    return QZ_Util::ReadWord(is, word);
}

void WriteFileDouble(std::ostream& os, double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 6);
    os.write(text, result.ptr - text);
}

std::string FileText(const std::string& text) { return text.empty() ? "\"\"" : QZ_Util::Quote(text); }

// The initialisers save the old format before the body changes it; without a floatfield flag,
// doubles print in general notation.
FileNumberFormat::FileNumberFormat(std::ostream& os) : os(os), flags(os.flags()), precision(os.precision()) {
    os.unsetf(std::ios::floatfield);
    os.precision(6);
}

FileNumberFormat::~FileNumberFormat() {
    os.flags(flags);
    os.precision(precision);
}

}  // namespace QZ_BPN
