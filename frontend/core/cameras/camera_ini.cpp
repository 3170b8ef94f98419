/*
 * Edits the camera list and the camera sections of the initialisation file by line index, since
 * the ROI and parameter lines carry no key of their own. Adding a camera writes both its name in
 * the list and its section. Deleting is split into two functions, so a caller must use both to
 * keep list and sections in step.
 */
#include "frontend/core/cameras/camera_ini.h"

#include "frontend/core/util/words.h"

namespace Korvane::camera_ini {
namespace {

constexpr const char* kCamerasKey = "cameras";
constexpr const char* kParamForm = "paramform";

// The first occurrence of `word` as a whole word of the blank-separated list.
std::size_t FindWord(const std::string& list, const std::string& word) {
    // The search resumes one character after a hit that is no whole word: for "cam" in "cam1 cam"
    // the hit at 0 is followed by '1', so the result is 5.
    for (std::size_t at = list.find(word); at != std::string::npos; at = list.find(word, at + 1)) {
        const bool startsWord = at == 0 || list[at - 1] == ' ';
        const std::size_t end = at + word.size();
        if (startsWord && (end == list.size() || list[end] == ' ')) return at;
    }
    return std::string::npos;
}

}  // namespace

std::vector<std::string> CameraNames(const TInitFile& ini) {
    return WordsToStringList(ini.ReadString(kCameraSection, kCamerasKey));
}

bool NameInUse(const TInitFile& ini, const std::string& name) {
    const std::string list = ini.ReadString(kCameraSection, kCamerasKey) + " ";
    // An empty name leaves a lone blank to look for, which the appended one satisfies, so it
    // counts as in use.
    return list.find(name + " ") != std::string::npos;
}

void AddCamera(TInitFile& ini, const std::string& name, const std::string& type, const std::string& initString,
               const RoiTable& rois) {
    ini.WriteString(kCameraSection, kCamerasKey, ini.ReadString(kCameraSection, kCamerasKey) + " " + name);
    int end = ini.FindItem(kCameraSection, kCamerasKey) + 1;
    while (end < ini.LineCount() && !ini.GetLine(end).empty()) ++end;
    // The new section starts at end + 1, so the separating empty line must exist first.
    if (end == ini.LineCount()) ini.InsertLine(end, "");
    std::vector<std::string> lines = {"[" + name + "]", "cameratype=" + type, "initstring=" + initString,
                                      "imagetype=", "nrrois=" + std::to_string(rois.Count())};
    for (const auto& roi : rois.Rows()) lines.push_back(RoiTable::IniLine(roi));
    lines.insert(lines.end(), {"paramform=autocamparam", "", ""});
    int at = end + 1;
    for (const auto& line : lines) ini.InsertLine(at++, line);
}

bool DeleteCameraSection(TInitFile& ini, const std::string& name) {
    const int header = ini.FindSection(name);
    if (header < 0) return false;
    int last = header;
    while (last < ini.LineCount() && !ini.GetLine(last).empty()) ++last;
    // Deleting from the bottom up keeps the indexes of the lines still to go valid. The bound
    // matters when the section runs to the end of the file without an empty line.
    for (int i = std::min(last, ini.LineCount() - 1); i >= header; --i) ini.DeleteLine(i);
    return true;
}

void RemoveFromList(TInitFile& ini, const std::string& name) {
    std::string list = ini.ReadString(kCameraSection, kCamerasKey);
    const std::size_t at = FindWord(list, name);
    if (name.empty() || at == std::string::npos) return;
    const bool last = at + name.size() >= list.size();
    // Taking "b" out of "a b c" erases two characters at 2 and leaves "a c".
    list.erase(at, name.size() + (last ? 0 : 1));
    ini.WriteString(kCameraSection, kCamerasKey, list);
}

std::string SavedParamLine(const TInitFile& ini, const std::string& camera) {
    const int at = ini.FindItem(camera, kParamForm);
    return at < 0 || at + 1 >= ini.LineCount() ? std::string() : ini.GetLine(at + 1);
}

bool SaveParamLine(TInitFile& ini, const std::string& camera, const std::string& values) {
    const int at = ini.FindItem(camera, kParamForm);
    if (at < 0) return false;
    if (at + 1 < ini.LineCount()) {
        // The parameter line is known by its position alone, so whatever follows the "paramform"
        // line is replaced.
        ini.PutLine(at + 1, values);
    } else {
        ini.InsertLine(at + 1, values);
    }
    return true;
}

}  // namespace Korvane::camera_ini
