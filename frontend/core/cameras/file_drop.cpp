/*
 * Takes numbered files from disk one after another, reads each into an image and runs a script on
 * it. Start and Stop only set flags; Tick does the work through Watch, which finds the next file
 * and hands it to TakeFile. The sequence box holds the position between ticks and moves on after
 * the script has returned. Messages are processed inside the loop, so Stop or Closing can run in
 * the middle of a tick, and stopFlag_ carries that request back to Watch.
 */
#include "frontend/core/cameras/file_drop.h"

#include <filesystem>
#include <fstream>
#include <limits>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

// The sequence box as a number; EConvertError when it is none.
std::int64_t SequenceNumber(const std::string& text) {
    // The lowest int64 marks text that is no number, so that value itself is refused too.
    constexpr std::int64_t kNone = std::numeric_limits<std::int64_t>::min();
    const std::int64_t n = StrToIntDef(text, kNone);
    if (n == kNone) throw EConvertError("'" + text + "' is not a valid integer value");
    return n;
}

bool FileExists(const std::string& fileName) {
    std::error_code error;
    // With an error_code a failed query counts as a missing file instead of throwing.
    return std::filesystem::exists(fileName, error);
}

}  // namespace

std::string NextSequenceNr(std::int64_t n, int digits) {
    // Adding 1 to the largest int64 would overflow, so it goes to 0.
    std::int64_t next = n == std::numeric_limits<std::int64_t>::max() ? 0 : n + 1;
    if (digits <= 0) return std::to_string(next);
    // 10^digits - 1 is beyond every int64 from 19 digits on.
    if (digits < 19) {
        std::int64_t largest = 1;
        for (int i = 0; i < digits; ++i) largest *= 10;
        // With 3 digits largest is 1000 here: 998 gives "999", 999 gives "000", and 7 is padded to
        // "008" below.
        if (next > largest - 1) next = 0;
    }
    std::string text = std::to_string(next);
    if (static_cast<int>(text.size()) < digits) text.insert(0, static_cast<std::size_t>(digits) - text.size(), '0');
    return text;
}

std::string FileDropCamera::FileName(const std::string& n) const {
    return fileNameBase.text + n + "." + fileExtension.text;
}

// The window's fields and their keys in the settings file, read or written in one order.
void FileDropCamera::KeepSettings(bool write) {
    TInitFile& ini = host_.Ini();
    const auto edit = [&](EditModel& field, const char* key) {
        write ? ini.WriteEdit(field, kSection, key) : ini.ReadEdit(field, kSection, key);
    };
    edit(fileNameBase, "filenamebase");
    edit(sequenceNr, "sequencenr");
    edit(scriptName, "scriptname");
    edit(parameters, "parameters");
    edit(result, "result");
    write ? ini.WriteSpinEdit(digits, kSection, "nrofdigits") : ini.ReadSpinEdit(digits, kSection, "nrofdigits");
    write ? ini.WriteComboBox(fileExtension, kSection, "fileextension")
          : ini.ReadComboBox(fileExtension, kSection, "fileextension");
}

void FileDropCamera::Show() { KeepSettings(false); }

void FileDropCamera::StartClicked() {
    if (result.text.empty()) {
        resultVar_.clear();
    } else if (result.text.front() != '$') {
        // Leaves before the flags change, so watching does not begin and resultVar_ keeps its
        // earlier value.
        return host_.GetShell().ShowError("Result var should start with a $");
    } else {
        resultVar_ = result.text.substr(1);
    }
    // This flag also marks watching as on: Tick calls Watch only while it is false.
    startEnabled_ = false;
    timerEnabled_ = true;
}

void FileDropCamera::StopClicked() {
    timerEnabled_ = false;
    stopFlag_ = -1;
    startEnabled_ = true;
    searching.text.clear();
}

void FileDropCamera::Closing() {
    timerEnabled_ = false;
    stopFlag_ = -1;
    startEnabled_ = true;
    KeepSettings(true);
}

