/*
 * Turns words and numbers from edits and server answers into values with known bounds, and
 * prepares file names, captions and picture sizes. The functions keep no state between calls;
 * RecordLines alone changes its caller's text. Counts and indexes named in an answer are checked
 * against the data that came with them before they size or address a table. ScriptLoadRequest
 * builds on ServerPath and returns the request without sending it.
 */
#include "frontend/core/classify/class_rules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {

std::int32_t IntOr(const std::string& text, std::int32_t fallback) {
    // The 64-bit minimum marks text without a number. It lies outside the 32-bit range, so the one
    // range check below catches it together with values such as 3000000000.
    const std::int64_t value = StrToIntDef(text, std::numeric_limits<std::int64_t>::min());
    if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
        return fallback;
    }
    return static_cast<std::int32_t>(value);
}

double FiniteNumber(const std::string& text) {
    const double value = StrToFloat(text);
    // Infinity and NaN are refused here even when the conversion accepts them.
    if (!std::isfinite(value)) throw EConvertError("'" + text + "' is not a valid floating point value");
    return value;
}

std::string ServerPath(const std::string& path) {
    // Outside Windows the filesystem library takes "C:\x" for a relative path and would put the
    // current folder before it, hence the separate test.
    const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
    if (path.empty() || drive || !std::filesystem::path(path).is_relative()) return path;
    return std::filesystem::absolute(path).string();
}

std::vector<std::string> ClassNamesByIndex(std::string answer) {
    const std::int64_t n = StrToIntDef(RemoveFirstWord(answer), 0);
    std::vector<std::pair<std::string, std::string>> pairs;
    while (!Trim(answer).empty()) {
        std::string name = RemoveFirstWord(answer);
        pairs.emplace_back(std::move(name), RemoveFirstWord(answer));
    }
    // Limiting n to the pairs read keeps a huge count from sizing the table: "5 a 0 b 1" gives two
    // names, a negative n none.
    std::vector<std::string> names(static_cast<std::size_t>(std::clamp<std::int64_t>(n, 0, pairs.size())));
    for (const auto& [name, index] : pairs) {
        const std::int32_t at = StrToInt(index);
        // When an index repeats, the last pair wins; an index no pair names keeps "".
        if (at >= 0 && static_cast<std::size_t>(at) < names.size()) names[static_cast<std::size_t>(at)] = name;
    }
    return names;
}

std::string ClassNameAt(const std::vector<std::string>& names, std::int64_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < names.size() ? names[static_cast<std::size_t>(index)] : "";
}

// Lines are cut from the front of `text`, so the caller goes on reading behind the last one taken.
std::vector<std::string> RecordLines(std::string& text, std::int64_t count) {
    std::vector<std::string> lines;
    while (static_cast<std::int64_t>(lines.size()) < count && !text.empty()) lines.push_back(RemoveFirstLineRaw(text));
    return lines;
}

int BoundedCount(std::int64_t count, const std::string& text, int wordsPerEntry) {
    const std::int64_t words = static_cast<std::int64_t>(WordsToStringList(text).size());
    // Rounds up, so a last incomplete entry counts: 7 words at 3 per entry give (7 + 2) / 3 = 3.
    // `wordsPerEntry` must not be 0.
    const std::int64_t fill = (words + wordsPerEntry - 1) / wordsPerEntry;
    return static_cast<int>(std::max<std::int64_t>(1, std::min(count, fill)));
}

std::string InDoubleQuotes(const std::string& text) {
    const std::string quoted = QuoteWord(text);
    return quoted.size() >= 2 && quoted.front() == '"' && quoted != text ? quoted : "\"" + text + "\"";
}

std::string WithoutFolder(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RenamedCaption(const std::string& path, const std::string& gap, const std::string& caption) {
    std::string rest = caption;
    RemoveFirstWord(rest);
    return WithoutFolder(path) + gap + rest;
}

BoxSize FitPictureBox(std::int64_t height, std::int64_t width, BoxSize box) {
    BoxSize fitted = box;
    if (width < height) {
        // An image 200 high and 100 wide in a 180 x 180 box gets the width 180 * 100 / 200 = 90.
        fitted.width = static_cast<std::int32_t>(box.width * width / height);
    } else if (width > 0) {
        fitted.height = static_cast<std::int32_t>(box.height * height / width);
    }
    // Very narrow or flat images round down to 0 and are raised to 1 here.
    if (fitted.height < 1) fitted.height = 1;
    if (fitted.width < 1) fitted.width = 1;
    return fitted;
}

std::string ScriptLoadRequest(bool serverOnThisMachine, const std::string& name, const std::string& file) {
    const std::string path = ServerPath(file);
    if (serverOnThisMachine) return "laddscript " + name + " " + QuoteWord(path);
    std::ifstream in(path, std::ios::binary);
    if (!in) throw EServerInterface("script file does not exists: " + file);
    std::string text;
    for (std::string line; std::getline(in, line);) {
        // Files with CR LF line ends are sent with plain line feeds; the last line gets one too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        text += line + "\n";
    }
    return "setscript " + name + " " + text;
}

}  // namespace Korvane
