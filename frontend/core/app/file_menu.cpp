/*
 * Turns File menu choices into dialog settings, window closing and text requests to the server.
 * The three class file loaders share one pattern: a "readfromfile" request creates a server object
 * named by the file, and later requests query that object by the same name, so the read must come
 * first. Answers are text, trimmed and mostly kept as text. The loaders do not catch errors thrown
 * by a request, so these reach the caller, while CloseAll shows a server error and carries on.
 */
#include "frontend/core/app/file_menu.h"

#include <algorithm>

#include "frontend/core/image/image_rules.h"
#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/coords.h"
#include "frontend/core/util/text_files.h"
#include "frontend/core/util/words.h"

namespace Korvane {

namespace {

// Each filter pairs a label with its patterns, joined by a semicolon when there is more than one.
// The commas inside a label are only text.
const FileFilter kImagesAndScripts{"Korvane images and scripts (*.qz,*.qzs)", "*.qz;*.qzs"};
const FileFilter kImages{"Korvane image format (*.qz)", "*.qz"};
const FileFilter kScripts{"Korvane script format (*.qzs)", "*.qzs"};
const FileFilter kBitmaps{"Windows format (*.bmp)", "*.bmp"};
const FileFilter kAll{"All files (*.*)", "*.*"};
const FileFilter kPython{"Python (*.py)", "*.py"};
const FileFilter kAscii{"Korvane ascii image (*.qza)", "*.qza"};
const FileFilter kCfs{"Korvane class feature set (*.cfs)", "*.cfs"};
const FileFilter kCis{"Korvane class image set (*.cis)", "*.cis"};
const FileFilter kBpn{"Korvane classifier (*.bpn)", "*.bpn"};
const FileFilter kPm{"Korvane pattern matcher (*.pm)", "*.pm"};
const FileFilter kQzx{"Korvane encrypted script (*.qzx)", "*.qzx"};
const FileFilter kOpenCL{"OpenCL (*.cl)", "*.cl"};
const FileFilter kText{"Text (*.txt)", "*.txt"};
const FileFilter kPng{"PNG(*.png)", "*.png"};

// Falls back to 0 and clamps to the int range, so an answer of 3000000000 gives 2147483647 instead
// of wrapping.
int IntAnswer(const std::string& answer) {
    return static_cast<int>(std::clamp<std::int64_t>(StrToIntDef(Trim(answer), 0), INT32_MIN, INT32_MAX));
}

}  // namespace

// Built on the first call and kept for the whole run, so the returned reference stays valid.
const std::vector<FileFilter>& OpenFileFilters() {
    static const std::vector<FileFilter> filters = {
        kImagesAndScripts, kImages, kScripts, kBitmaps, kAll, kPython, {"Numpy(*.npy)", "*.npy"},
        {"ENVI(*.raw)", "*.raw"}, kBpn, kPm, kQzx, kOpenCL, kPng, kText, kAscii, kCfs, kCis};
    return filters;
}

// The order is part of the contract: the save dialogs below select their entry by its position
// counted from 0, with 1 for images and 2 for scripts. Inserting an entry near the front would
// shift those selections.
const std::vector<FileFilter>& SaveFileFilters() {
    static const std::vector<FileFilter> filters = {kImagesAndScripts, kImages, kScripts, kBitmaps, kAll,
                                                    kAscii, kCfs, kCis, kBpn, kPm, kQzx, kOpenCL, kPython,
                                                    {"NumPy(*.npy)", "*.npy"}, kText, kPng};
    return filters;
}

SaveDialog ImageSaveDialog(const std::string& imageName) {
    return SaveDialog{SaveFileFilters(), 1, "qz", ProposedFileName(imageName)};
}

SaveDialog ScriptSaveDialog(const std::string& caption) { return SaveDialog{SaveFileFilters(), 2, "qzs", caption}; }

SaveDialog NotepadSaveDialog(const std::string& caption) { return SaveDialog{SaveFileFilters(), 12, "txt", caption}; }

bool CloseAll(Shell& shell, Prompt& prompt, RequestLink& link, CloseAllViews& views, bool closeOthers) {
    // Checked before anything is changed, so this refusal leaves the windows and the server as
    // they were.
    if (views.ContinuousSnapshotting()) {
        shell.MessageBox("First stop snapshoting contiguously", "Forms can not be closed");
        return false;
    }
    // With one child window or none there is no question.
    if (views.ChildWindowCount() > 1 &&
        !prompt.Confirm(closeOthers ? "Are you sure you want to close all forms ?"
                                    : "Are you sure you want to close all images ?",
                        "Close all forms")) {
        return false;
    }
    // Every way out of the loop below has to clear this flag again, or windows closed later would
    // still ask as if all were closing.
    views.SetClosingAll(true);
    // These windows go first because they can still refuse. Once "deleteall" has been sent, the
    // server's images can no longer be kept.
    if (closeOthers) {
        // Asks for the first remaining window each time, so no list of windows is held while
        // closing changes it.
        for (;;) {
            const auto closed = views.CloseFirstOtherWindow();
            if (closed == CloseAllViews::Closed::NoneLeft) break;
            if (closed == CloseAllViews::Closed::DebugScript) {
                // The flag is cleared before the message is shown, so it is not set while the box
                // is open.
                views.SetClosingAll(false);
                shell.MessageBox("Can not close script in debugmode, first abort script with control Y",
                                 "Close all forms");
                return false;
            }
            if (closed == CloseAllViews::Closed::Refused) {
                views.SetClosingAll(false);
                return false;
            }
            views.ProcessEvents();
        }
    }
    views.SetClosingAll(false);
    // A server error is shown but does not stop the closing: the image windows still go and the
    // result is true.
    try {
        link.Ask("deleteall");
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    // The image windows are closed detached because "deleteall" has already covered their images,
    // and deleting again per window would ask for images that are gone.
    views.ProcessEvents();
    while (views.CloseFirstImageWindowDetached()) views.ProcessEvents();
    if (closeOthers) views.DisableOperatorMenus();
    return true;
}

// Words are taken strictly in order. For Text the terminator is the third word; for the other two
// kinds no text word is consumed and it is the second. Whatever entry held before is overwritten.
std::string LogFileEntry(Shell& shell, LogEntryKind kind, const std::string& words, const std::string& lastAnswer,
                         const std::string& lastTime, std::string& entry) {
    // Strips one pair of surrounding quotes. The length test matters for a lone quote character,
    // which is both front and back and is kept as it is.
    auto unquoted = [](std::string word) {
        if (word.size() >= 2 && word.front() == '"' && word.back() == '"') word = word.substr(1, word.size() - 2);
        return word;
    };
    // RemoveFirstWord shortens its argument, so it works on a copy.
    std::string rest = words;
    const std::string file = unquoted(RemoveFirstWord(rest));
    switch (kind) {
        case LogEntryKind::Text: entry = unquoted(RemoveFirstWord(rest)); break;
        case LogEntryKind::LastAnswer: entry = lastAnswer; break;
        case LogEntryKind::LastTime: entry = lastTime; break;
    }
    entry += TerminatorFromName(shell, RemoveFirstWord(rest));
    return file;
}

std::string DecryptScriptRequest(const std::string& password, const std::string& encrypted) {
    return "decryptscript " + password + " " + encrypted;
}

namespace {

// The file's name without its folders, for the captions.
std::string CaptionName(const std::string& path) {
    // Accepts both kinds of slash: "C:\sets/a.cfs" gives "a.cfs", and a path without a slash is
    // returned whole.
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

ClassFeatureSetFile LoadClassFeatureSet(RequestLink& link, const std::string& fileName) {
    ClassFeatureSetFile set;
    const std::string f = QuoteWord(fileName);
    // The first word names the server object, the second the file to read; here both are the same.
    // The answer is the kind of set, used in the caption.
    const std::string kind = Trim(link.Ask("cfs_readfromfile " + f + " " + f));
    set.caption = CaptionName(fileName) + "  (Class feature set of " + kind + ")";
    set.name = fileName;
    set.info = Trim(link.Ask("cfs_getinfo " + f));
    set.scriptName = Trim(link.Ask("cfs_getscriptname " + f));
    return set;
}

ClassImageSetFile LoadClassImageSet(RequestLink& link, const std::string& fileName) {
    ClassImageSetFile set;
    const std::string f = QuoteWord(fileName);
    const std::string kind = Trim(link.Ask("cis_readfromfile " + f + " " + f));
    set.caption = CaptionName(fileName) + "  (Class image set of " + kind + ")";
    set.name = fileName;
    set.info = Trim(link.Ask("cis_getinfo " + f));
    // The size is kept as numbers, and an answer that is no number leaves it 0.
    set.height = IntAnswer(link.Ask("cis_getimageheight " + f));
    set.width = IntAnswer(link.Ask("cis_getimagewidth " + f));
    return set;
}

ClassifierFile LoadClassifier(RequestLink& link, const std::string& fileName) {
    ClassifierFile bpn;
    bpn.name = fileName;
    const std::string f = QuoteWord(fileName);
    bpn.imageType = Trim(link.Ask("bpn_readfromfile " + f + " " + f));
    // The answered kind decides which sort of training set is read below and which fields are
    // filled.
    bpn.featureMode = bpn.imageType == "BPN_Classifier";
    auto layer = [&](int n) { return Trim(link.Ask("bpn_getsizelayer " + f + " " + std::to_string(n))); };
    bpn.inputs = layer(0);
    bpn.size1 = layer(1);
    const std::string layers = Trim(link.Ask("bpn_getnrlayers " + f));
    // Layer 0 is the input and the last layer gives the classes. With three layers, 2 holds the
    // classes and size2 is "0"; any other count is read as four layers, with 2 as the second size
    // and 3 as the classes. An unreadable count is treated as three.
    if (StrToIntDef(layers, 3) == 3) {
        bpn.classes = layer(2);
        bpn.size2 = "0";
    } else {
        bpn.size2 = layer(2);
        bpn.classes = layer(3);
    }
    bpn.learnRate = Trim(link.Ask("bpn_getlearnrate " + f));
    bpn.momentum = Trim(link.Ask("bpn_getmomentum " + f));
    bpn.learnSetName = Trim(link.Ask("bpn_getnamelearnset " + f));
    bpn.learnError = Trim(link.Ask("bpn_getlearnerror " + f));
    const std::string learnSet = QuoteWord(bpn.learnSetName);
    if (!bpn.featureMode) {
        bpn.caption = CaptionName(fileName) + "  (BPN image classifier)";
        // The prefix keeps the training set apart from the classifier object, which carries the
        // bare file name: "a.bpn" gives "__train_cis_for_a.bpn".
        bpn.trainingSet = "__train_cis_for_" + fileName;
        const std::string s = QuoteWord(bpn.trainingSet);
        // Here object and file differ: the learn set named by the classifier is read into the
        // prefixed object.
        link.Ask("cis_readfromfile " + s + " " + learnSet);
        bpn.minPixel = Trim(link.Ask("cis_getminpixel " + s));
        bpn.maxPixel = Trim(link.Ask("cis_getmaxpixel " + s));
        // In image mode features and checked stay empty; in feature mode minPixel and maxPixel do.
        return bpn;
    }
    bpn.caption = CaptionName(fileName) + "  (BPN feature classifier)";
    bpn.trainingSet = "__train_cfs_for_" + fileName;
    const std::string s = QuoteWord(bpn.trainingSet);
    link.Ask("cfs_readfromfile " + s + " " + learnSet);
    std::string names = link.Ask("cfs_getfeaturenametab " + s);
    const std::string flags = Trim(link.Ask("cfs_getselecttab " + s));
    // The answer starts with the feature count, which must be removed before the loop takes names.
    // With "2 area x width y" and the flags "01", the features are area and width, and only width
    // is checked.
    const std::int64_t count = StrToIntDef(RemoveFirstWord(names), 0);
    // Two words per feature, the first its name; a short answer ends the list. Feature i is
    // checked by character i of the flags, a missing one counting as "0".
    for (std::int64_t i = 0; i < count && !Trim(names).empty(); ++i) {
        bpn.features.push_back(RemoveFirstWord(names));
        RemoveFirstWord(names);
        const auto at = static_cast<std::size_t>(i);
        // One flag is pushed for each name, so both vectors keep the same length and index.
        bpn.checked.push_back(at < flags.size() && flags[at] == '1');
    }
    return bpn;
}

}  // namespace Korvane
