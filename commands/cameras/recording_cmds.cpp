// The recorder and image-logger commands: at most one recorder and one logger at a time, kept
// by the workspace, each replaced by its init command and destroyed by its close command.

#include <memory>
#include <string>
#include <utility>

#include "cameras/camera.h"
#include "commands/cameras/camera_cmds.h"
#include "cameras/recording/cam_recorder.h"
#include "cameras/recording/image_logger.h"
#include "core/image_dispatch.h"
#include "core/image_type_factory.h"
#include "interpreter/command_args.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3::camera_cmds {

namespace {
// The state that these handlers share across commands. A null pointer means that no recorder or
// logger is set up, either because its init command has not succeeded or because its close command
// has run, so a handler must test the pointer before using it.
struct RecordingState {
    std::unique_ptr<CamRecorderBase> recorder;
    std::unique_ptr<ImageLoggerBase> logger;
};

// Every handler reaches the recorder and logger through this one lookup by type, so an init
// command and the commands after it work on the same object of the workspace.
RecordingState& StateOf(KorvsysCmdInt& ws) { return ws.CommandSetState<RecordingState>(); }

// The image types a recorder and a logger are made for, in the order their words are compared.
using RecorderImages = ImageList<ByteImage, Int16Image, Int32Image, RGB888Image, HSV888Image, FloatImage, DoubleImage,
                                 ComplexFloatImage, ComplexDoubleImage, RGB161616Image, HSV161616Image, YUV888Image,
                                 YUV161616Image, Int8Image>;
using LoggerImages = ImageList<ByteImage, Int16Image, Int32Image, RGB888Image, YUV888Image, HSV888Image, FloatImage,
                               DoubleImage, RGB161616Image, YUV161616Image, HSV161616Image, Int8Image,
                               ComplexFloatImage, ComplexDoubleImage>;

// Calls run<Img>() for the class of List whose type name is `typeName`; false when none is.
template <class... Images, class Run>
bool ForTypeName(ImageList<Images...>, const std::string& typeName, Run&& run) {
    // The fold over || stops at the first match, and the comma with true makes the match count
    // whatever `run` returns. For the third class in the list, two comparisons fail, `run` is
    // called once for the third, and the remaining names are not compared.
    return ((typeName == ImageTypeName(kImageTypeOfClass<Images>) && (run.template operator()<Images>(), true)) ||
            ...);
}

// Gives the logger commands their common precondition: a logger must exist. The error carries the
// name of the calling command, which is why each caller passes its own.
ImageLoggerBase& Logger(KorvsysCmdInt& ws, const char* operation) {
    ImageLoggerBase* logger = StateOf(ws).logger.get();
    if (logger == nullptr) throw Error(operation, "image logger is not initilized!");
    return *logger;
}

void InitCamRecorderCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "InitCamRecorderCmd";
    std::string cameraName;
    std::string fileNameBase;
    int firstnr = 0;
    int nrShots = 0;
    args >> cameraName >> fileNameBase >> firstnr >> nrShots;
    CheckInput(args, kOperation);
    RecordingState& state = StateOf(*ws);
    // The old recorder goes before the camera is looked up and its type matched, so a failure in
    // either step leaves no recorder at all. Bad arguments are caught earlier and leave the old
    // one in place.
    state.recorder.reset();
    // Shared ownership lasts only for this command. The recorder is given a weak pointer, so it
    // does not by itself keep the camera alive once the workspace lets go of it.
    const std::shared_ptr<CameraBase> camera = ws->GetSharedCamera(cameraName);
    const bool made = ForTypeName(RecorderImages{}, camera->GetImageType(), [&]<class Img>() {
        // A camera that reports the type but is no typed camera of it gives a recorder without one.
        std::weak_ptr<Camera<Img>> typed = std::dynamic_pointer_cast<Camera<Img>>(camera);
        state.recorder = std::make_unique<CamRecorder<Img>>(std::move(typed), fileNameBase, firstnr, nrShots);
    });
    if (!made) throw Error(kOperation, "no support for imagetype of camera");
}

void RecordCmd(std::istream&, std::ostream& reply, KorvsysCmdInt* ws) {
    CamRecorderBase* recorder = StateOf(*ws).recorder.get();
    if (recorder == nullptr) throw Error("RecordCmd", "no camera recorder, call initcamrecorder first");
    std::string report;
    {
        // The inner scope ends the bracket before the report is written, so only the recording
        // itself lies inside it. If Record throws, nothing has been added to the reply.
        const TimerBracket timed(*ws);
        report = recorder->Record();
    }
    reply << report;
}

void CloseCamRecorderCmd(std::istream&, std::ostream&, KorvsysCmdInt* ws) { StateOf(*ws).recorder.reset(); }

void InitImageLoggerCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    std::string imageType;
    ImageLoggerType loggerType = ImageLoggerType::LinearImageLogger;
    int maxNrFrames = 0, height = 0, width = 0, maxStrSize = 0, disgard = 0;
    // Height comes before width. The words 10 480 640 after the logger type mean at most 10
    // frames, each 480 high and 640 wide.
    args >> imageType >> loggerType >> maxNrFrames >> height >> width >> maxStrSize >> disgard;
    CheckInput(args, "InitImageLoggerCmd");
    RecordingState& state = StateOf(*ws);
    // As with the recorder, the old logger and its content are given up once the arguments have
    // parsed, even if the type word then matches no class.
    state.logger.reset();
    const bool made = ForTypeName(LoggerImages{}, imageType, [&]<class Img>() {
        state.logger =
            std::make_unique<ImageLogger<Img>>(loggerType, maxNrFrames, HeightWidth(height, width), maxStrSize, disgard);
    });
    // The recorder's text, as clients know it.
    if (!made) throw Error("InitCamRecorderCmd", "no support for imagetype of camera");
}

