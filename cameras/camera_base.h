#pragma once
// CameraBase: the interface of every camera. A driver supplies the snapshots and, through
// command objects, the device behind each named parameter; CameraBase supplies the ROI limits
// and table, the parameter records with their checks, their text forms and the parameter file.
// The workspace keeps installed cameras by name and destroys them through the virtual
// destructor.
//
// Every operation below reaches the others only through these virtual operations, so a driver
// that overrides one changes every path that goes through it. Inside a parallel region a
// failure is recorded as the deferred error instead of raised, and the operation returns a
// neutral result.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cameras/camera_roi.h"
#include "base/enum_registry.h"

namespace QZ_Korvcore_V3 {

class Image;

enum CamParamType : std::int32_t {
    CAM_IntParam,
    CAM_FloatParam,
    CAM_StringParam,
    CAM_OnePushParam,
    CAM_InvalidParam  // a record that holds no parameter
};

// One device action behind a parameter: Execute does it (a device failure throws and passes
// through CameraBase unchanged); Clone gives a heap copy of the same class.
template <class Result, class... Args>
class CamParamCmd {
public:
    virtual ~CamParamCmd() = default;
    virtual Result Execute(Args... args) = 0;
    virtual std::unique_ptr<CamParamCmd> Clone() const = 0;
};

class CameraBase;

// The record of one parameter: its kind and id, the range or allowed words, the value last set
// through the camera (at first the one chosen at registration), and the command objects of its
// kind.
struct CamParam {
    CamParamType kind = CAM_InvalidParam;
    std::int32_t id = 0;
    std::int32_t intValue = 0;
    std::int32_t intMin = 0;
    std::int32_t intMax = 0;
    double floatValue = 0;
    double floatMin = 0;
    double floatMax = 0;
    std::string stringValue;
    std::vector<std::string> allowedValues;
    std::unique_ptr<CamParamCmd<std::int32_t, std::int32_t>> setIntCmd;
    std::unique_ptr<CamParamCmd<std::int32_t>> getIntCmd;
    std::unique_ptr<CamParamCmd<double, double>> setFloatCmd;
    std::unique_ptr<CamParamCmd<double>> getFloatCmd;
    std::unique_ptr<CamParamCmd<std::string, const std::string&>> setStringCmd;
    std::unique_ptr<CamParamCmd<std::string>> getStringCmd;
    std::unique_ptr<CamParamCmd<void>> onePushCmd;

    // Back to an empty record; the command objects it held are destroyed now.
    void Reset() { *this = CamParam(); }
};

class CameraBase {
public:
    // The seven device actions a driver implements and hands to AddParam.
    using SetIntCmd = CamParamCmd<std::int32_t, std::int32_t>;
    using GetIntCmd = CamParamCmd<std::int32_t>;
    using SetFloatCmd = CamParamCmd<double, double>;
    using GetFloatCmd = CamParamCmd<double>;
    using SetStringCmd = CamParamCmd<std::string, const std::string&>;
    using GetStringCmd = CamParamCmd<std::string>;
    using OnePushCmd = CamParamCmd<void>;

    virtual ~CameraBase();
    CameraBase(const CameraBase&) = delete;
    CameraBase& operator=(const CameraBase&) = delete;

    // Acquisition, supplied by the driver: new images of the camera's type, owned by the caller.
    virtual Image* SnapShot(int roiNr) = 0;
    virtual std::vector<Image*> SnapShotROIs() = 0;
    // The type word of the camera's images ("ByteImage", ...).
    virtual std::string GetImageType() const = 0;
    virtual void Reset() {}

    // ROI limits and table.
    virtual std::int32_t GetMinROIHeight() const { return minROIHeight; }
    virtual std::int32_t GetMinROIWidth() const { return minROIWidth; }
    virtual std::int32_t GetMaxROIHeight() const { return maxROIHeight; }
    virtual std::int32_t GetMaxROIWidth() const { return maxROIWidth; }
    virtual std::int32_t GetMaxNrROIs() const { return maxNrROIs; }
    virtual void ClearROITab() { roisTab.clear(); }
    virtual std::int32_t NrOfROIs() const { return static_cast<std::int32_t>(roisTab.size()); }
    // The capacity AddROI and SetROIsTab ask for.
    virtual std::int32_t MaxNrOfROIs() const { return maxNrROIs; }
    // Checks and appends; returns the new number of ROIs. "max nr of ROIs exceeded" when full.
    virtual std::int32_t AddROI(const CamROI& roi);
    // The index is checked before the ROI ("invalid roi number: ").
    virtual void SetROI(std::int32_t index, const CamROI& roi);
    virtual CamROI GetROI(std::int32_t index) const;
    // "to many ROIs in table" keeps the old table; otherwise it is cleared and every entry added
    // in order, so a refused entry leaves the entries before it.
    virtual void SetROIsTab(const CamROIsTab& tab);
    virtual CamROIsTab GetROIsTab() const { return roisTab; }

