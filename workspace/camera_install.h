#pragma once
// The factory of a camera type: makes a camera from its initialisation arguments.

#include <functional>
#include <istream>
#include <memory>
#include <ostream>

#include "cameras/camera_base.h"

namespace QZ_Korvcore_V3 {

class CamInstallCmd {
public:
    using Factory = std::function<std::unique_ptr<CameraBase>(std::istream& args, std::ostream& reply)>;

    CamInstallCmd() = default;
    explicit CamInstallCmd(Factory factory) : factory(std::move(factory)) {}
    virtual ~CamInstallCmd() = default;
    CamInstallCmd(const CamInstallCmd&) = default;
    CamInstallCmd& operator=(const CamInstallCmd&) = default;

    // An empty factory raises std::bad_function_call.
    virtual std::unique_ptr<CameraBase> Run(std::istream& args, std::ostream& reply) { return factory(args, reply); }
    virtual std::unique_ptr<CamInstallCmd> Clone() const { return std::make_unique<CamInstallCmd>(*this); }

private:
    Factory factory;
};

}  // namespace QZ_Korvcore_V3
