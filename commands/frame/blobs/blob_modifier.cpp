/*
 * Lets a text end in a reference to a workspace array whose elements override fields of a modifier
 * record. The function cuts the reference off the caller's text, then applies the elements in
 * index order, so a later duplicate key wins. Fields not named keep the caller's values, and an
 * unknown key throws after earlier elements have taken effect.
 */
#include "commands/frame/blobs/blob_modifier.h"

#include "base/error.h"
#include "base/number_text.h"
#include "base/word_text.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

void ReadBlobAnalyseModifier(std::string& text, BlobAnalyseModifier& modifier, KorvsysCmdInt& ws) {
    const std::size_t dollar = text.find('$');
    if (dollar == std::string::npos) return;
    if (dollar == 0 || text[dollar - 1] != '&')
        throw Error("BlobAnalyse", "modifier: expected a reference to a var (starts with &$)");
    // Only the first reference counts: whatever follows it belongs to the name.
    const std::string name = QZ_Util::Trim(text.substr(dollar + 1));
    // For "area &$mods" the dollar is at 6, so erasing from 5 leaves "area ". The text is cut even
    // when the name then proves not to be a variable.
    text.erase(dollar - 1);
    if (name.empty() || !ws.IsVar(name)) return;

    const int size = ws.GetSizeArray(name);
    for (int i = 0; i < size; ++i) {
        std::string element = ws.GetArrayVar(name, i);
        const std::string key = QZ_Util::PopFirstWord(element);
        const std::string value = QZ_Util::PopFirstWord(element);
        std::int32_t* field = key == "bendingEnergyMaxEdgeDiff"   ? &modifier.bendingEnergyMaxEdgeDiff
                              : key == "approxPolygonMinDistance" ? &modifier.approxPolygonMinDistance
                              : key == "minMinCord"               ? &modifier.minMinCord
                                                                  : nullptr;
        if (field == nullptr) throw Error("BlobAnalyse", "unknown modifier " + key);
        *field = QZ_Util::StrToInt(value);
    }
}

}  // namespace QZ_Korvcore_V3
