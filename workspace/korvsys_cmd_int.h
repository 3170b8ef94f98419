#pragma once
// KorvsysCmdInt: the workspace. It owns the command interpreter and every named image, camera
// and script, turns one request line into one answer, and is handed to every command handler.
// One thread (the request thread) uses it; nothing is locked.

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "cameras/camera_base.h"
#include "core/display_lut.h"
#include "core/image_classes.h"
#include "interpreter/cmd_int_command.h"
#include "interpreter/cmd_interpreter.h"
#include "platform/timer.h"
#include "workspace/callback.h"
#include "workspace/camera_install.h"
#include "workspace/request_modes.h"

namespace QZ_Korvcore_V3 {

// A command set's registration function: registers its commands through InsertCmd.
using CommandSetRegistration = void (*)(KorvsysCmdInt& workspace);
// The font installer the program hands the workspace (the text operations' InstallFonts): it
// installs the fonts the list file names, so the workspace itself uses no image operation.
using FontInstaller = void (*)(const std::string& fontListFile);

struct ImageEntry {
    std::unique_ptr<Image> image;  // never null in the table
    DisplayLUT lut = DisplayLUT::Default;  // resolved on insertion
    std::string history;           // lines, each ending with "\n"
};

class KorvsysCmdInt {
public:
    // Registers `commandSets` in their order, then installs the fonts through `installFonts`; a
    // duplicate command name or a font that fails aborts construction.
    KorvsysCmdInt(const CmdIntCallBackCmd& callBack, int maxHistorySize, EchoMode echoMode, bool debug,
                  std::span<const CommandSetRegistration> commandSets, FontInstaller installFonts);
    ~KorvsysCmdInt();
    KorvsysCmdInt(const KorvsysCmdInt&) = delete;
    KorvsysCmdInt& operator=(const KorvsysCmdInt&) = delete;

    // Commands.
    void InsertCmd(const std::string& name, const CmdInterpreter::Command& command, const std::string& usage,
                   bool replace);

    // Requests: the answer is the command's output and "{<elapsed time>}\n".
    std::string ExecRequest(const std::string& request);

    // Timer bracket, placed directly around each library call (TimerBracket in
    // workspace/timer_bracket.h). CancelTimer closes a bracket whose call failed: the nesting
    // count goes back, and the failed work is not counted.
    void StartTimer();
    void StopTimer();
    void CancelTimer();
    void ResetTimer();
    bool SetTimerAccumulate(bool accumulate);
    std::string GetTimerValue();
    std::string GetLastTime() const;
    std::string GetLastAnswer() const { return lastAnswer; }
    int GetNewLocalVarNr();

    // Variable store of the interpreter.
    std::string GetVar(const std::string& reference) { return cmdInt.GetVar(reference); }
    void SetVar(const std::string& reference, const std::string& value) { cmdInt.SetVar(reference, value); }
    bool IsVar(const std::string& name) const { return cmdInt.IsVar(name); }
    void RemoveVar(const std::string& name) { cmdInt.RemoveVar(name); }
    void RemoveAllVars() { cmdInt.RemoveAllVars(); }
    void CopyVar(const std::string& source, const std::string& destination) { cmdInt.CopyVar(source, destination); }
    void GetArray(const std::string& name, std::vector<std::string>& out) const { cmdInt.GetArray(name, out); }
    void SetArray(const std::string& name, const std::vector<std::string>& values) { cmdInt.SetArray(name, values); }
    std::string GetArrayVar(const std::string& name, int index) const { return cmdInt.GetArrayVar(name, index); }
    void SetArrayVar(const std::string& name, int index, const std::string& value) {
        cmdInt.SetArrayVar(name, index, value);
    }
    std::string GetArrayStr(const std::string& name) const { return cmdInt.GetArrayStr(name); }
    void SetArrayStr(const std::string& name, const std::string& text) { cmdInt.SetArrayStr(name, text); }
    int GetSizeArray(const std::string& name) const { return cmdInt.GetSizeArray(name); }
    void SetSizeArray(const std::string& name, int size) { cmdInt.SetSizeArray(name, size); }
    void ArrayToVar(const std::string& arrayName, const std::string& reference) {
        cmdInt.ArrayToVar(arrayName, reference);
    }
    int VarToArray(const std::string& reference, const std::string& arrayName) {
        return cmdInt.VarToArray(reference, arrayName);
    }
    std::string ListAllVars() const { return cmdInt.ListAllVars(); }
    std::string ExpandVars(const std::string& text) { return cmdInt.ExpandVars(text); }

