#pragma once
// The image windows the main window opens: KorvaneQt::ImageWindow behind the factory, with
// the application's image numbers and the main window as the windows' host.

#include <functional>

class QPrinter;

#include "frontend/core/image/image_rules.h"
#include "frontend/core/image/image_window_model.h"
#include "frontend/qt/shell/image_windows.h"

namespace KorvaneQt {

class ImageWindowAdapterFactory : public ImageWindowFactory, private Korvane::ImageWindowHost {
public:
    struct Events {
        std::function<void()> activated;
        std::function<void(Korvane::ImageMark)> forgetMark;
        std::function<void(Korvane::ImageMark, const std::string&)> selectMark;  // by image name
        std::function<void(const std::string&)> closed;                          // by image name
    };
    // Every window prints on `printer`, whose page Print Setup sets.
    ImageWindowAdapterFactory(Korvane::TServerInterface& link, const Korvane::TInitFile& ini, QPrinter& printer,
                              Events events)
        : link_(link), ini_(ini), printer_(printer), events_(std::move(events)) {}
    std::unique_ptr<ImageWindowHandle> Create(const std::string& imageName) override;
    std::string NewImageName(const std::string& base) override { return numbers_.NewImageName(base); }

private:
    void ImageWindowActivated(Korvane::ImageWindowModel&) override;
    void ForgetMark(Korvane::ImageMark mark) override;
    void SelectMark(Korvane::ImageMark mark, Korvane::ImageWindowModel& window) override;
    void ImageWindowClosed(Korvane::ImageWindowModel& window) override;

    Korvane::TServerInterface& link_;
    const Korvane::TInitFile& ini_;
    QPrinter& printer_;
    Events events_;
    Korvane::ImageNumbers numbers_;
};

}  // namespace KorvaneQt
