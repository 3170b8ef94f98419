/*
 * Holds the named parameters of a camera: their registration, typed and textual access, and the
 * listings. AddParam clones the driver's command objects into a record in the params map. A typed
 * setter finds the record, checks kind and value, stores the value and then executes the set
 * command, while a typed getter asks the device and leaves the stored value alone. SetParam and
 * GetParam look up the kind and pass the work to the typed operations, converting to and from
 * text. Failures throw outside a parallel region; inside one they are recorded, so the code after
 * each failure must still return something harmless.
 */
#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "cameras/camera_base.h"
#include "base/error.h"
#include "base/number_text.h"
#include "base/word_text.h"

namespace QZ_Korvcore_V3 {

using QZ_Util::EnumToStr;
using QZ_Util::FloatToStr;
using QZ_Util::IntToStr;

namespace {
std::string KindWord(CamParamType kind) { return EnumToStr<CamParamType>(static_cast<int>(kind)); }

// False after the failure "param is not of type <expected> but is <kind>".
bool IsOfKind(const std::string& operation, const CamParam& param, CamParamType expected) {
    // The result matters only inside a parallel region, where the failure is recorded and control
    // comes back; the callers then leave before they touch a command pointer that this kind of
    // record does not hold.
    if (param.kind == expected) return true;
    RaiseOrDefer(operation, "param is not of type " + KindWord(expected) + " but is " + KindWord(param.kind));
    return false;
}

// A text form's own failure, unless the failure that made the kind unknown is already recorded
// (inside a parallel region, where the first cause must not be overwritten).
void RaiseWhole(const std::string& text) {
    // For an unknown name inside a parallel region, GetParamType records "unknown param: " and
    // answers CAM_InvalidParam, which leads SetParam or GetParam here. Outside such a region the
    // lookup has already thrown.
    if (InParallelRegion() && DeferredErrorPending()) return;
    RaiseOrDefer(Error(text));
}

// CheckParamRange returns nothing and comes back after a deferred failure, so the test is repeated
// to give the setters an answer. Integer parameters pass through double without loss, as it
// represents 32-bit values exactly.
bool InRange(const std::string& operation, const std::string& name, double min, double max, double value) {
    CheckParamRange(operation, name, min, max, value);
    return value >= min && value <= max;
}
}  // namespace

// The pointer leads into the map itself. It stays valid when other names are registered, but
// registering the same name again resets the record behind it.
CamParam* CameraBase::FindParam(const std::string& operation, const std::string& name) {
    const auto it = params.find(name);
    if (it != params.end()) return &it->second;
    RaiseOrDefer(operation, "unknown param: " + name);
    return nullptr;
}

// Null after a refused name. The command objects are cloned before this, so a registration
// that fails leaves the camera as it was.
CamParam* CameraBase::StartRegistration(const std::string& name, CamParamType kind) {
    if (name.empty()) {
        RaiseOrDefer("CameraBase::AddParam", "empty string as param name");
        return nullptr;
    }
    // Finds the record of a known name or creates an empty one. Reset then clears what an earlier
    // registration left, which may have been of another kind with other command objects.
    CamParam& param = params[name];
    param.Reset();
    param.kind = kind;
    // Ids are not reused, so a name registered again moves to the end of the listings: with a = 1
    // and b = 2, registering a again gives it 3 and the order becomes b, a.
    param.id = ++lastParamId;
    return &param;
}

void CameraBase::AddParam(const std::string& name, const OnePushCmd& onePush) {
    // If the name is refused, the clone is still owned by this local pointer and is destroyed on
    // return.
    auto push = onePush.Clone();
    if (CamParam* param = StartRegistration(name, CAM_OnePushParam)) param->onePushCmd = std::move(push);
}

void CameraBase::AddParam(const std::string& name, const SetFloatCmd& set, const GetFloatCmd& get, double min,
                          double max) {
    auto setCmd = set.Clone();
    auto getCmd = get.Clone();
    CamParam* param = StartRegistration(name, CAM_FloatParam);
    if (param == nullptr) return;
    param->setFloatCmd = std::move(setCmd);
    param->getFloatCmd = std::move(getCmd);
    param->floatMin = min;
    param->floatMax = max;
    // The middle of the range, for example 1.5 for -1 to 4. It is only stored: registration
    // executes no command, so the device may hold another value until the first set.
    param->floatValue = (max - min) * 0.5 + min;
}

// The midpoint truncated toward zero, as 32-bit arithmetic gives it wherever that does not
// overflow; in 64 bits it stays between the bounds for every pair.
void CameraBase::AddParam(const std::string& name, const SetIntCmd& set, const GetIntCmd& get, std::int32_t min,
                          std::int32_t max) {
    auto setCmd = set.Clone();
    auto getCmd = get.Clone();
    CamParam* param = StartRegistration(name, CAM_IntParam);
    if (param == nullptr) return;
    param->setIntCmd = std::move(setCmd);
    param->getIntCmd = std::move(getCmd);
    param->intMin = min;
    param->intMax = max;
    // Half the width is truncated, so an odd width gives the middle value nearer to min: 0 to 5
    // gives 2, and -4 to -1 gives -3. The full 32-bit range has a width of 4294967295, which only
    // the 64-bit subtraction can hold; it gives -1.
    param->intValue = static_cast<std::int32_t>(std::int64_t{min} + (std::int64_t{max} - min) / 2);
}

void CameraBase::AddParam(const std::string& name, const SetStringCmd& set, const GetStringCmd& get,
                          const std::string& values) {
    auto setCmd = set.Clone();
    auto getCmd = get.Clone();
    std::vector<std::string> words;
    // PopFirstWord shortens rest on each pass, which ends the loop. Empty words are dropped, so
    // that extra blanks cannot add an empty allowed value.
    for (std::string rest = values; !rest.empty();) {
        std::string word = QZ_Util::PopFirstWord(rest);
        if (!word.empty()) words.push_back(std::move(word));
    }
    CamParam* param = StartRegistration(name, CAM_StringParam);
    if (param == nullptr) return;
    param->setStringCmd = std::move(setCmd);
    param->getStringCmd = std::move(getCmd);
    // The first word must be copied before the list is moved away below. For "<default> 10 20" the
    // stored value starts as the literal "<default>", and the first successful set returns that
    // word as the previous value.
    param->stringValue = words.empty() ? std::string() : words.front();
    param->allowedValues = std::move(words);
}

// The new value is stored before the device is told, so a device that throws leaves it stored.
std::int32_t CameraBase::SetIntParam(const std::string& name, std::int32_t value) {
    static const std::string kOperation = "CameraBase::SetIntParam";
    CamParam* param = FindParam(kOperation, name);
    // The null test must stay first, because IsOfKind takes the record by reference. Both failures
    // have been reported by the time 0 is returned.
    if (param == nullptr || !IsOfKind(kOperation, *param, CAM_IntParam)) return 0;
    if (!InRange(kOperation, name, param->intMin, param->intMax, value)) return 0;
    const std::int32_t previous = std::exchange(param->intValue, value);
    // What the command returns is not used: the record keeps the requested value, and GetIntParam
    // is the way to learn what the device reports.
    param->setIntCmd->Execute(value);
    return previous;
}

double CameraBase::SetFloatParam(const std::string& name, double value) {
    static const std::string kOperation = "CameraBase::SetFloatParam";
    CamParam* param = FindParam(kOperation, name);
    if (param == nullptr || !IsOfKind(kOperation, *param, CAM_FloatParam)) return 0;
    // Both bounds are allowed values. A refused value reaches neither the record nor the device.
    if (!InRange(kOperation, name, param->floatMin, param->floatMax, value)) return 0;
    const double previous = std::exchange(param->floatValue, value);
    param->setFloatCmd->Execute(value);
    return previous;
}

// A list headed by "<default>" takes any value; otherwise the value must be one of the words,
// compared exactly.
std::string CameraBase::SetStringParam(const std::string& name, const std::string& value) {
    // Failures here and in SetOnePushParam are reported under SetParam, not under the name of the
    // typed setter.
    static const std::string kOperation = "CameraBase::SetParam";
    CamParam* param = FindParam(kOperation, name);
    if (param == nullptr) return "unknown param";
    if (!IsOfKind(kOperation, *param, CAM_StringParam)) return "param is not of type CAM_StringParam";
    const std::vector<std::string>& allowed = param->allowedValues;
    // "<default>" has this effect only as the first word; further back it is an ordinary allowed
    // value. An empty list does not mean any value: the search below then finds nothing and every
    // value is refused.
    const bool anyValue = !allowed.empty() && allowed.front() == "<default>";
    if (!anyValue && std::find(allowed.begin(), allowed.end(), value) == allowed.end()) {
        RaiseOrDefer(kOperation, "invalid value for param " + name + " = " + value);
        return "invalid value for param";
    }
    std::string previous = std::exchange(param->stringValue, value);
    param->setStringCmd->Execute(value);
    return previous;
}

void CameraBase::SetOnePushParam(const std::string& name) {
    static const std::string kOperation = "CameraBase::SetParam";
    CamParam* param = FindParam(kOperation, name);
    if (param == nullptr || !IsOfKind(kOperation, *param, CAM_OnePushParam)) return;
    // Nothing is stored for this kind, so each call runs the device action again, however often it
    // was run before.
    param->onePushCmd->Execute();
}

std::int32_t CameraBase::GetIntParam(const std::string& name) {
    static const std::string kOperation = "CameraBase::GetIntParam";
    CamParam* param = FindParam(kOperation, name);
    // Inside a parallel region a 0 from here may stand for a recorded failure as well as for a
    // device value of 0.
    if (param == nullptr || !IsOfKind(kOperation, *param, CAM_IntParam)) return 0;
    return param->getIntCmd->Execute();
}

double CameraBase::GetFloatParam(const std::string& name) {
    static const std::string kOperation = "CameraBase::GetFloatParam";
    CamParam* param = FindParam(kOperation, name);
    if (param == nullptr || !IsOfKind(kOperation, *param, CAM_FloatParam)) return 0;
    return param->getFloatCmd->Execute();
}

std::string CameraBase::GetStringParam(const std::string& name) {
    static const std::string kOperation = "CameraBase::GetStringParam";
    CamParam* param = FindParam(kOperation, name);
    if (param == nullptr || !IsOfKind(kOperation, *param, CAM_StringParam)) return {};
    return param->getStringCmd->Execute();
}

CamParamType CameraBase::GetParamType(const std::string& name) {
    const CamParam* param = FindParam("CameraBase::GetParamType", name);
    // CAM_InvalidParam sends the switches in SetParam and GetParam to their default branch when
    // the lookup failed without throwing.
    return param == nullptr ? CAM_InvalidParam : param->kind;
}

// The previous stored value as text; a text that is no number fails before anything changes.
std::string CameraBase::SetParam(const std::string& name, const std::string& value) {
    switch (GetParamType(name)) {
    case CAM_IntParam:
        // The text is converted before the setter runs. With 50 stored and 80 allowed, the text
        // "80" stores 80, sends it to the device and returns "50".
        return IntToStr(SetIntParam(name, QZ_Util::StrToInt(value)));
    case CAM_FloatParam:
        return FloatToStr(SetFloatParam(name, QZ_Util::StrToFloat(value)));
    case CAM_StringParam:
        return SetStringParam(name, value);
    case CAM_OnePushParam:
        // The value text is ignored for this kind, so any word, including the "onepushcmd" that
        // GetParam answers, triggers the action.
        SetOnePushParam(name);
        return {};
    default:
        RaiseWhole("[SetParam] invalid paramtype");
        return "invalid paramtype";
    }
}

// The device's value; a one-push parameter has none and answers "onepushcmd".
std::string CameraBase::GetParam(const std::string& name) {
    switch (GetParamType(name)) {
    case CAM_IntParam:
        return IntToStr(GetIntParam(name));
    case CAM_FloatParam:
        return FloatToStr(GetFloatParam(name));
    case CAM_StringParam:
        return GetStringParam(name);
    case CAM_OnePushParam:
        // The parameter file is read back as pairs of name and value words, so this kind needs a
        // word of its own to keep the pairs in step.
        return "onepushcmd";
    default:
        RaiseWhole("[GetParam] invalid paramtype");
        return "invalid paramtype";
    }
}

namespace {
enum class Bound { Min, Max };

float BoundOf(const CamParam* param, const std::string& operation, Bound bound) {
    // The failed lookup has already been reported, so no second failure is raised here.
    if (param == nullptr) return 0;
    // A float holds integers exactly only up to 16777216, so a larger bound may come back rounded:
    // 16777217 becomes 16777216.
    if (param->kind == CAM_IntParam) return static_cast<float>(bound == Bound::Min ? param->intMin : param->intMax);
    if (param->kind == CAM_FloatParam) {
        return static_cast<float>(bound == Bound::Min ? param->floatMin : param->floatMax);
    }
    RaiseOrDefer(operation, bound == Bound::Min ? "param has no minimum value" : "param has no maximum value");
    return 0;
}

// The kind's word and the fields after it; `value` stands in for the stored value of the
// three kinds that have one.
std::string InfoText(const CamParam& param, const std::string& operation, const std::string* value) {
    // The word already ends in a blank. An integer parameter with value 5 and range 0 to 10 reads
    // "CAM_IntParam 5 0 10".
    const std::string kind = KindWord(param.kind) + " ";
    switch (param.kind) {
    case CAM_IntParam:
        return kind + (value ? *value : IntToStr(param.intValue)) + " " + IntToStr(param.intMin) + " " +
               IntToStr(param.intMax);
    case CAM_FloatParam:
        return kind + (value ? *value : FloatToStr(param.floatValue)) + " " + FloatToStr(param.floatMin) + " " +
               FloatToStr(param.floatMax);
    case CAM_StringParam: {
        // The current value comes before the whole list, so a value that is also an allowed word
        // appears twice: "CAM_StringParam Auto Auto Manual".
        std::string text = kind + (value ? *value : param.stringValue);
        for (const std::string& word : param.allowedValues) text += " " + word;
        return text;
    }
    case CAM_OnePushParam:
        // Two blanks separate the words here, one from kind and one from this literal.
        return kind + " onepushdummyparam";
    default:
        RaiseOrDefer(operation, "invalid CamParamType");
        return {};
    }
}
}  // namespace

float CameraBase::GetParamMinValue(const std::string& name) {
    static const std::string kOperation = "CameraBase::GetParamMinValue";
    return BoundOf(FindParam(kOperation, name), kOperation, Bound::Min);
}

float CameraBase::GetParamMaxValue(const std::string& name) {
    static const std::string kOperation = "CameraBase::GetParamMaxValue";
    return BoundOf(FindParam(kOperation, name), kOperation, Bound::Max);
}

std::string CameraBase::GetParamInfo(const std::string& name) {
    static const std::string kOperation = "CameraBase::GetParamInfo";
    const CamParam* param = FindParam(kOperation, name);
    return param == nullptr ? std::string() : InfoText(*param, kOperation, nullptr);
}

std::string CameraBase::GetParamInfoFromCamera(const std::string& name) {
    static const std::string kOperation = "CameraBase::GetParamInfoFromCamera";
    const CamParam* param = FindParam(kOperation, name);
    if (param == nullptr) return {};
    // Only these kinds have a value to ask the device for; a one-push parameter gets the same text
    // as from GetParamInfo.
    const bool hasValue = param->kind == CAM_IntParam || param->kind == CAM_FloatParam || param->kind == CAM_StringParam;
    if (!hasValue) return InfoText(*param, kOperation, nullptr);
    const std::string value = GetParam(name);
    return InfoText(*param, kOperation, &value);
}

std::vector<std::string> CameraBase::NamesByIds() const {
    std::vector<std::pair<std::int32_t, std::string>> byId;
    byId.reserve(params.size());
    for (const auto& [name, param] : params) byId.emplace_back(param.id, name);
    // The map is ordered by name, so the pairs are sorted by id. Ids are unique, so the name never
    // decides the order.
    std::sort(byId.begin(), byId.end());
    std::vector<std::string> names;
    names.reserve(byId.size());
    for (auto& entry : byId) names.push_back(std::move(entry.second));
    return names;
}

std::string CameraBase::GetParamNames() {
    std::string text;
    // The blank goes in front of each name but the first, leaving none at either end.
    for (const std::string& name : NamesByIds()) text += (text.empty() ? "" : " ") + name;
    return text;
}

std::string CameraBase::GetParams() {
    std::string text;
    // Unlike GetParamNames, the text ends with a blank after the last value. Each value comes from
    // the device, so a device that throws ends the whole listing.
    for (const std::string& name : NamesByIds()) text += name + " " + GetParam(name) + " ";
    return text;
}

std::string CameraBase::GetParamsInfo() {
    std::string text;
    // Uses stored values only and runs no device command, unlike GetParamsInfoFromCamera, which
    // executes one get command for each parameter that has a value.
    for (const std::string& name : NamesByIds()) text += name + " " + GetParamInfo(name) + "\n";
    return text;
}

std::string CameraBase::GetParamsInfoFromCamera() {
    std::string text;
    for (const std::string& name : NamesByIds()) text += name + " " + GetParamInfoFromCamera(name) + "\n";
    return text;
}

}  // namespace QZ_Korvcore_V3
