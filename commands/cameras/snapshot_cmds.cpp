/*
 * Takes pictures with a named camera, on request or when a soft trigger fires, and stores them as
 * workspace images. The snapshot handlers collect finished pictures in Stored records, and
 * InsertAll moves these into the workspace as the last step, so an earlier failure stores nothing.
 * The trigger handlers fill one new image and reply with the number of shots. Camera work runs
 * inside a timer bracket, while history texts and inserts come after it.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/number_text.h"
#include "base/numeric_cast.h"
#include "cameras/camera.h"
#include "cameras/recording/soft_trigger.h"
#include "commands/cameras/camera_cmds.h"
#include "core/coordinates.h"
#include "core/display_lut.h"
#include "core/image_dispatch.h"
#include "core/image_type_factory.h"
#include "core/pixel_text.h"
#include "interpreter/command_args.h"
#include "ops/convert/convert.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3::camera_cmds {

namespace {
// This word keeps the picture in the type the camera delivers. It is compared exactly, so any
// other spelling is taken as an image type name.
constexpr const char* kDefaultType = "Default";

// "roi <r>: <top left height width>", a line feed and the camera's parameter descriptions,
// asked for in that order: the descriptions first.
std::string SnapShotHistory(CameraBase& camera, std::int32_t roiNr) {
    // A statement of its own fixes the order of the two camera calls. Inside the concatenation the
    // operands could be evaluated in either order, and with them the error that is reported first.
    const std::string params = camera.GetParamsInfo();
    return "roi " + QZ_Util::IntToStr(roiNr) + ": " + CamROIToStr(camera.GetROI(roiNr)) + "\n" + params;
}

// Takes ownership of the raw pointer a camera returns and turns null into an error, so code after
// it can use the picture without a test.
std::unique_ptr<Image> Picture(Image* taken) {
    if (taken == nullptr) throw Error("SnapShot", "no image from camera");
    return std::unique_ptr<Image>(taken);
}

// The picture converted into a new image of the named type.
std::unique_ptr<Image> ConvertedPicture(const Image& picture, const std::string& typeWord) {
    // The new image starts at 0 by 0, which leaves its final size to Convert. It is owned before
    // the conversion starts, so a throwing Convert does not leak it.
    std::unique_ptr<Image> converted(CreateNewImage(typeWord, 0, 0));
    Convert(picture, *converted);
    return converted;
}

// A picture ready to be stored: nothing about it can fail once the first one goes in.
struct Stored {
    std::string name;
    std::unique_ptr<Image> image;
    DisplayLUT lut = DisplayLUT::Default;
    std::string history;
};

void InsertAll(KorvsysCmdInt& ws, std::vector<Stored>& stored) {
    for (Stored& s : stored) {
        // The first loop checks every name before the second one stores anything. With the names
        // "a" and "", the error comes before "a" is inserted, so no partial result is left behind.
        if (s.name.empty()) throw Error("[KorvsysCmdInt::InsertImage] can not insert image with empty string as imageName");
        s.lut = DefaultLUTForImage(*s.image);
    }
    // Moving the image out leaves null in the record, so a vector can be inserted only once.
    for (Stored& s : stored) ws.InsertImage(s.name, std::move(s.image), s.lut, s.history, true);
}

// A soft-trigger bound in the destination's pixel type: integers truncated to 32 bits and cut
// to the pixel's width, floats as read, doubles widened.
template <class T>
T TriggerBound(float value) {
    return NumericCast<T>(value);
}

// The camera delivers byte pictures, but Img is the destination type, and both trigger bounds are
// converted to its pixel type before the comparison starts.
template <class Img>
void TriggerInto(std::ostream& reply, KorvsysCmdInt& ws, Camera<ByteImage>& camera, const std::string& imageName,
                 XYCoord c1, XYCoord c2, float low, float high, int minPixels, int maxShots) {
    using T = typename Img::PixelType;
    std::int64_t shots = 0;
    auto image = std::make_unique<Img>();
    {
        const TimerBracket timed(ws);
        shots = SnapOnSoftTrigger(camera, c1, c2, TriggerBound<T>(low), TriggerBound<T>(high), minPixels, *image,
                                  maxShots);
    }
    // The image is inserted before the count is written, so a failing insert or parameter query
    // leaves the reply empty. The history holds only the parameter descriptions, without a "roi"
    // line.
    ws.InsertImage(imageName, std::move(image), DisplayLUT::Default, camera.GetParamsInfo(), true);
    reply << shots;
}

// The destination types in the order the type word is compared with them.
using TriggerImages = ImageList<ByteImage, Int16Image, Int32Image, FloatImage, DoubleImage, Int8Image>;

template <class... Images>
bool TriggerByType(ImageList<Images...>, const std::string& typeWord, auto&& run) {
    return ((typeWord == ImageTypeName(kImageTypeOfClass<Images>) && (run.template operator()<Images>(), true)) || ...);
}

// The picture is taken (and converted) inside the timer bracket; the history asks the camera
// afterwards, so a ROI number the camera ignores but its table lacks fails there.
void SnapShotCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string cameraName;
    std::string typeWord;
    std::int32_t roiNr = 0;
    std::string imageName;
    args >> cameraName >> typeWord >> roiNr;
    ReadNameWord(args, imageName);
    CheckInput(args, "SnapShot");
    CameraBase& camera = *ws->GetCamera(cameraName);
    // A single picture uses the same vector as the ROI command, so both pass through the checks of
    // InsertAll.
    std::vector<Stored> stored(1);
    {
        const TimerBracket timed(*ws);
        std::unique_ptr<Image> picture = Picture(camera.SnapShot(roiNr));
        // With the default type the picture itself is moved on. Otherwise the converted copy is
        // kept and the original is freed at the end of this scope.
        stored[0].image = typeWord == kDefaultType ? std::move(picture) : ConvertedPicture(*picture, typeWord);
    }
    stored[0].name = imageName;
    stored[0].history = SnapShotHistory(camera, roiNr);
    InsertAll(*ws, stored);
}

// One picture per ROI; picture i goes under the i-th name that follows, and pictures without a
// name are discarded (names beyond the pictures are not read).
void SnapShotROIsCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string cameraName;
    std::string typeWord;
    args >> cameraName >> typeWord;
    CheckInput(args, "SnapShotROIs");
    CameraBase& camera = *ws->GetCamera(cameraName);
    std::vector<std::unique_ptr<Image>> pictures;
    {
        const TimerBracket timed(*ws);
        const std::vector<Image*> taken = camera.SnapShotROIs();
        // The camera hands over raw pointers. With the room reserved, wrapping them cannot throw
        // halfway, and all are owned before the first null test or conversion, either of which may
        // throw.
        pictures.reserve(taken.size());
        for (Image* picture : taken) pictures.emplace_back(picture);
        for (auto& picture : pictures) {
            // Releasing and wrapping again only applies the null test: one missing picture fails
            // the whole command, even if no name would have been given for it.
            picture = Picture(picture.release());
            if (typeWord != kDefaultType) picture = ConvertedPicture(*picture, typeWord);
        }
    }
    std::vector<Stored> stored;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        std::string imageName;
        // The end of the names is found by a failed read and is no error. With three pictures and
        // two names, the loop ends at i = 2 and the third picture is freed with the vector.
        if (ReadNameWord(args, imageName).fail()) break;
        stored.push_back({imageName, std::move(pictures[i]), DisplayLUT::Default, {}});
    }
    for (std::size_t i = 0; i < stored.size(); ++i) {
        // The position in the list serves as the ROI number, so two stored pictures get the
        // histories of ROI 0 and ROI 1. This runs before InsertAll, so a failing query stores
        // nothing.
        stored[i].history = SnapShotHistory(camera, static_cast<std::int32_t>(i));
    }
    InsertAll(*ws, stored);
}

void SnapOnSoftTriggerCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string imageName;
    std::string cameraName;
    std::string typeWord;
    XYCoord c1;
    XYCoord c2;
    float low = 0;
    float high = 0;
    int minPixels = 0;
    int maxShots = 0;
    // The image name comes first here, before the camera, unlike in the snapshot commands where it
    // comes last.
    ReadNameWord(args, imageName);
    args >> cameraName;
    ReadNameWord(args, typeWord);
    args >> c1 >> c2 >> low >> high >> minPixels >> maxShots;
    CheckInput(args, "SnapOnSoftTriggerCmd");
    // The cast gives null for a camera of another pixel type. Only the source is tied to bytes;
    // the type word chooses the destination.
    auto* camera = dynamic_cast<Camera<ByteImage>*>(ws->GetCamera(cameraName));
    if (camera == nullptr) throw Error("[SnapOnSoftTrigger] works only for Camera<ByteImage>");
    const bool known = TriggerByType(TriggerImages{}, typeWord, [&]<class Img>() {
        TriggerInto<Img>(reply, *ws, *camera, imageName, c1, c2, low, high, minPixels, maxShots);
    });
    // An unknown type word matches no class, so this is reached without a shot taken or an image
    // stored.
    if (!known) throw Error("[CameraBase::SnapOnSoftTrigger] unknown new image type");
}

// The colour counterpart has no type word: source and destination are both RGB888Image, and the
// bounds are read as whole pixels and passed on without conversion.
void SnapRGBOnSoftTriggerCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string imageName;
    std::string cameraName;
    XYCoord c1;
    XYCoord c2;
    RGB888Pixel low;
    RGB888Pixel high;
    int minPixels = 0;
    int maxShots = 0;
    ReadNameWord(args, imageName);
    args >> cameraName >> c1 >> c2 >> low >> high >> minPixels >> maxShots;
    CheckInput(args, "SnapRGBOnSoftTriggerCmd");
    auto* camera = dynamic_cast<Camera<RGB888Image>*>(ws->GetCamera(cameraName));
    if (camera == nullptr) throw Error("[SnapRGBOnSoftTrigger] works only for Camera<RGB888Image>");
    std::int64_t shots = 0;
    auto image = std::make_unique<RGB888Image>();
    {
        const TimerBracket timed(*ws);
        shots = SnapOnSoftTrigger(*camera, c1, c2, low, high, minPixels, *image, maxShots);
    }
    ws->InsertImage(imageName, std::move(image), DisplayLUT::Default, camera->GetParamsInfo(), true);
    reply << shots;
}

}  // namespace

}  // namespace QZ_Korvcore_V3::camera_cmds

namespace QZ_Korvcore_V3 {

CameraCmdRows CameraSnapshotCmdRows() {
    using namespace camera_cmds;
    constexpr CameraCmdTable kWorkspace = CameraCmdTable::Workspace;
    constexpr CameraCmdTable kCamera = CameraCmdTable::Camera;
    // The two snapshot commands stand in both tables with the same handlers, so a change to a
    // handler affects both. The soft-trigger commands are in the camera table only.
    static constexpr CameraCmdRow kRows[] = {
        {kWorkspace, {"snapshot", SnapShotCmd, "<cameraName> <imageType> <roiNr> <imageName>"}},
        {kWorkspace, {"snapshotrois", SnapShotROIsCmd, "<cameraName> <imageType> <imageName> .. <imageName>"}},
        {kCamera, {"snapshot", SnapShotCmd, "<cameraName> <imageType> <roiNr> <imageName>"}},
        {kCamera, {"snapshotrois", SnapShotROIsCmd, "<camName> <imageType> <imageName> .. <imageName>"}},
        {kCamera,
         {"snaponsofttrigger", SnapOnSoftTriggerCmd,
          " <imageName> <camName> <imagetype> <c1><c2> <low><high> <minPixels> <maxShots>"}},
        {kCamera,
         {"snaprgbonsofttrigger", SnapRGBOnSoftTriggerCmd,
          " <imageName> <camName><c1><c2> <low><high> <minPixels> <maxShots>"}},
    };
    return kRows;
}

}  // namespace QZ_Korvcore_V3
