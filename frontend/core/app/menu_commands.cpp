/*
 * Turns menu commands into server requests and works out the menu state that follows, without
 * touching widgets. The connection functions take the state by value and return a changed copy, so
 * the caller has to store the result. The list functions send a request and pass the answer to a
 * parser that needs no link. The snapshot and file-name functions work on strings alone.
 */
#include "frontend/core/app/menu_commands.h"

#include <climits>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/words.h"

namespace Korvane {

ServerMenuState ServerConnect(Shell& shell, TServerInterface& link, const TInitFile& ini, ServerMenuState menu,
                              const std::function<void()>& onConnected) {
    const std::string host = ini.ReadString("serveroptions", "hostname");
    if (link.Connect()) {
        menu.connect = false;
        menu.disconnect = true;
        // The callback may be empty. If it throws, neither the status text nor the changed menu
        // reaches the caller.
        if (onConnected) onConnected();
        shell.ShowStatus("connected to " + host);
    } else {
        // After a failure both entries are offered, so either command can be tried next.
        menu.connect = menu.disconnect = true;
        shell.ShowError("Unable to connected from " + host);
    }
    return menu;
}

ServerMenuState ServerDisconnect(Shell& shell, TServerInterface& link, const TInitFile& ini, ServerMenuState menu) {
    const std::string host = ini.ReadString("serveroptions", "hostname");
    if (link.Disconnect()) {
        menu.connect = true;
        menu.disconnect = false;
        shell.ShowStatus("disconnected to " + host);
    } else {
        menu.connect = menu.disconnect = true;
        shell.ShowError("Unable to disconnected from " + host);
    }
    return menu;
}

ServerMenuState ServerStop(Shell& shell, TServerInterface& link, ServerMenuState menu) {
    if (link.StopServer()) {
        menu.connect = true;
        menu.disconnect = false;
    } else {
        // A failed stop keeps the menu as it was passed in, unlike a failed connect or disconnect.
        shell.ShowError("stop server not successfull");
    }
    return menu;
}

ServerMenuState ShownServerMenu(ServerMenuState menu, bool connected) {
    // Corrects in one direction only: with a live link the state passes through, so both entries
    // stay enabled after a failed disconnect.
    if (!connected) {
        menu.connect = true;
        menu.disconnect = false;
    }
    return menu;
}

std::vector<std::string> ImageListOf(const std::string& answer) {
    std::vector<std::string> lines;
    for (const auto& line : SplitLines(answer)) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

std::vector<std::string> ScriptListOf(const std::string& answer) { return WordsToStringList(answer); }

std::vector<std::string> ListImages(Shell& shell, TServerInterface& link) {
    // The bracket is a local object, so it also ends when ExecCmd throws.
    BusyBracket busy(shell, false);
    std::string answer;
    link.ExecCmd("list *", true, answer);
    return ImageListOf(answer);
}

std::vector<std::string> ListScripts(Shell& shell, TServerInterface& link) {
    BusyBracket busy(shell, false);
    std::string answer;
    link.ExecCmd("listallscripts", true, answer);
    return ScriptListOf(answer);
}

void SetLogModeFromIni(TServerInterface& link, const TInitFile& ini) {
    std::string answer;
    link.ExecCmd(LogModeRequest(ini), false, answer);
}

// The test comes before the addition because signed overflow is undefined: 2147483646 gives
// 2147483647, and that gives 0.
std::int32_t NextSnapshotCount(std::int32_t count) { return count == INT32_MAX ? 0 : count + 1; }

std::string SnapshotRequest(const std::string& camera, const std::string& imageType, int roi,
                            const std::string& name) {
    return "camera snapshot " + camera + " " + imageType + " " + std::to_string(roi) + " " + name;
}

std::string SnapshotRoiNames(const std::string& base, int roiCount) {
    std::string names;
    // Base "a" with a count of 2 gives "a_r0 a_r1 "; a count of zero or less gives an empty
    // string.
    for (int i = 0; i < roiCount; ++i) names += base + "_r" + std::to_string(i) + " ";
    return names;
}

std::string SnapshotRoisRequest(const std::string& camera, const std::string& imageType, const std::string& base,
                                int roiCount) {
    return "camera snapshotrois " + camera + " " + imageType + " " + SnapshotRoiNames(base, roiCount);
}

FileKind FileKindOf(const std::string& fileName) {
    struct Test {
        std::vector<const char*> texts;
        FileKind kind;
    };
    static const Test tests[] = {
        {{".bmp", ".BMP"}, FileKind::Bitmap},
        {{".txt", ".TXT", ".cl", ".CL", ".py", ".PY"}, FileKind::Text},
        {{".qzs", ".QZS"}, FileKind::Script},
        {{".qzx", ".QZX"}, FileKind::EncryptedScript},
        {{".jpg", ".JPG"}, FileKind::Jpeg},
        {{".raw", ".RAW"}, FileKind::Envi},
        {{".png", ".PNG"}, FileKind::Png},
        {{".npy", ".NPY"}, FileKind::NumPy},
        {{".qza"}, FileKind::Ascii},
        {{".cfs"}, FileKind::ClassFeatureSet},
        {{".cis"}, FileKind::ClassImageSet},
        {{".bpn"}, FileKind::Classifier},
        {{".pm"}, FileKind::BlobMatcher},
    };
    // Table order decides, not the position in the name: "scan.bmp.txt" and "scan.txt.bmp" are
    // both Bitmap. Matching is case-sensitive, so "scan.Bmp" fits no entry and falls through to
    // Image.
    for (const auto& test : tests) {
        for (const char* text : test.texts) {
            if (fileName.find(text) != std::string::npos) return test.kind;
        }
    }
    return FileKind::Image;
}

}  // namespace Korvane