    // Image table. InsertImage takes the image over only when it succeeds: after a failure the
    // caller's pointer still owns it. Re-inserting an image the table already holds needs replace.
    void InsertImage(const std::string& name, std::unique_ptr<Image>&& image, DisplayLUT lut,
                     const std::string& history, bool replace);
    template <std::derived_from<Image> T>
        requires(!std::same_as<T, Image>)
    void InsertImage(const std::string& name, std::unique_ptr<T>&& image, DisplayLUT lut,
                     const std::string& history, bool replace);
    Image* GetImage(const std::string& name);
    bool IsImage(const std::string& name) const { return imageTable.contains(name); }
    void EraseImage(const std::string& name);
    void EraseAllImages();
    void ChangeImageName(const std::string& oldName, const std::string& newName);
    DisplayLUT GetLUT(const std::string& name) const;
    void SetLUT(const std::string& name, DisplayLUT lut);
    std::string GetHistory(const std::string& name) const;
    void AddToHistory(const std::string& name);
    void AddToHistory(const std::string& name, const std::string& sourceName);
    std::string ImageInfo(const std::string& name) const;
    std::string ListImages() const;
    // Every stored image, in name order.
    template <class Visit>
    void ForEachImage(Visit visit) {
        for (auto& [name, entry] : imageTable) visit(name, *entry.image);
    }
    std::string ListScripts() const;

    // Script table and script runs.
    void AddScript(const std::string& name, const std::vector<std::string>& lines);
    std::vector<std::string> GetScript(const std::string& name) const;
    void RemoveScript(const std::string& name);
    // Folds expected-answer blocks, puts in the call parameters and gives every "$$" name a
    // variable name of its own for this run.
    void PreProcessScript(const std::string& callParameters, std::vector<std::string>& lines,
                          std::map<std::string, std::string>& localNames);
    // The longest name a script may write after "$$" (index part included).
    static constexpr std::size_t kMaxLocalNameLength = 255;
    // Runs the lines (a copy the run may rewrite) and returns the text of its "return" line.
    std::string ExecuteScript(const std::string& scriptName, const std::string& callParameters,
                              std::vector<std::string>& lines);
    // Script runs active at once; a call beyond this fails instead of exhausting the stack.
    static constexpr int kMaxScriptDepth = 100;

    // Existence checks: the throwing form raises "[CheckIsImage] no image with name: <name>",
    // the reporting form writes that line to the reply and returns false.
    bool CheckIsImage(const std::string& name) const;
    bool CheckIsImage(const std::string& name, std::ostream& reply) const;
    // Typed checks for any of the fourteen image classes.
    template <class Img>
    Img* CheckIs(const std::string& name);
    template <class Img>
    bool CheckIs(const std::string& name, std::ostream& reply);

    ByteImage* CheckIsByteImage(const std::string& name) { return CheckIs<ByteImage>(name); }
    Int8Image* CheckIsInt8Image(const std::string& name) { return CheckIs<Int8Image>(name); }
    Int16Image* CheckIsInt16Image(const std::string& name) { return CheckIs<Int16Image>(name); }
    Int32Image* CheckIsInt32Image(const std::string& name) { return CheckIs<Int32Image>(name); }
    FloatImage* CheckIsFloatImage(const std::string& name) { return CheckIs<FloatImage>(name); }
    bool CheckIsFloatImage(const std::string& name, std::ostream& reply) { return CheckIs<FloatImage>(name, reply); }
    DoubleImage* CheckIsDoubleImage(const std::string& name) { return CheckIs<DoubleImage>(name); }
    bool CheckIsDoubleImage(const std::string& name, std::ostream& reply) { return CheckIs<DoubleImage>(name, reply); }
    bool CheckIsComplexFloatImage(const std::string& name, std::ostream& reply) {
        return CheckIs<ComplexFloatImage>(name, reply);
    }
    bool CheckIsComplexDoubleImage(const std::string& name, std::ostream& reply) {
        return CheckIs<ComplexDoubleImage>(name, reply);
    }
    RGB888Image* CheckIsRGB888Image(const std::string& name) { return CheckIs<RGB888Image>(name); }
    RGB161616Image* CheckIsRGB161616Image(const std::string& name) { return CheckIs<RGB161616Image>(name); }
    HSV888Image* CheckIsHSV888Image(const std::string& name) { return CheckIs<HSV888Image>(name); }
    HSV161616Image* CheckIsHSV161616Image(const std::string& name) { return CheckIs<HSV161616Image>(name); }
    YUV888Image* CheckIsYUV888Image(const std::string& name) { return CheckIs<YUV888Image>(name); }
    YUV161616Image* CheckIsYUV161616Image(const std::string& name) { return CheckIs<YUV161616Image>(name); }

