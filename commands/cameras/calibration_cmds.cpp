// The calibration commands: the dots of a calibration target, the distortion correction of
// positions and images, the calibration fit (step by step or in one go from files) and the
// mapping of a pixel to the world plane.

#include <fstream>
#include <memory>
#include <string>

#include "cameras/calibration/cam_calib_ga.h"
#include "cameras/calibration/cam_calibration.h"
#include "cameras/calibration/cam_distortion.h"
#include "cameras/calibration/find_cal_points.h"
#include "commands/cameras/camera_cmds.h"
#include "core/coordinates.h"
#include "core/image_dispatch.h"
#include "interpreter/command_args.h"
#include "workspace/image_command_frame.h"
#include "workspace/timer_bracket.h"

namespace QZ_Korvcore_V3::camera_cmds {

namespace {
// The delta error of every calibration run, step by step and from files.
constexpr double kCalibDeltaError = 10000;

// The step-by-step run and the tables last given to camcalibfirst, kept by the workspace.
struct CalibrationRun {
    // Null before the first camcalibfirst and after camcalibstop; camcalibnext tests it before
    // each step.
    std::unique_ptr<CamCalibGA> current;
    // Also read after the run was made: camcalibnext maps these pixels to world points in its
    // reply.
    Coord2DTab pixelTab;
    Coord3DTab worldTab;
};

// The arguments of a fit, read by camcalibfirst from the line and by camcalibf from files.
struct CalibArgs {
    int height = 0;
    int width = 0;
    // Compared as a whole word, case included; see SeedRun.
    std::string founder;
    // Used twice, for the making of the run and for the seeding from the start model.
    int popSize = 0;
    double mutationP = 0;
    double deltaP = 0;
    int trace = 0;
    std::string traceFileName;
    // Sized in advance, because ReadRanges fills the pairs that are there and adds none.
    CalibRanges ranges = CalibRanges(kCalibParams.size());
    // Has to be given whatever the founder word says, but is used only when the run is seeded.
    CamCalibration start;
};

// Fifteen (low, high) pairs, thirty numbers without a count.
std::istream& ReadRanges(std::istream& in, CalibRanges& ranges) {
    // The pairs follow each other without separators of their own: 0 1 2 5 gives (0, 1) for the
    // first parameter and (2, 5) for the second.
    for (auto& [low, high] : ranges) in >> low >> high;
    // Handing back the stream lets the caller read the start model in the same expression.
    return in;
}

// The constructor takes the rates, the population size and the trace in another order than the
// command line has them. Neighbouring arguments of one type would swap without a compile error, so
// keep this the one place where they are passed.
std::unique_ptr<CamCalibGA> MakeRun(const CalibArgs& a, const Coord2DTab& pixelTab, const Coord3DTab& worldTab) {
    return std::make_unique<CamCalibGA>(HeightWidth(a.height, a.width), a.ranges, pixelTab, worldTab, a.mutationP,
                                        a.deltaP, a.popSize, a.trace, a.traceFileName);
}

// The population comes from the start model only when founder is exactly "Founder".
void SeedRun(CamCalibGA& run, const CalibArgs& a) {
    // Any other word, "founder" in lower case included, skips the call and leaves the start model
    // unused.
    if (a.founder == "Founder") run.SetFounder(a.popSize, a.start);
}

// What the two coordinate corrections read after the coordinate itself.
struct CorrectionArgs {
    int height = 0;
    int width = 0;
    Coord2D pp;
    double sx = 0, dx = 0, dy = 0, k1 = 0, k2 = 0, k3 = 0;
};

// The order of the reads is the order of the words on the command line, so changing it changes the
// command.
std::istream& operator>>(std::istream& in, CorrectionArgs& a) {
    return in >> a.height >> a.width >> a.pp >> a.sx >> a.dx >> a.dy >> a.k1 >> a.k2 >> a.k3;
}

// Shared by both coordinate commands. Coord is the type read and written and has to be named by
// the caller, since no argument lets the compiler deduce it; Correct does the calculation.
template <class Coord, class Correct>
void CorrectCoord(std::istream& args, std::ostream& reply, KorvsysCmdInt& ws, Correct&& correct) {
    Coord xy;
    CorrectionArgs a;
    args >> xy >> a;
    CheckInput(args, "CorrectCoord2D");
    Coord corrected;
    {
        // The inner block ends the bracket before the reply is written, so it spans the correction
        // alone.
        const TimerBracket timed(ws);
        corrected = correct(xy, a.height, a.width, a.pp, a.sx, a.dx, a.dy, a.k1, a.k2, a.k3);
    }
    reply << corrected;
}

// A calibration input file opened by its name as read.
std::ifstream OpenCalibFile(const std::string& fileName, const std::string& what) {
    std::ifstream file(fileName);
    // The name is appended directly, so the text in what brings its own separator: "worldcfile:"
    // and dots.txt give "can not open worldcfile:dots.txt".
    if (!file) throw Error("CamCalibFCmd", "can not open " + what + fileName);
    return file;
}

void FindCalPointsCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    static constexpr const char* kOperation = "FindCalPoints";
    std::string name;
    ReadNameWord(args, name);
    // The name is checked by itself, because the image has to be found before its class can be
    // chosen.
    CheckInput(args, kOperation);
    ws->CheckIsImage(name);
    using Images = ImageList<ByteImage, Int16Image, Int32Image, Int8Image>;
    DispatchImage(Images{}, *ws->GetImage(name), kOperation, [&](const auto& image) {
        int nrRows = 0, nrCols = 0, minPixels = 0, maxPixels = 0;
        // Read inside the dispatched body, so the image is looked up before the four numbers are
        // read.
        args >> nrRows >> nrCols >> minPixels >> maxPixels;
        CheckInput(args, kOperation);
        Coord2DTab points;
        {
            const TimerBracket timed(*ws);
            points = FindCalPoints(image, nrRows, nrCols, minPixels, maxPixels);
        }
        reply << points;
        // Reached only when the search did not throw, so a failing search adds nothing to the
        // history.
        ws->AddToHistory(name);
    });
}

void CorrectXYCoordCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    CorrectCoord<XYCoord>(args, reply, *ws, [](auto&&... a) { return CorrectXYCoord(a...); });
}

