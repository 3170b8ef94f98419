/*
 * Records a burst of snapshots into images allocated beforehand and writes them to numbered files
 * afterwards. The constructor checks the memory and prepares the images; Record then runs one loop
 * that snaps and times and a second that writes and reports, joined by the shot's index. The
 * running number lives in the object, so successive recordings continue it. The camera is held by
 * a weak pointer and locked again for each recording.
 */
#include "cameras/recording/cam_recorder.h"

#include <cstdint>

#include "base/error.h"
#include "base/number_text.h"
#include "core/image_classes.h"
#include "core/image_size.h"
#include "ops/borders_draw/fill_and_count.h"
#include "platform/physical_memory.h"
#include "platform/timer.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr const char* kRecorderOperation = "CamRecorder";

// The shots' images are made before the camera is asked for anything: refuses a number of them
// that would not fit in memory at ROI 0's size.
void CheckShotsFit(int nrShots, const CamROI& roi, std::int64_t pixelSize) {
    // Without a positive height and width no pixels are counted, only the fixed cost per image.
    const bool sized = roi.height > 0 && roi.width > 0;
    // Calculated in double so that large shot counts and sizes cannot overflow an integer: 100
    // shots of 1000 x 1000 with 3 byte pixels come to about 300 million bytes.
    const double perImage = static_cast<double>(sizeof(Image)) + 64.0 +
                            (sized ? static_cast<double>(roi.height) * roi.width * static_cast<double>(pixelSize) : 0.0);
    if (static_cast<double>(nrShots) * perImage > static_cast<double>(QZ_OS_Specific::PhysicalMemoryBytes())) {
        throw Error(kRecorderOperation, "not enough memory for " + std::to_string(nrShots) + " images of " +
                                    std::to_string(sized ? roi.height : 0) + " x " +
                                    std::to_string(sized ? roi.width : 0));
    }
}
}  // namespace

template <class T>
CamRecorder<T>::CamRecorder(std::weak_ptr<Camera<T>> camera, const std::string& fileNameBase, int firstnr,
                            int nrShots)
    : camera(camera), fileNameBase(fileNameBase), nextNr(firstnr) {
    // Tested first because a negative count would turn into a huge size in the resize below.
    if (nrShots < 1) throw Error(kRecorderOperation, "nrShots < 1");
    const std::shared_ptr<Camera<T>> cam = camera.lock();
    // A recorder without a camera can still be built. Its images stay unsized, and Record refuses
    // later.
    if (!cam) {
        CheckShotsFit(nrShots, CamROI{}, sizeof(typename T::PixelType));
        images.resize(static_cast<std::size_t>(nrShots));
        return;
    }
    const CamROI roi = cam->NrOfROIs() > 0 ? cam->GetROI(0) : CamROI{};
    CheckShotsFit(nrShots, roi, sizeof(typename T::PixelType));
    images.resize(static_cast<std::size_t>(nrShots));
    // Comes after the memory test, so a count that is far too large is reported as a memory
    // problem even for a camera without ROIs.
    if (cam->NrOfROIs() <= 0) throw Error(kRecorderOperation, "no ROIs defined");
    if (roi.height > 0 && roi.width > 0) {
        // Sizing the images and writing their pixels here does that work before the first timed
        // shot.
        for (T& image : images) {
            image.Resize({roi.height, roi.width});
            SetAllPixels(image, typename T::PixelType{});
        }
    }
}

template <class T>
std::string CamRecorder<T>::Record() {
    // The lock is held until the return, so the camera cannot be destroyed between two shots.
    const std::shared_ptr<Camera<T>> cam = camera.lock();
    if (!cam) {
        RaiseOrDefer(Error("[CamRecorder::Record] no camera selected"));
        // Needed for the case where the error is deferred and control comes back here; the report
        // is then empty.
        return {};
    }
    // Every shot first, each timed alone; nothing is written before the last one is in.
    std::vector<std::int64_t> ticks(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        std::int64_t before = 0;
        std::int64_t after = 0;
        GetTimeStamp(before);
        cam->SnapShot(images[i], 0);
        GetTimeStamp(after);
        // Kept as raw ticks. Turning them into text waits for the second loop, so no formatting
        // delays the next shot.
        ticks[i] = after - before;
    }
    const Timer timer;
    std::string report;
    for (std::size_t i = 0; i < images.size(); ++i) {
        // The number is taken before the write, so a write that throws still uses it up. Starting
        // at 5, three shots get 5, 6 and 7, and the next recording begins at 8. A throwing
        // snapshot uses no number, as the first loop does not touch the counter.
        const int number = nextNr;
        // The numbers wrap at the end of the int range instead of overflowing.
        nextNr = static_cast<int>(static_cast<unsigned>(nextNr) + 1u);
        const std::string fileName = fileNameBase + QZ_Util::IntToStr(number) + ".qz";
        images[i].WriteToFile(fileName, IOType::BinIO);
        report += fileName + "\t" + timer.TicksToStr(ticks[i]) + "\n";
    }
    return report;
}

template class CamRecorder<ByteImage>;
template class CamRecorder<Int8Image>;
template class CamRecorder<Int16Image>;
template class CamRecorder<Int32Image>;
template class CamRecorder<FloatImage>;
template class CamRecorder<DoubleImage>;
template class CamRecorder<ComplexFloatImage>;
template class CamRecorder<ComplexDoubleImage>;
template class CamRecorder<RGB888Image>;
template class CamRecorder<RGB161616Image>;
template class CamRecorder<HSV888Image>;
template class CamRecorder<HSV161616Image>;
template class CamRecorder<YUV888Image>;
template class CamRecorder<YUV161616Image>;

}  // namespace QZ_Korvcore_V3
