#pragma once
// The fixed menu commands' rules that need no widgets: the server menu's connect,
// disconnect and stop, the camera snapshots' requests and names, how a file is opened by its
// name, the image and script lists, and the terminators of log-file entries.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/core/app/startup.h"
#include "frontend/core/config/init_file.h"
#include "frontend/core/shell/shell.h"

namespace Korvane {

class TServerInterface;

// Connect, Disconnect and Stop server of the server menu; each returns the menu's new state.
// Connect runs `onConnected` (the options sent to the server) after a success.
ServerMenuState ServerConnect(Shell& shell, TServerInterface& link, const TInitFile& ini, ServerMenuState menu,
                              const std::function<void()>& onConnected);
ServerMenuState ServerDisconnect(Shell& shell, TServerInterface& link, const TInitFile& ini, ServerMenuState menu);
ServerMenuState ServerStop(Shell& shell, TServerInterface& link, ServerMenuState menu);
// The server menu as shown: while the link is not connected (it may have failed since the last
// command), Connect is offered and Disconnect is not.
ServerMenuState ShownServerMenu(ServerMenuState menu, bool connected);

// "list *": its non-empty lines; "listallscripts": its words.
std::vector<std::string> ImageListOf(const std::string& answer);
std::vector<std::string> ScriptListOf(const std::string& answer);
// The lists of the server menu, each asked in a busy bracket.
std::vector<std::string> ListImages(Shell& shell, TServerInterface& link);
std::vector<std::string> ListScripts(Shell& shell, TServerInterface& link);
// Sends the log mode of the initialisation file; the answer is dropped.
void SetLogModeFromIni(TServerInterface& link, const TInitFile& ini);

// The snapshot counter after one more snapshot: it wraps to 0 at the largest value.
std::int32_t NextSnapshotCount(std::int32_t count);
std::string SnapshotRequest(const std::string& camera, const std::string& imageType, int roi,
                            const std::string& name);
// The names base_r0 .. base_r<n-1>, each followed by a blank.
std::string SnapshotRoiNames(const std::string& base, int roiCount);
std::string SnapshotRoisRequest(const std::string& camera, const std::string& imageType, const std::string& base,
                                int roiCount);

// How Open treats a file, by the first of these texts found anywhere in its name.
enum class FileKind { Bitmap, Text, Script, EncryptedScript, Jpeg, Envi, Png, NumPy, Ascii, ClassFeatureSet,
                      ClassImageSet, Classifier, BlobMatcher, Image };
FileKind FileKindOf(const std::string& fileName);

}  // namespace Korvane