void CorrectCoord2DCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    CorrectCoord<Coord2D>(args, reply, *ws, [](auto&&... a) { return CorrectCoord2D(a...); });
}

void CamDistortionCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    const std::string srcName = ReadNameWord(args);
    ws->CheckIsImage(srcName);
    // The source decides the class Img, and the destination is made in the same class. Its name
    // and the numbers are read only after the source has been looked up.
    DispatchImage(OrdImages{}, *ws->GetImage(srcName), "CamDistortion", [&]<class Img>(const Img& src) {
        std::string destName;
        Coord2D pp;
        double sx = 0, dx = 0, dy = 0, k1 = 0, k2 = 0, k3 = 0;
        ReadNameWord(args, destName);
        args >> pp >> sx >> dx >> dy >> k1 >> k2 >> k3;
        CheckInput(args, "CorrectDistortion");
        StoreProduced<Img>(*ws, srcName, destName,
                           [&](Img& dest) { CamDistortion(src, dest, pp, sx, dx, dy, k1, k2, k3); });
    });
}

// The tables go straight into the run's tables, which keep what was read also when a later
// argument is missing.
void CamCalibFirstCmd(std::istream& args, std::ostream&, KorvsysCmdInt* ws) {
    CalibrationRun& run = ws->CommandSetState<CalibrationRun>();
    CalibArgs a;
    // The line holds neither an error limit nor a generation count; camcalibnext brings the limit
    // with each step.
    args >> a.height >> a.width >> a.founder >> a.popSize >> a.mutationP >> a.deltaP >> a.trace;
    ReadNameWord(args, a.traceFileName);
    args >> run.pixelTab >> run.worldTab;
    ReadRanges(args, a.ranges) >> a.start;
    CheckInput(args, "CamCalibFirstCmd");
    const TimerBracket timed(*ws);
    // Freed before the new run is made, so the two never exist together. If making the new one
    // throws, no run is current and camcalibnext reports that.
    run.current.reset();
    run.current = MakeRun(a, run.pixelTab, run.worldTab);
    SeedRun(*run.current, a);
}

// Takes the current run one step further and answers with the model reached. The run stays in the
// workspace, so repeated calls continue where the last one stopped.
void CamCalibNextCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    double minError = 0;
    double microP = 0;
    args >> minError >> microP;
    CheckInput(args, "CamCalibNextCmd");
    CalibrationRun& run = ws->CommandSetState<CalibrationRun>();
    if (!run.current) throw Error("CamCalibNextCmd", "no calibration run, call camcalibfirst first");
    CamCalibration model;
    {
        const TimerBracket timed(*ws);
        // The count of 1 stands where camcalibf passes its maxGen, which leaves it to the client
        // when to stop.
        run.current->Optimize(1, minError, kCalibDeltaError, model, microP);
    }
    reply << model << ' ';
    // One world point per pixel in table order, each followed by a space, calculated with the
    // model just written.
    for (const Coord2D& pixel : run.pixelTab) reply << model.PixelCToWorldC(pixel) << ' ';
}

// Drops the run but keeps the tables. Without a current run it does nothing, and a later
// camcalibnext throws until camcalibfirst has been called again.
void CamCalibStopCmd(std::istream&, std::ostream&, KorvsysCmdInt* ws) {
    ws->CommandSetState<CalibrationRun>().current.reset();
}