// Closing without a logger is no error, since resetting a null pointer does nothing.
void CloseImageLoggerCmd(std::istream&, std::ostream&, KorvsysCmdInt* ws) { StateOf(*ws).logger.reset(); }

// The text is the rest of the line as it stands, the blank after the mode word included.
void ImageLoggerAddCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "ImageLoggerAddCmd";
    std::string imageName;
    ImageLoggerMode mode = ImageLoggerMode::DisgardNImageLogger;
    std::string text;
    args >> imageName >> mode;
    std::getline(args, text);
    // The getline call removes the line feed but not a carriage return before it. A rest of "
    // abc\r" becomes " abc", and a rest of only "\r" becomes empty and counts as missing below.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Every line reaches the command with a line end: a rest without a character before it is
    // missing.
    if (text.empty()) args.setstate(std::ios::failbit);
    CheckInput(args, kOperation);
    // The logger is looked up before the image, so a command given without a logger reports that
    // first, even if the image name is unknown too.
    ImageLoggerBase& logger = Logger(*ws, kOperation);
    Image& image = *ws->GetImage(imageName);
    const HeightWidth size = logger.GetImageSize();
    // Both dimensions must match, not just the number of pixels: a logger for 480 by 640 refuses
    // an image of 640 by 480.
    if (!image.SameHeightWidth(size.height, size.width)) {
        throw Error(kOperation, "image has not correct height and width for image logger");
    }
    const std::string loggerType = logger.GetImageType();
    // Comparing the type names first gives a mismatch a readable message. The reference casts
    // below would throw std::bad_cast instead.
    if (GetImageType(image) != loggerType) throw Error(kOperation, "image has different image type than image logger");
    const bool added = ForTypeName(LoggerImages{}, loggerType, [&]<class Img>() {
        const TimerBracket timed(*ws);
        dynamic_cast<ImageLogger<Img>&>(logger).Add(dynamic_cast<const Img&>(image), text, mode);
    });
    if (!added) throw Error(kOperation, "no support for imagetype of image logger");
}

void ImageLoggerClearCmd(std::istream&, std::ostream&, KorvsysCmdInt* ws) {
    Logger(*ws, "ImageLoggerClearCmd").Clear();
}

void ImageLoggerSaveToFileCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "ImageLoggerSaveToFileCmd";
    // The base name is read with ReadNameWord rather than with >> as in the recorder's init
    // command, so the two commands may split the same text differently.
    const std::string fileNameBase = ReadNameWord(args);
    CheckInput(args, kOperation);
    ImageLoggerBase& logger = Logger(*ws, kOperation);
    int written = 0;
    {
        const TimerBracket timed(*ws);
        written = logger.SaveToFiles(fileNameBase);
    }
    reply << written;
}

void ImageLoggerGetNthCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "ImageLoggerGetNthCmd";
    int nth = 0;
    std::string imageName;
    args >> nth >> imageName;
    CheckInput(args, kOperation);
    ImageLoggerBase& logger = Logger(*ws, kOperation);
    // The logger's own type picks the class of the new image, so the caller names only the index
    // and the target.
    const bool got = ForTypeName(LoggerImages{}, logger.GetImageType(), [&]<class Img>() {
        // The image is owned here until GetNth has filled it. If that call throws, the image is
        // freed and the workspace entry of this name is untouched.
        auto image = std::make_unique<Img>();
        std::string text;
        {
            const TimerBracket timed(*ws);
            text = dynamic_cast<ImageLogger<Img>&>(logger).GetNth(nth, *image);
        }
        // The image is stored and entered in the history before the text is written, so a reply
        // with text means that the image is in place.
        ws->InsertImage(imageName, std::move(image), DisplayLUT::Default, "", true);
        ws->AddToHistory(imageName);
        reply << text;
    });
    if (!got) throw Error(kOperation, "no support for imagetype of image logger geth nth");
}

// Each row names the command table it belongs to: the recorder commands go to the camera table,
// the logger commands to the workspace table.
constexpr CameraCmdRow kRecordingRows[] = {
    {CameraCmdTable::Camera, {"initcamrecorder", InitCamRecorderCmd, "<camName> <fileNameBase> <firstnr> <nrShots>"}},
    {CameraCmdTable::Camera, {"record", RecordCmd, ""}},
    {CameraCmdTable::Camera, {"closecamrecorder", CloseCamRecorderCmd, ""}},
    {CameraCmdTable::Workspace,
     {"initimagelogger", InitImageLoggerCmd,
      "<imageType> <loggerType> <maxNrFrames> <height> <width> <maxStrSize> <disgard>"}},
    {CameraCmdTable::Workspace, {"closeimagelogger", CloseImageLoggerCmd, ""}},
    {CameraCmdTable::Workspace, {"imageloggeradd", ImageLoggerAddCmd, "<imageName> <mode> <str>"}},
    {CameraCmdTable::Workspace, {"imageloggerclear", ImageLoggerClearCmd, ""}},
    {CameraCmdTable::Workspace, {"imageloggersavetofile", ImageLoggerSaveToFileCmd, "<fileNameBase>"}},
    {CameraCmdTable::Workspace, {"imageloggergetnth", ImageLoggerGetNthCmd, "<nth> <imageName>"}},
};
}  // namespace

}  // namespace QZ_Korvcore_V3::camera_cmds

namespace QZ_Korvcore_V3 {
CameraCmdRows CameraRecordingCmdRows() { return camera_cmds::kRecordingRows; }
}  // namespace QZ_Korvcore_V3
