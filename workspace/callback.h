#pragma once
// The callback object the request handler asks before every request, script lines included:
// false stops the request (and so a running script at its next line).

#include <memory>

namespace QZ_Korvcore_V3 {

class CmdIntCallBackCmd {
public:
    virtual ~CmdIntCallBackCmd() = default;
    virtual bool Run() = 0;
    virtual std::unique_ptr<CmdIntCallBackCmd> Clone() const = 0;
};

class DefaultCallBackCmd : public CmdIntCallBackCmd {
public:
    using CallBackFn = bool (*)();
    explicit DefaultCallBackCmd(CallBackFn callBackFn) : callBackFn(callBackFn) {}
    bool Run() override { return callBackFn(); }
    std::unique_ptr<CmdIntCallBackCmd> Clone() const override {
        return std::make_unique<DefaultCallBackCmd>(callBackFn);
    }

private:
    CallBackFn callBackFn;
};

}  // namespace QZ_Korvcore_V3
