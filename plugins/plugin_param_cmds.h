#pragma once
// The device actions behind the parameters of a plug-in camera: each holds one parameter object
// of the plug-in and reaches it only through its operations. After every call the object's
// getLastError is asked; a text raises std::runtime_error with the class's prefix
// ("[PluginSetIntCmd::Execute] ") followed by it. A set answers the value read back after it.

#include <memory>
#include <string>

#include "cameras/camera_base.h"
#include "plugins/plugin_env.h"
#include "plugins/plugin_interface.h"

namespace QZ_PLUGIN_ENV {

// What every action is: its parameter object, and a copy of itself for the camera's table.
template <class Self, class Base, class Param>
class PluginParamCmd : public Base {
public:
    explicit PluginParamCmd(Param* param) : param(param) {}
    std::unique_ptr<Base> Clone() const override { return std::make_unique<Self>(param); }

protected:
    Param* param;
};

class PluginGetIntCmd : public PluginParamCmd<PluginGetIntCmd, CameraBase::GetIntCmd, KV_IntParam> {
public:
    using PluginParamCmd::PluginParamCmd;
    std::int32_t Execute() override;
};

class PluginSetIntCmd : public PluginParamCmd<PluginSetIntCmd, CameraBase::SetIntCmd, KV_IntParam> {
public:
    using PluginParamCmd::PluginParamCmd;
    std::int32_t Execute(std::int32_t value) override;
};

class PluginGetFloatCmd : public PluginParamCmd<PluginGetFloatCmd, CameraBase::GetFloatCmd, KV_FloatParam> {
public:
    using PluginParamCmd::PluginParamCmd;
    double Execute() override;
};

class PluginSetFloatCmd : public PluginParamCmd<PluginSetFloatCmd, CameraBase::SetFloatCmd, KV_FloatParam> {
public:
    using PluginParamCmd::PluginParamCmd;
    double Execute(double value) override;
};

class PluginGetStringCmd : public PluginParamCmd<PluginGetStringCmd, CameraBase::GetStringCmd, KV_StringParam> {
public:
    using PluginParamCmd::PluginParamCmd;
    std::string Execute() override;
};

class PluginSetStringCmd : public PluginParamCmd<PluginSetStringCmd, CameraBase::SetStringCmd, KV_StringParam> {
public:
    using PluginParamCmd::PluginParamCmd;
    std::string Execute(const std::string& value) override;
};

class PluginOnePushCmd : public PluginParamCmd<PluginOnePushCmd, CameraBase::OnePushCmd, KV_OnePushParam> {
public:
    using PluginParamCmd::PluginParamCmd;
    void Execute() override;
};

}  // namespace QZ_PLUGIN_ENV
