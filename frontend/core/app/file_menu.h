#pragma once
// The File menu's rules that need no widgets: the dialogs' filters, Close All with its
// questions and "deleteall", the class files loaded into server objects named by the file,
// and the request that decrypts an encrypted script.

#include <string>
#include <vector>

#include "frontend/core/app/request_link.h"
#include "frontend/core/shell/prompt.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

const std::vector<FileFilter>& OpenFileFilters();
// The save dialog's filters; the PNG entry comes last, so the entries before it keep their places.
const std::vector<FileFilter>& SaveFileFilters();
// The save dialog of an image window's Save As: the image-format entry selected, ".qz" added to
// a bare name, the image's name (trimmed, without its double quotes) proposed.
SaveDialog ImageSaveDialog(const std::string& imageName);
// The save dialog of a script window's Save As: the script-format entry, ".qzs", the caption.
SaveDialog ScriptSaveDialog(const std::string& caption);
// The save dialog of a notepad's Save As: the thirteenth entry, ".txt", the caption.
SaveDialog NotepadSaveDialog(const std::string& caption);

// What Close All does to the windows.
class CloseAllViews {
public:
    virtual ~CloseAllViews() = default;
    virtual bool ContinuousSnapshotting() const = 0;
    virtual int ChildWindowCount() const = 0;
    // Set while windows close: script and notepad windows then ask Yes or No only.
    virtual void SetClosingAll(bool closing) = 0;
    enum class Closed { NoneLeft, Closed, DebugScript, Refused };
    // Closes the first child that is no image window and not the server log through its own
    // close handling, so a changed script or notepad asks to be saved; a script in debug mode
    // is not closed, and a window may refuse (its save failed).
    virtual Closed CloseFirstOtherWindow() = 0;
    // Closes the first image window without deleting its server image; false when none is left.
    virtual bool CloseFirstImageWindowDetached() = 0;
    virtual void ProcessEvents() = 0;
    virtual void DisableOperatorMenus() = 0;
};

// True when done, false when refused. The server's images go with "deleteall". A window that
// refuses to close ends it, leaving the windows not closed yet and the server's images as they are.
bool CloseAll(Shell& shell, Prompt& prompt, RequestLink& link, CloseAllViews& views, bool closeOthers);

// The log-file items: the words after their command are the file, the text (Text to Logfile
// only) and the terminator word. Returns the file name; `entry` is what is appended to it.
enum class LogEntryKind { Text, LastAnswer, LastTime };
std::string LogFileEntry(Shell& shell, LogEntryKind kind, const std::string& words, const std::string& lastAnswer,
                         const std::string& lastTime, std::string& entry);

// "decryptscript <password> <encrypted text>"
std::string DecryptScriptRequest(const std::string& password, const std::string& encrypted);

// The class files are read into server objects named by the file (each name and file quoted by
// the word reader's rule on the command line); the captions name the file without its folder.
// A class feature set: "cfs_readfromfile", "cfs_getinfo", "cfs_getscriptname".
struct ClassFeatureSetFile {
    std::string name;     // the full file name, also the server object's name
    std::string caption;
    std::string info;
    std::string scriptName;
};
ClassFeatureSetFile LoadClassFeatureSet(RequestLink& link, const std::string& fileName);

// A class image set: "cis_readfromfile", "cis_getinfo" and its image size.
struct ClassImageSetFile {
    std::string name;
    std::string caption;
    std::string info;
    int height = 0;
    int width = 0;
};
ClassImageSetFile LoadClassImageSet(RequestLink& link, const std::string& fileName);

// A classifier with its layer sizes, learn settings and training set, read into the server set
// "__train_cis_for_<file>" (image classifier) or "__train_cfs_for_<file>" (feature classifier).
struct ClassifierFile {
    std::string name;
    std::string caption;
    bool featureMode = false;  // "BPN_Classifier"; image mode otherwise
    std::string imageType;     // the kind answered by "bpn_readfromfile"
    std::string inputs, size1, size2, classes;
    std::string learnRate, momentum, learnSetName, learnError;
    std::string trainingSet;         // the server set holding the learn set
    std::string minPixel, maxPixel;  // image mode
    std::vector<std::string> features;  // feature mode: names, checked by the select flags
    std::vector<bool> checked;
};
ClassifierFile LoadClassifier(RequestLink& link, const std::string& fileName);

}  // namespace Korvane
