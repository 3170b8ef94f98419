#pragma once
// A plain image window: the server's display picture in a label, used until the full image
// window is wired in. Closing it deletes the server's image unless it was detached.

#include "frontend/qt/shell/image_windows.h"

namespace Korvane {
class TServerInterface;
}

namespace KorvaneQt {

class BasicImageWindowFactory : public ImageWindowFactory {
public:
    explicit BasicImageWindowFactory(Korvane::TServerInterface& link) : link_(link) {}
    std::unique_ptr<ImageWindowHandle> Create(const std::string& imageName) override;
    std::string NewImageName(const std::string& base) override;

private:
    Korvane::TServerInterface& link_;
    std::int32_t imageNumber_ = 0;
};

}  // namespace KorvaneQt
