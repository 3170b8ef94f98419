#pragma once
// The file-drop camera window without widgets: while watching, each timer tick looks for the
// file with the next sequence number (base + number + "." + extension), skipping one missing
// number, loads every file that has arrived into a server image named base + number (blanks
// made "_") through the front end's local file readers, shows it in one image window that
// follows the stream, runs a script on it, and moves on until both the expected file and the one
// after it are missing. The wait for a found file to become readable is bounded.

#include <cstdint>
#include <string>

#include "frontend/core/config/controls.h"
#include "frontend/core/config/init_file.h"
#include "frontend/core/script/script_executor.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

// The sequence number after n, written with `digits` digits (leading zeros) and wrapping to 0
// past the largest number of that many digits; without padding or wrap for digits <= 0.
std::string NextSequenceNr(std::int64_t n, int digits);

// What the window asks of the main window.
class FileDropHost {
public:
    virtual ~FileDropHost() = default;
    virtual Shell& GetShell() = 0;
    virtual TInitFile& Ini() = 0;
    // The local file reader for the extension: "bmp" BMP, "raw" ENVI, "png" PNG, any other JPEG.
    virtual void ReadImage(const std::string& extension, const std::string& fileName, const std::string& image) = 0;
    virtual bool ImageWindowExists(const std::string& image) = 0;
    // The window showing `oldName` takes the server image's new name ("changeimagename").
    virtual void ChangeImageName(const std::string& oldName, const std::string& newName) = 0;
    // Shows the image, activates its window and makes it the script image.
    virtual void ShowScriptImage(const std::string& image) = 0;
    virtual void RunScript(const ScriptFileRun& run) = 0;
    virtual void SynchroniseImages() = 0;
    virtual void ProcessMessages() = 0;
};

class FileDropCamera {
public:
    static constexpr const char* kSection = "filedropcam";
    static constexpr const char* kCaption = "FileDropCam";
    static constexpr int kHelpContext = 907;
    static constexpr int kTimerInterval = 10;  // ms
    // The bounded wait for a found file to become readable.
    static constexpr int kReadableTries = 100;
    static constexpr int kReadableWait = 50;  // ms

    explicit FileDropCamera(FileDropHost& host) : host_(host) {}

    // The boxes from [filedropcam]; the password is never stored.
    void Show();
    // Refused unless the result box is empty or starts with "$".
    void StartClicked();
    // One tick of the timer: every file that has arrived is taken, one number after another.
    void Tick();
    void StopClicked();
    void CloseClicked() { StopClicked(); }
    // Closing: stopped, and the boxes written to [filedropcam].
    void Closing();

    // The file looked for with the sequence number `n`.
    std::string FileName(const std::string& n) const;

    EditModel fileNameBase, sequenceNr, scriptName, password, parameters, result, searching;
    SpinEditModel digits;
    ComboBoxModel fileExtension;
    bool StartEnabled() const { return startEnabled_; }
    bool StopEnabled() const { return !startEnabled_; }
    bool TimerEnabled() const { return timerEnabled_; }
    bool TickRunning() const { return tickRunning_; }
    const std::string& ResultVariable() const { return resultVar_; }
    const std::string& PreviousImage() const { return previousImage_; }

private:
    void KeepSettings(bool write);
    // False when the file could not be opened for reading within the bounded wait.
    bool WaitReadable(const std::string& fileName);
    // Takes the file into the image; false when it never became readable.
    bool TakeFile(const std::string& fileName, std::string image);
    void Watch(std::string& lastLookedFor);

    FileDropHost& host_;
    bool startEnabled_ = true;
    bool timerEnabled_ = false;
    bool tickRunning_ = false;
    std::string resultVar_;
    std::string previousImage_;
    int stopFlag_ = -1;
};

}  // namespace Korvane
