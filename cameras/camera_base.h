#pragma once
// CameraBase: the interface of every camera. The workspace keeps installed cameras by name and
// destroys them through the virtual destructor.

namespace QZ_Korvcore_V3 {

class CameraBase {
public:
    virtual ~CameraBase() = default;
};

}  // namespace QZ_Korvcore_V3