    // Parameters: set typed or from text, each setter returning the previous stored value.
    virtual std::string SetParam(const std::string& name, const std::string& value);
    virtual std::int32_t SetIntParam(const std::string& name, std::int32_t value);
    virtual double SetFloatParam(const std::string& name, double value);
    virtual std::string SetStringParam(const std::string& name, const std::string& value);
    virtual void SetOnePushParam(const std::string& name);
    // Getters ask the device through the get command; the stored value stays as it is.
    virtual std::string GetParam(const std::string& name);
    virtual std::int32_t GetIntParam(const std::string& name);
    virtual double GetFloatParam(const std::string& name);
    virtual std::string GetStringParam(const std::string& name);
    // Listings in id order.
    virtual std::string GetParamNames();
    // The kind's word and the stored value, range or allowed words.
    virtual std::string GetParamInfo(const std::string& name);
    virtual std::string GetParamsInfo();
    // The same with the device's current value.
    virtual std::string GetParamInfoFromCamera(const std::string& name);
    virtual std::string GetParamsInfoFromCamera();
    virtual std::string GetParams();
    virtual CamParamType GetParamType(const std::string& name);
    // The range bounds as single-precision floats.
    virtual float GetParamMinValue(const std::string& name);
    virtual float GetParamMaxValue(const std::string& name);

    // The parameter file: the ROI table, then each parameter's name and device value.
    virtual void WriteParamsToFile(const std::string& fileName);
    virtual void ReadParamsFromFile(const std::string& fileName);

    // Registration. Re-registering a name replaces its record in place (its old command
    // objects are destroyed at once) and gives it a new, larger id. The command objects are
    // cloned; the caller keeps its own.
    void AddParam(const std::string& name, const OnePushCmd& onePush);
    void AddParam(const std::string& name, const SetFloatCmd& set, const GetFloatCmd& get, double min, double max);
    void AddParam(const std::string& name, const SetIntCmd& set, const GetIntCmd& get, std::int32_t min,
                  std::int32_t max);
    // `values`: blank-separated words; the first is the initial value, "<default>" first
    // allows any value.
    void AddParam(const std::string& name, const SetStringCmd& set, const GetStringCmd& get,
                  const std::string& values);

    // The ROI against the four size limits, read from the fields; failures under `operation`.
    void CheckROI(const std::string& operation, const CamROI& roi) const;

protected:
    CameraBase() = default;

    // Written by the driver's constructor, before it adds its ROIs.
    std::int32_t minROIHeight = 0;
    std::int32_t minROIWidth = 0;
    std::int32_t maxROIHeight = 0;
    std::int32_t maxROIWidth = 0;
    std::int32_t maxNrROIs = 0;

private:
    // The record of a registered name, or null after the "unknown param: " failure.
    CamParam* FindParam(const std::string& operation, const std::string& name);
    CamParam* StartRegistration(const std::string& name, CamParamType kind);
    bool HoldsROI(std::int32_t index) const;
    // The names in id order.
    std::vector<std::string> NamesByIds() const;

    CamROIsTab roisTab;
    std::int32_t lastParamId = 0;
    std::map<std::string, CamParam> params;
};

// The inclusive range check of parameters and ROIs: "invalid param <name> = <value>, range =
// <min>:<max>" under `operation`, numbers as FloatToStr writes them. Inside a parallel region it
// only records the failure, and the caller goes on.
void CheckParamRange(const std::string& operation, const std::string& name, double min, double max, double value);

}  // namespace QZ_Korvcore_V3

KORV_ENUM_NAMES(CamParamType, "CAM_IntParam CAM_FloatParam CAM_StringParam CAM_OnePushParam CAM_InvalidParam");