    // Camera types and cameras.
    void RegisterCamera(const std::string& typeName, const CamInstallCmd& factory);
    CameraBase* InstallCamera(const std::string& cameraName, const std::string& typeName, std::istream& args,
                              std::ostream& reply);
    void RemoveCamera(const std::string& cameraName);
    CameraBase* GetCamera(const std::string& cameraName);
    // For an object that refers to a camera beyond one request (a recorder): it keeps a weak
    // reference, which expires once the camera is removed or replaced.
    std::shared_ptr<CameraBase> GetSharedCamera(const std::string& cameraName);
    std::string GetRegisteredCameras() const;

    // An object a command set makes for the life of this workspace (a sub-interpreter, say): it
    // goes with the workspace, after the command table that may refer to it.
    void KeepForLife(std::shared_ptr<void> object) { keptObjects.push_back(std::move(object)); }
    // What a command set keeps for this workspace between requests (a table of named objects,
    // a run in progress): one object per type, made on first use, gone with the workspace.
    template <class State>
    State& CommandSetState();

    // Settings the general commands and the request handler read and write directly.
    LogMode logMode = LogMode::LogNormal;
    bool userCmdMode = true;
    int precision = 6;

private:
    void CalibrateTimerOverhead();
    void RegisterCommandSets(std::span<const CommandSetRegistration> commandSets, FontInstaller installFonts);
    static void InstallFontsOneThread(FontInstaller installFonts);
    std::string AnswerOf(const std::string& request);
    void RunRequest(const std::string& request, std::ostringstream& reply);
    // A pinned image (its pixels in an OpenCL buffer) is never deleted or replaced.
    static void RefusePinned(const char* operation, const std::string& name, const Image& image);
    ImageEntry& EntryOf(const std::string& name, const char* errorText);
    const ImageEntry& EntryOf(const std::string& name, const char* errorText) const;
    void TruncateHistory(std::string& history) const;
    // One line of a script run with its "$$" names made unique; lineNumber is for the errors.
    std::string WithLocalNames(const std::string& line, std::size_t lineNumber,
                               std::map<std::string, std::string>& localNames);
    bool HistoryEnabled() const { return maxHistorySize != 0; }

    std::unique_ptr<CmdIntCallBackCmd> callBack;
    std::vector<std::shared_ptr<void>> keptObjects;
    std::map<std::type_index, std::shared_ptr<void>> commandSetStates;
    std::map<std::string, ImageEntry> imageTable;
    std::map<std::string, CamInstallCmd> camTypeTable;
    std::map<std::string, std::shared_ptr<CameraBase>> cameraTable;
    std::map<std::string, std::vector<std::string>> scriptTable;
    CmdInterpreter cmdInt;
    Timer timer;
    bool accumulate = false;
    std::int64_t timerOverhead = 0;

public:
    EchoMode echoMode = EchoMode::EchoOff;
    bool debug = false;

private:
    std::string currentRequest;
    std::string lastAnswer;
    std::int32_t localVarNr = 0;
    int scriptDepth = 0;
    std::int64_t maxHistorySize = 0;
    std::int32_t lastTime = 0;
};

// The type name of a stored image: the text of the "does not support image type" replies.
std::string GetImageTypeByName(KorvsysCmdInt& workspace, const std::string& name);

// The local-variable counter's next value: after the largest int it wraps to 0.
std::int32_t NextLocalVarNr(std::int32_t current);

// The answer without its elapsed time: the text before the first "{".
std::string StripElapsedTime(const std::string& answer);

template <class State>
State& KorvsysCmdInt::CommandSetState() {
    std::shared_ptr<void>& state = commandSetStates[std::type_index(typeid(State))];
    if (!state) state = std::make_shared<State>();
    return *static_cast<State*>(state.get());
}

template <std::derived_from<Image> T>
    requires(!std::same_as<T, Image>)
void KorvsysCmdInt::InsertImage(const std::string& name, std::unique_ptr<T>&& image, DisplayLUT lut,
                                const std::string& history, bool replace) {
    std::unique_ptr<Image> held(image.release());
    try {
        InsertImage(name, std::move(held), lut, history, replace);
    } catch (...) {
        image.reset(static_cast<T*>(held.release()));
        throw;
    }
}

}  // namespace QZ_Korvcore_V3