void FileDropCamera::Tick() {
    // Off during the tick, because Watch processes messages and a second tick could otherwise
    // start inside this one.
    timerEnabled_ = false;
    stopFlag_ = 0;
    tickRunning_ = true;
    std::string lookedFor;
    if (!startEnabled_) {
        try {
            Watch(lookedFor);
        } catch (const EServerInterface& e) {
            stopFlag_ = -1;
            host_.GetShell().ShowError(e.what());
            // Ends watching: later ticks skip Watch until Start is clicked again.
            startEnabled_ = true;
        } catch (const EScript& e) {
            stopFlag_ = -1;
            host_.GetShell().ShowError(e.what());
            startEnabled_ = true;
        } catch (const EConvertError& e) {
            stopFlag_ = -1;
            host_.GetShell().ShowError(e.what());
            startEnabled_ = true;
        }
    }
    timerEnabled_ = true;
    // Replaces the "***" text. Watch fills lookedFor before its first file check, so the name is
    // there after a caught error too.
    if (!lookedFor.empty()) searching.text = lookedFor;
    tickRunning_ = false;
}

bool FileDropCamera::WaitReadable(const std::string& fileName) {
    for (int tries = 0;; ++tries) {
        if (std::ifstream(fileName, std::ios::binary).is_open()) return true;
        // Tested after the attempt, so 101 attempts are made with 100 waits of 50 ms between them,
        // about 5 seconds.
        if (tries == kReadableTries) return false;
        host_.GetShell().Sleep(kReadableWait);
        host_.ProcessMessages();
    }
}

bool FileDropCamera::TakeFile(const std::string& fileName, std::string image) {
    ReplaceBlanks(image, '_');
    if (!WaitReadable(fileName)) {
        host_.GetShell().ShowError("file " + fileName + " can not be opened for reading");
        // The sequence number has not moved yet, so a later tick tries the same file again.
        return false;
    }
    if (!previousImage_.empty() && host_.ImageWindowExists(previousImage_)) {
        // One window follows the stream: the new file goes into its image, which is renamed.
        host_.ReadImage(fileExtension.text, fileName, previousImage_);
        host_.ChangeImageName(previousImage_, image);
    } else {
        host_.ReadImage(fileExtension.text, fileName, image);
    }
    // Set before the script runs, so the next file reuses this window even if the script throws.
    previousImage_ = image;
    host_.ShowScriptImage(image);
    ScriptFileRun run;
    run.fileName = scriptName.text;
    run.password = password.text;
    run.currentImage = image;
    run.parameters = parameters.text;
    run.resultVar = resultVar_;
    host_.RunScript(run);
    host_.SynchroniseImages();
    // Read from the box because Watch may have moved it past a missing number.
    sequenceNr.text = NextSequenceNr(SequenceNumber(sequenceNr.text), digits.value);
    return true;
}

void FileDropCamera::Watch(std::string& lookedFor) {
    while (stopFlag_ == 0) {
        const std::string n = sequenceNr.text;
        // The text is used as typed: "7" with 3 digits looks for 7 first, then for "008".
        lookedFor = FileName(n);
        searching.text = "***" + lookedFor;
        std::string image;
        host_.ProcessMessages();
        if (FileExists(lookedFor)) {
            image = fileNameBase.text + n;
        } else {
            // One missing number is skipped.
            const std::string m = NextSequenceNr(SequenceNumber(n), digits.value);
            host_.ProcessMessages();
            if (FileExists(FileName(m))) {
                lookedFor = FileName(m);
                image = fileNameBase.text + m;
                searching.text = lookedFor;
                // With 3 digits, box "007" and only 008 present, the box becomes "008" and
                // TakeFile then makes it "009". If both are missing it stays "007".
                sequenceNr.text = m;
            }
        }
        // Nothing has arrived, or the file never became readable: the next tick looks again.
        if (image.empty() || !TakeFile(lookedFor, image)) {
            stopFlag_ = -1;
            break;
        }
        host_.ProcessMessages();
    }
}

}  // namespace Korvane
