#pragma once
// A camera whose snapshots a script draws: frame(image, n) fills the n-th snapshot (from 1),
// one ROI a shot.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "cameras/camera.h"

namespace korv_test {

template <class Img>
class ScriptedCamera : public QZ_Korvcore_V3::Camera<Img> {
public:
    using Frame = std::function<void(Img&, int shot)>;
    explicit ScriptedCamera(Frame frame) : frame(std::move(frame)) {}
    int shots = 0;

    void SnapShot(Img& image, int) override { frame(image, ++shots); }
    int SnapShotROIs(std::vector<Img>& images) override {
        images.resize(1);
        SnapShot(images[0], 0);
        return 1;
    }
    QZ_Korvcore_V3::Image* SnapShot(int roiNr) override {
        auto image = std::make_unique<Img>();
        SnapShot(*image, roiNr);
        return image.release();
    }
    std::vector<QZ_Korvcore_V3::Image*> SnapShotROIs() override { return {SnapShot(0)}; }

private:
    Frame frame;
};

}  // namespace korv_test
