/*
 * Passes what the script executor asks of the server on to the front end's link: command lines, a
 * request with a second string, the last answer and time, and transfers between a server image and
 * a local file. The link is held by reference, so it must outlive this object. Only the two-string
 * request drives sending and receiving itself, and therefore handles its failures here.
 */
#include "frontend/core/script/script_server.h"

#include "frontend/core/link/local_file_cmds.h"
#include "frontend/core/link/server_interface.h"

namespace Korvane {

std::string LinkScriptServer::ExecCmd(const std::string& line, bool showTime) {
    std::string answer;
    link_.ExecCmd(line, showTime, answer);
    return answer;
}

std::string LinkScriptServer::ExecWithText(const std::string& request, const std::string& text) {
    std::string answer;
    try {
        link_.SendRequest(request);
        link_.SendString(text);
        link_.ReceiveAnswer(false, answer);
    } catch (const EServerInterface& e) {
        // Outside the usual request call an error answer is a communication failure too;
        // other failures have run the recovery routine already.
        if (e.ErrorAnswer()) link_.HandleCommError(e.what());
        // A failure that is not an error answer goes on to the caller unchanged, without a second
        // recovery run.
        throw;
    } catch (const ESocketsCom& e) {
        link_.HandleCommError(e.what());
    }
    return answer;
}

std::string LinkScriptServer::LastAnswer() const { return link_.GetLastAnswer(); }

std::string LinkScriptServer::LastExecTime() const { return link_.GetLastExecTime(); }

void LinkScriptServer::ImageFile(LocalImageFile operation, const std::string& image, const std::string& file,
                                 const std::string& type) {
    switch (operation) {
        case LocalImageFile::Read: return link_.LRead(image, file);
        case LocalImageFile::ReadAscii: return link_.LReadAscii(image, file);
        case LocalImageFile::Write: return link_.LWrite(image, file);
        case LocalImageFile::WriteAscii: return link_.LWriteAscii(image, file);
        // From here on the file comes before the image, the reverse of the link's own methods
        // above; both are strings, so the compiler accepts a swapped pair.
        case LocalImageFile::ReadPNG: return LReadPNG(link_, file, image);
        case LocalImageFile::WritePNG: return LWritePNG(link_, file, image);
        case LocalImageFile::ReadBMP: return LReadBMP(link_, file, image);
        case LocalImageFile::ReadJPG: return LReadJPG(link_, file, image);
        case LocalImageFile::ReadENVI: return LMCReadENVI(link_, file, image);
        case LocalImageFile::ReadNumPy: return LReadNumPy(link_, file, image, type);
        case LocalImageFile::WriteNumPy: return LWriteNumPy(link_, file, image);
    }
}

}  // namespace Korvane
