/*
 * Adds the camera type FileCam, which takes its images from files named in a list.
 * InsertFileCamCmds registers the factory and two commands in the workspace; the factory reads an
 * image type and a list file name and makes the FileCam of the matching image class.
 */
#include "commands/cameras/file_cam_cmds.h"

#include <string>

#include "base/error.h"
#include "base/word_reader.h"
#include "cameras/file_cam.h"
#include "base/error.h"
#include "core/image_dispatch.h"
#include "interpreter/command_args.h"
#include "workspace/command_rows.h"
#include "workspace/korvsys_cmd_int.h"

namespace QZ_Korvcore_V3 {

namespace {
// Turns the type name into a class by trying the list in order. When the second name matches, the
// first term is false, the second makes the camera and yields true through the comma, and || skips
// the rest.
template <class... Images>
std::unique_ptr<CameraBase> MakeFileCam(ImageList<Images...>, const std::string& typeName,
                                        const std::string& listFileName) {
    std::unique_ptr<CameraBase> camera;
    const bool known = ((typeName == ImageTypeName(kImageTypeOfClass<Images>) &&
                         (camera = std::make_unique<FileCam<Images>>(listFileName), true)) ||
                        ...);
    // No term matched, so camera is still null and must not be returned.
    if (!known) throw Error("InstallFileCam", "unknown image type");
    return camera;
}

void InfoFileCamCmd(std::istream&, std::ostream& reply, KorvsysCmdInt*) {
    reply << "FileCam is used to 'snapshot' images from a file from disk.\n"
             "The init string should be used to specify in which mode\n"
             "the camera is operated. Syntax: \n"
             "<imageType > <fileName>\n"
             "\n"
             "The file is in normal text file with on each line the file name\n"
             "of an qz image. It is adviced to use a fully specified file names\n"
             "including the full direcory path.\n"
             "Snapshoting will start from the first image in the file\n"
             "If more snapshots are taken then images specified in the file,\n"
             "snapshoting will start again from the first image\n"
             "Use the command LastFileCamName to retrieve the\n"
             "fileName of the last snapshot image.\n";
}

// For a file-list camera its parameter information is the name of its last file.
void LastFileCamNameCmd(std::istream& args, std::ostream& reply, KorvsysCmdInt* ws) {
    std::string cameraName;
    args >> cameraName;
    if (args.fail()) throw Error("LastFileCamName", "input error");
    reply << ws->GetCamera(cameraName)->GetParamsInfo();
}

// The word info_FileCam has to stay "info_" plus the registered type name, because caminfo builds
// its request that way.
constexpr CmdIntRow kFileCamRows[] = {
    {"info_FileCam", InfoFileCamCmd, ""},
    {"LastFileCamName", LastFileCamNameCmd, ""},
};
}  // namespace

// Gets what the install command left unread: the camera name and the type FileCam are already
// taken from the line.
std::unique_ptr<CameraBase> InstallFileCam(std::istream& initArgs, std::ostream&) {
    std::string typeName, listFileName;
    initArgs >> typeName;
    // A request line ends in a line end: no word after it must still fail the stream.
    ReadNameWord(initArgs, listFileName);
    if (initArgs.fail()) throw Error("InstallFileCam", "input error");
    return MakeFileCam(AllImages{}, typeName, listFileName);
}

void InsertFileCamCmds(KorvsysCmdInt& ws) {
    ws.RegisterCamera("FileCam", CamInstallCmd(InstallFileCam));
    // Registered in the workspace itself, so these words are used without `camera` in front.
    RegisterCommandRows(ws, &ws, kFileCamRows, false);
}

}  // namespace QZ_Korvcore_V3
