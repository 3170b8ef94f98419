#include "classifiers/text_forms.h"

#include <algorithm>
#include <sstream>
#include <utility>

#include "classifiers/file_fields.h"
#include "classifiers/nn_error.h"

namespace QZ_BPN {

namespace {
// A count that the rest of the stream cannot back is refused before anything is sized.
bool BeyondStream(std::istream& is, std::uint64_t count) {
    const std::int64_t left = CharsLeft(is);
    return left >= 0 && count > static_cast<std::uint64_t>(left);
}
}  // namespace

std::ostream& operator<<(std::ostream& os, const ClassTab& tab) {
    // By id; walking the names in order, a later name of the same id replaces an earlier one.
    std::vector<std::pair<std::int32_t, const std::string*>> byId;
    byId.reserve(tab.size());
    for (const auto& [name, id] : tab)
        if (id >= 0) byId.emplace_back(id, &name);
    std::stable_sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    os << tab.size();
    for (std::size_t i = 0; i < byId.size(); ++i) {
        if (i + 1 < byId.size() && byId[i + 1].first == byId[i].first) continue;
        if (!byId[i].second->empty()) os << ' ' << *byId[i].second << ' ' << byId[i].first;
    }
    return os;
}

std::istream& operator>>(std::istream& is, ClassTab& tab) {
    static const char* const kOperation = "operator>> ClassTab";
    std::int32_t count = 0;
    if (!(is >> count)) {
        Fail(kOperation, "read size from inputstream failed");
        return is;
    }
    tab.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        std::string name;
        if (!(is >> name)) {
            Fail(kOperation, "read className from inputstream failed");
            return is;
        }
        std::int32_t id = 0;
        if (!(is >> id)) {
            Fail(kOperation, "read classId from inputstream failed");
            return is;
        }
        tab[name] = id;
    }
    return is;
}

std::ostream& operator<<(std::ostream& os, const std::vector<double>& values) {
    os << values.size() << ' ';
    for (double v : values) os << v << ' ';
    return os;
}

std::istream& operator>>(std::istream& is, std::vector<double>& values) {
    static const char* const kOperation = "operator>> vector<double>";
    // The count is unsigned: a minus sign would wrap it into a huge size.
    std::uint64_t count = 0;
    if ((is >> std::ws).peek() == '-' || !(is >> count) || BeyondStream(is, count)) {
        is.setstate(std::ios::failbit);
        Fail(kOperation, "input error, reading size");
        return is;
    }
    values.resize(static_cast<std::size_t>(count));
    for (double& place : values) {
        double v = 0;
        if (!(is >> v)) {
            Fail(kOperation, "input error, reading vector value");
            return is;
        }
        place = v;
    }
    return is;
}

std::vector<double> StrToVectorDouble(const std::string& text) {
    std::istringstream is(text);
    std::vector<double> values;
    is >> values;
    return values;
}

std::ostream& operator<<(std::ostream& os, const std::vector<bool>& flags) {
    for (bool f : flags) os << (f ? '1' : '0');
    return os;
}

std::istream& operator>>(std::istream& is, std::vector<bool>& flags) {
    std::string word;
    if (!(is >> word)) {
        Fail("operator>> vector<bool>", "input error, reading size");
        return is;
    }
    flags.resize(word.size());
    for (std::size_t i = 0; i < word.size(); ++i) flags[i] = word[i] == '1';
    return is;
}

std::ostream& operator<<(std::ostream& os, const MinMaxInputTab& tab) {
    os << tab.size() << std::endl;
    for (const MinMaxInput& e : tab) os << '(' << e.min << ',' << e.max << ")\n";
    return os;
}

std::istream& operator>>(std::istream& is, MinMaxInputTab& tab) {
    std::int32_t count = 0;
    if (!(is >> count) || count < 0 || BeyondStream(is, static_cast<std::uint64_t>(count))) {
        is.setstate(std::ios::failbit);
        Fail("operator>> MinMaxInputTab", "read from inputstream failed");
        return is;
    }
    tab.resize(static_cast<std::size_t>(count));
    // The separators are taken as they come and the reads are not tested: a malformed entry
    // leaves the stream failed and the entries after it unread.
    char separator = 0;
    for (MinMaxInput& e : tab) is >> separator >> e.min >> separator >> e.max >> separator;
    return is;
}

}  // namespace QZ_BPN
