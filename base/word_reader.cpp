#include "base/word_reader.h"

#include "base/char_class.h"

namespace QZ_Util {

namespace {
enum class ReadState { BeforeWord, PlainWord, QuotedWord, AfterBackslash, Done };
}

std::istream& ReadWord(std::istream& is, std::string& word) {
    std::string collected;
    ReadState state = ReadState::BeforeWord;
    int c = is.get();
    bool putBack = true;
    // The character in hand is handled first; then the next one is taken only when the
    // input has one, so a word that ends the input leaves end-of-file but not failure.
    while (is.good() && state != ReadState::Done) {
        const char ch = static_cast<char>(c);
        switch (state) {
        case ReadState::BeforeWord:
            if (ch == '"') {
                state = ReadState::QuotedWord;
            } else if (!IsCSpace(ch)) {
                collected += ch;
                state = ReadState::PlainWord;
            }
            break;
        case ReadState::PlainWord:
            if (IsCSpace(ch)) state = ReadState::Done;
            else collected += ch;
            break;
        case ReadState::QuotedWord:
            if (ch == '"') state = ReadState::Done;
            else if (ch == '\\') state = ReadState::AfterBackslash;
            else collected += ch;
            break;
        case ReadState::AfterBackslash:
            if (ch == '"') {
                collected += '"';
            } else {
                collected += '\\';
                is.putback(ch);  // read again as an ordinary character of the quoted word
            }
            state = ReadState::QuotedWord;
            break;
        case ReadState::Done:
            break;
        }
        if (is.peek() == std::char_traits<char>::eof()) {
            putBack = false;
            break;
        }
        c = is.get();
    }
    // After the delimiter one character too many has been taken: return it.
    if (putBack) is.putback(static_cast<char>(c));
    word = Unquote(std::move(collected));
    return is;
}

std::string Quote(const std::string& text) {
    if (text.find_first_of("\n\t\r\" ") == std::string::npos) return text;
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted += '"';
    for (char ch : text) {
        if (ch == '"') quoted += '\\';
        quoted += ch;
    }
    quoted += '"';
    return quoted;
}

std::ostream& WriteQuoted(std::ostream& os, const std::string& text) {
    return os << Quote(text);
}

const char* QuotedCStr(const std::string& text) {
    static std::string buffer;
    const std::string quoted = Quote(text);
    buffer.assign(quoted);  // copied into the buffer's own storage where it fits
    return buffer.c_str();
}

std::string Unquote(std::string text) {
    if (text.empty() || text.front() != '"') return text;
    std::string result;
    result.reserve(text.size());
    const std::size_t last = text.size() - 1;
    for (std::size_t i = 1; i < last; ++i) {
        if (text[i] == '"') result += '\\';
        result += text[i];
    }
    if (last >= 1 && text[last] != '"') result += text[last];
    return result;
}

std::string Unquote(const char* text) {
    return Unquote(std::string(text == nullptr ? "" : text));
}

}  // namespace QZ_Util
