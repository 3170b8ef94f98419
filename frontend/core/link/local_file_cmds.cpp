/*
 * Turns requests about files on this machine into server commands, by two paths. Pictures that the
 * shell can decode are sent to the server as pixels. For the other formats InFrontEndFolder moves
 * the server into this process's folder, sends one command line and moves it back, so relative
 * file names mean the same on both sides.
 */
#include "frontend/core/link/local_file_cmds.h"

#include <unistd.h>

#include <filesystem>
#include <vector>

#include "frontend/core/link/server_interface.h"
#include "frontend/core/util/words.h"

namespace Korvane {
namespace {

// Decodes the picture in the front end and sends its pixels.
void ReadPicture(TServerInterface& link, const std::string& fileName, const std::string& imageName) {
    const std::string file = Trim(fileName);
    // Checked first so that a missing file ends in a shown error; what the decoder or the transfer
    // raises passes on to the caller.
    if (!std::filesystem::exists(file)) {
        link.GetShell().ShowError("file does not exists: " + file);
        return;
    }
    int height = 0, width = 0;
    std::vector<std::int32_t> pixels;
    link.GetShell().ReadPictureFile(file, height, width, pixels);
    link.SetRGB888Image(imageName, file, height, width, pixels);
}

std::string CurrentFolder() {
    std::error_code error;
    const auto folder = std::filesystem::current_path(error);
    return error ? "" : folder.string();
}

// Runs `command` with the server working in this process's current folder. `restoreAfter`:
// the server's folder is put back after a successful command only (NumPy reading); otherwise
// it is put back in every case once it was known.
void InFrontEndFolder(TServerInterface& link, const char* operation, const std::string& command, bool restoreAfter) {
    Shell& shell = link.GetShell();
    if (link.GetHostName() != "localhost") {
        shell.ShowError(std::string(operation) + " operator can be executed on server on localhost");
        return;
    }
    // Held over the whole sequence, the final return to the old folder included.
    BusyBracket busy(shell, true);
    std::string oldFolder, answer;
    try {
        link.ExecCmd("pwd", true, answer);
        // Stays empty when "pwd" fails, which tells the code below that there is no folder to go
        // back to.
        oldFolder = answer;
        link.ExecCmd("cwd " + CurrentFolder(), true, answer);
        link.ExecCmd(command, true, answer);
        // A failure in one of the commands above jumps to the handler, so this line is skipped and
        // the server stays where it was.
        if (restoreAfter) link.ExecCmd("cwd " + oldFolder, true, answer);
    } catch (const EServerInterface& e) {
        shell.ShowError(e.what());
    }
    // Runs after the handler too: a failed command has already gone through the link's recovery,
    // so this request goes out over the renewed connection, if there is one. It has its own
    // handler so that a second failure is also shown instead of raised.
    if (!restoreAfter && !oldFolder.empty()) {
        try {
            link.ExecCmd("cwd " + oldFolder, true, answer);
        } catch (const EServerInterface& e) {
            shell.ShowError(e.what());
        }
    }
}

}  // namespace

void LReadBMP(TServerInterface& link, const std::string& fileName, const std::string& imageName) {
    ReadPicture(link, fileName, imageName);
}

void LReadJPG(TServerInterface& link, const std::string& fileName, const std::string& imageName) {
    ReadPicture(link, fileName, imageName);
}

void LMCReadENVI(TServerInterface& link, const std::string& fileName, const std::string& imageName) {
    InFrontEndFolder(link, "LMCReadENVI", "MCReadENVI " + imageName + " " + fileName, false);
}

void LReadPNG(TServerInterface& link, const std::string& fileName, const std::string& imageName) {
    InFrontEndFolder(link, "LReadPNG", "Read_PNG " + imageName + " " + fileName, false);
}

void LWritePNG(TServerInterface& link, const std::string& fileName, const std::string& imageName) {
    InFrontEndFolder(link, "LWritePNG", "Write_PNG " + imageName + " " + fileName, false);
}

void LReadNumPy(TServerInterface& link, const std::string& fileName, const std::string& imageName,
                const std::string& typeWord) {
    // The type word goes last, after the file name, and this is the one command here that asks for
    // the return on success only.
    InFrontEndFolder(link, "LReadNumPy", "ReadNumPy " + imageName + " " + fileName + " " + typeWord, true);
}

void LWriteNumPy(TServerInterface& link, const std::string& fileName, const std::string& imageName) {
    InFrontEndFolder(link, "LWriteNumPy", "WriteNumPy " + imageName + " " + fileName, false);
}

}  // namespace Korvane