// Does the whole fit in one call with a run and tables of its own, so a step-by-step run in the
// workspace is left as it is.
void CamCalibFCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    CalibArgs a;
    double minError = 0;
    int maxGen = 0;
    double microP = 0;
    std::string pixelFile, worldFile, rangesFile, modelFile;
    args >> a.height >> a.width >> minError >> maxGen >> a.founder >> a.popSize >> a.mutationP >> a.deltaP >>
        microP >> a.trace;
    ReadNameWord(args, a.traceFileName);
    ReadNameWord(args, pixelFile);
    ReadNameWord(args, worldFile);
    ReadNameWord(args, rangesFile);
    ReadNameWord(args, modelFile);
    // The whole line is checked before the first file is opened.
    CheckInput(args, "CamCalibFCmd");
    Coord2DTab pixelTab;
    Coord3DTab worldTab;
    {
        // Each input file has its own block and is closed before the next one is opened.
        std::ifstream file = OpenCalibFile(pixelFile, "pixelcfile: ");
        file >> pixelTab;
    }
    {
        std::ifstream file = OpenCalibFile(worldFile, "worldcfile:");
        file >> worldTab;
    }
    {
        std::ifstream file = OpenCalibFile(rangesFile, "lowhigh:");
        // The file has the same form as the ranges on the camcalibfirst line: bare pairs without a
        // count.
        ReadRanges(file, a.ranges);
    }
    {
        // Opened whatever the founder word says, so the file must exist even when the run is not
        // seeded from it.
        std::ifstream file = OpenCalibFile(modelFile, "camcalibfile:");
        file >> a.start;
    }
    CamCalibration model;
    {
        const TimerBracket timed(*ws);
        // Declared after the bracket and so destroyed before it: the time covers making, seeding,
        // optimizing and freeing the run.
        const std::unique_ptr<CamCalibGA> run = MakeRun(a, pixelTab, worldTab);
        SeedRun(*run, a);
        run->Optimize(maxGen, minError, kCalibDeltaError, model, microP);
    }
    // Only the model is written; the world points are part of the camcalibnext reply.
    reply << model << ' ';
}

// The model comes with the line, so this works without a calibration run and does not look at the
// current one.
void PixelCToWorldCCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    Coord2D pixel;
    CamCalibration model;
    args >> pixel >> model;
    CheckInput(args, "PixelCToWorldC");
    Coord3D world;
    {
        const TimerBracket timed(*ws);
        world = model.PixelCToWorldC(pixel);
    }
    reply << world;
}

// Several usage texts list other arguments than the handlers read; they are the texts clients know.
constexpr CameraCmdRow kCalibrationRows[] = {
    {CameraCmdTable::Camera,
     {"findcalpoints", FindCalPointsCmd, "<imagename> <nrRows> <nrCols> <minPixels> <maxPixels>"}},
    {CameraCmdTable::Camera,
     {"correctxycoord", CorrectXYCoordCmd, "<xy> <height> <width> <pp> <sx> <dx> <dy> <k1> <k2> <k3>"}},
    {CameraCmdTable::Camera,
     {"correctcoord2d", CorrectCoord2DCmd, "<xy> <height> <width> <pp> <sx> <dx> <dy> <k1> <k2> <k3>"}},
    {CameraCmdTable::Camera,
     {"camdistortion", CamDistortionCmd, "<src> <dest> <pp> <sx> <dx> <dy> <k1> <k2> <k3>"}},
    {CameraCmdTable::Camera,
     {"camcalibfirst", CamCalibFirstCmd,
      "<height> <width> <minError> <maxGen> <founder> <popSize> <microP> <trace> <traceFileName> <pixelcTab> "
      "<worldcTab> <lowhighTab> <camCalTab>"}},
    {CameraCmdTable::Camera,
     {"camcalibnext", CamCalibNextCmd,
      "<height> <width> <minError> <maxGen> <founder> <popSize> <deltaError> <microP> <trace> <traceFileName> "
      "<pixelcTab> <worldcTab> <lowhighTab> <camCalTab>"}},
    {CameraCmdTable::Camera, {"camcalibstop", CamCalibStopCmd, ""}},
    {CameraCmdTable::Camera,
     {"camcalibf", CamCalibFCmd,
      "<height> <width> <minError> <maxGen> <founder> <popSize> <microP> <trace> <traceFileName> <pixelcFileName> "
      "<worldcFileName> <lowhighFileName> <camCalFileName>"}},
    {CameraCmdTable::Camera, {"pixelctoworldc", PixelCToWorldCCmd, "<pixelC> <camcalibparams>"}},
};
}  // namespace

}  // namespace QZ_Korvcore_V3::camera_cmds

namespace QZ_Korvcore_V3 {
// All these rows belong to the camera table, so a client puts `camera` in front of the word, as in
// `camera camcalibstop`.
CameraCmdRows CameraCalibrationCmdRows() { return camera_cmds::kCalibrationRows; }
}  // namespace QZ_Korvcore_V3
