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

class PluginGetIntCmd : public CameraBase::GetIntCmd {
public:
    explicit PluginGetIntCmd(KV_IntParam* param) : param(param) {}
    std::int32_t Execute() override;
    std::unique_ptr<CameraBase::GetIntCmd> Clone() const override { return std::make_unique<PluginGetIntCmd>(param); }

private:
    KV_IntParam* param;
};

class PluginSetIntCmd : public CameraBase::SetIntCmd {
public:
    explicit PluginSetIntCmd(KV_IntParam* param) : param(param) {}
    std::int32_t Execute(std::int32_t value) override;
    std::unique_ptr<CameraBase::SetIntCmd> Clone() const override { return std::make_unique<PluginSetIntCmd>(param); }

private:
    KV_IntParam* param;
};

class PluginGetFloatCmd : public CameraBase::GetFloatCmd {
public:
    explicit PluginGetFloatCmd(KV_FloatParam* param) : param(param) {}
    double Execute() override;
    std::unique_ptr<CameraBase::GetFloatCmd> Clone() const override {
        return std::make_unique<PluginGetFloatCmd>(param);
    }

private:
    KV_FloatParam* param;
};

class PluginSetFloatCmd : public CameraBase::SetFloatCmd {
public:
    explicit PluginSetFloatCmd(KV_FloatParam* param) : param(param) {}
    double Execute(double value) override;
    std::unique_ptr<CameraBase::SetFloatCmd> Clone() const override {
        return std::make_unique<PluginSetFloatCmd>(param);
    }

private:
    KV_FloatParam* param;
};

class PluginGetStringCmd : public CameraBase::GetStringCmd {
public:
    explicit PluginGetStringCmd(KV_StringParam* param) : param(param) {}
    std::string Execute() override;
    std::unique_ptr<CameraBase::GetStringCmd> Clone() const override {
        return std::make_unique<PluginGetStringCmd>(param);
    }

private:
    KV_StringParam* param;
};

class PluginSetStringCmd : public CameraBase::SetStringCmd {
public:
    explicit PluginSetStringCmd(KV_StringParam* param) : param(param) {}
    std::string Execute(const std::string& value) override;
    std::unique_ptr<CameraBase::SetStringCmd> Clone() const override {
        return std::make_unique<PluginSetStringCmd>(param);
    }

private:
    KV_StringParam* param;
};

class PluginOnePushCmd : public CameraBase::OnePushCmd {
public:
    explicit PluginOnePushCmd(KV_OnePushParam* param) : param(param) {}
    void Execute() override;
    std::unique_ptr<CameraBase::OnePushCmd> Clone() const override {
        return std::make_unique<PluginOnePushCmd>(param);
    }

private:
    KV_OnePushParam* param;
};

}  // namespace QZ_PLUGIN_ENV
