/*
 * Matches a name against a wildcard pattern in two steps. Translate turns each pattern character
 * into a token, looking one character ahead, and Matcher then tries the tokens recursively against
 * positions in the name, remembering the result for each pair of token and position.
 */
#include "platform/wildcard.h"

#include <utility>
#include <vector>

namespace QZ_OS_Specific {
namespace {

// Pattern elements after the Windows translation of wildcards.
enum class Element : char { Literal, AnyRun, RunToLastDot, OneOrNone, DotOrEnd };

struct Token {
    Element element;
    char literal;
};

// "*.*" becomes RunToLastDot, DotOrEnd, AnyRun, while "*.txt" becomes RunToLastDot and four
// literals, because its dot precedes an ordinary character.
std::vector<Token> Translate(const std::string& pattern) {
    std::vector<Token> tokens;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        if (c == '*') tokens.push_back({next == '.' ? Element::RunToLastDot : Element::AnyRun, c});
        else if (c == '?') tokens.push_back({Element::OneOrNone, c});
        else if (c == '.' && (next == '*' || next == '?' || next == '\0')) tokens.push_back({Element::DotOrEnd, c});
        else tokens.push_back({Element::Literal, c});
    }
    return tokens;
}

class Matcher {
public:
    Matcher(std::vector<Token> tokens, const std::string& name)
        : tokens_(std::move(tokens)), name_(name), lastDot_(name.rfind('.')),
          memo_((tokens_.size() + 1) * (name.size() + 1), Unknown) {}

    bool Match(std::size_t t, std::size_t n) {
        // One row per token and one column per name position, with an extra one each for the ends.
        // Solving a pair once keeps patterns with many stars from taking exponential time. The
        // reference survives the recursion because the table is never resized.
        signed char& known = memo_[t * (name_.size() + 1) + n];
        if (known == Unknown) known = Compute(t, n) ? Yes : No;
        return known == Yes;
    }

private:
    static constexpr signed char Unknown = -1, No = 0, Yes = 1;

    bool Compute(std::size_t t, std::size_t n) {
        const std::size_t end = name_.size();
        if (t == tokens_.size()) return n == end;
        const bool atDotOrEnd = n == end || name_[n] == '.';
        switch (tokens_[t].element) {
            case Element::Literal:
                return n < end && name_[n] == tokens_[t].literal && Match(t + 1, n + 1);
            case Element::AnyRun:
                // Starts with the empty run and includes the end of the name.
                for (std::size_t k = n; k <= end; ++k)
                    if (Match(t + 1, k)) return true;
                return false;
            case Element::RunToLastDot: {
                // May not swallow the last dot of the name.
                const std::size_t limit = lastDot_ != std::string::npos && lastDot_ >= n ? lastDot_ : end;
                // The limit is included, which leaves the dot to the next token: in "a.b.c" the
                // run may stop at position 3. With no dot ahead it may reach the end.
                for (std::size_t k = n; k <= limit; ++k)
                    if (Match(t + 1, k)) return true;
                return false;
            }
            case Element::OneOrNone:
                return atDotOrEnd ? Match(t + 1, n) : Match(t + 1, n + 1);
            case Element::DotOrEnd:
                if (n == end) return Match(t + 1, n);
                return name_[n] == '.' && Match(t + 1, n + 1);
        }
        return false;
    }

    // Declared before `memo_`, whose size is computed from it.
    std::vector<Token> tokens_;
    // Only a reference, so the name must outlive the matcher.
    const std::string& name_;
    std::size_t lastDot_;
    std::vector<signed char> memo_;
};

}  // namespace

bool MatchesWildcard(const std::string& pattern, const std::string& name) {
    // Needed for more than speed: translated, "a." would also match "a".
    if (pattern.find_first_of("*?") == std::string::npos) return pattern == name;
    return Matcher(Translate(pattern), name).Match(0, 0);
}

}  // namespace QZ_OS_Specific
