/*
 * Turns script lines into hex text and back by XOR with a key stream derived from a password, and
 * masks the password word of a request. Encryption XORs each line and then writes hex; decryption
 * undoes the steps in reverse, and both take one stream, as long as the longest line, for the
 * whole script. The two request functions read command word, password and lines from a stream and
 * write the resulting lines to the answer. Masking works on its own: it splits the first line into
 * words and finds the password by the command's name.
 */
#include "interpreter/script_crypt.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "base/byte_text.h"
#include "base/error.h"
#include "base/word_text.h"

namespace QZ_Korvcore_V3 {

using QZ_Util::operator>>;
using QZ_Util::operator<<;

namespace {

std::string Pbkdf2(const std::string& secret, int iterations, std::size_t length) {
    std::string out(length, '\0');
    if (length == 0) return out;
    // OpenSSL takes these lengths as int, so larger sizes are refused before the casts below can
    // change them.
    if (length > static_cast<std::size_t>(INT32_MAX) || secret.size() > static_cast<std::size_t>(INT32_MAX)) {
        throw Error("[ScriptKeyStream] text too long");
    }
    const int ok = PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()),
                                     reinterpret_cast<const unsigned char*>(kScriptKeySalt),
                                     static_cast<int>(std::strlen(kScriptKeySalt)), iterations, EVP_sha256(),
                                     static_cast<int>(length), reinterpret_cast<unsigned char*>(out.data()));
    if (ok != 1) throw Error("[ScriptKeyStream] key derivation failed");
    return out;
}

std::size_t LongestLine(const std::vector<std::string>& lines) {
    std::size_t longest = 0;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    return longest;
}

}  // namespace

// The slow, salted derivation runs once on the password; a single round then stretches its
// 32 bytes to the stream, so a long line costs no more iterations than a short one.
std::string ScriptKeyStream(const std::string& password, std::size_t length) {
    // A script of only empty lines, or of none, needs no key bytes and skips the costly
    // derivation.
    if (length == 0) return {};
    return Pbkdf2(Pbkdf2(password, kScriptKeyIterations, 32), 1, length);
}

std::vector<std::string> EncryptScriptLines(const std::vector<std::string>& lines, const std::string& password) {
    const std::string key = ScriptKeyStream(password, LongestLine(lines));
    std::vector<std::string> encrypted;
    encrypted.reserve(lines.size());
    for (const std::string& line : lines) encrypted.push_back(QZ_Util::BytesToHex(QZ_Util::XorWithKey(line, key)));
    return encrypted;
}

std::vector<std::string> DecryptScriptLines(const std::vector<std::string>& lines, const std::string& password) {
    std::vector<std::string> scrambled;
    scrambled.reserve(lines.size());
    for (const std::string& line : lines) scrambled.push_back(QZ_Util::HexToBytes(line));
    // Measured on the decoded bytes, since hex text has two digits per byte; encryption measured
    // the raw lines. A longer PBKDF2 output begins with the bytes of a shorter one, so a line
    // decodes the same whichever lines accompany it.
    const std::string key = ScriptKeyStream(password, LongestLine(scrambled));
    for (std::string& line : scrambled) line = QZ_Util::XorWithKey(line, key);
    return scrambled;
}

void EncryptScript(std::istream& request, std::ostream& answer) {
    std::string word, password;
    // The first word is the command's own name, read only to step past it.
    if (!(request >> word >> password)) throw Error("[EncryptScript] input error");
    request >> std::ws;
    std::vector<std::string> lines;
    request >> lines;
    answer << EncryptScriptLines(lines, password);
}

void DecryptScriptRequest(std::istream& request, std::ostream& answer) {
    std::string word, password;
    if (!(request >> word >> password)) throw Error("[DecryptScript] input error");
    std::vector<std::string> lines;
    request >> lines;
    answer << DecryptScriptLines(lines, password);
}

namespace {

struct WordSpan {
    std::size_t begin;
    std::size_t end;
};

// The words of the first line as the readers see them: a double-quoted word may hold blanks.
std::vector<WordSpan> WordsOfFirstLine(const std::string& text) {
    // Without a line end find returns npos, and the minimum turns that into the text's length.
    const std::size_t lineEnd = std::min(text.find('\n'), text.size());
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    std::vector<WordSpan> words;
    std::size_t pos = 0;
    while (true) {
        while (pos < lineEnd && isSpace(text[pos])) ++pos;
        if (pos >= lineEnd) break;
        const std::size_t begin = pos;
        if (text[pos] == '"') {
            for (++pos; pos < lineEnd && text[pos] != '"'; ++pos) {
                // Steps over the escaped character, so \" does not close the word.
                if (text[pos] == '\\') ++pos;
            }
            // Takes in the closing quote; an unclosed word, or one with a backslash at the very
            // end, stops at the line end.
            pos = std::min(pos + 1, lineEnd);
        } else {
            while (pos < lineEnd && !isSpace(text[pos])) ++pos;
        }
        words.push_back({begin, pos});
    }
    return words;
}

// Position (counting from 0) of the password word, or -1 when the request carries none.
int PasswordWord(const std::string& request, const std::vector<WordSpan>& words) {
    const auto word = [&](std::size_t i) {
        return i < words.size() ? QZ_Util::ToLower(request.substr(words[i].begin, words[i].end - words[i].begin))
                                : std::string();
    };
    std::size_t command = 0;
    // For "$r = callx name pw" the command is word 2 and its password word 4.
    if (word(0).starts_with('$') && word(1) == "=") command = 2;
    const std::string name = word(command);
    const int first = static_cast<int>(command);
    if (name == "encryptscript" || name == "decryptscript") return first + 1;
    if (name == "setscriptx" || name == "callx" || name == "lcallx") return first + 2;
    if (name == "addscriptx" || name == "laddscriptx") return first + 3;
    return -1;
}

}  // namespace

std::string MaskPasswords(const std::string& request) {
    const std::vector<WordSpan> words = WordsOfFirstLine(request);
    const int index = PasswordWord(request, words);
    if (index < 0 || index >= static_cast<int>(words.size())) return request;
    const WordSpan span = words[static_cast<std::size_t>(index)];
    std::string masked = request;
    // The span includes any quotes, and the fixed three stars do not show the password's length.
    masked.replace(span.begin, span.end - span.begin, "***");
    return masked;
}

}  // namespace QZ_Korvcore_V3
