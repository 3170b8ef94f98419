/*
 * Ties a workspace to a socket server and runs the request loop. Construction prints the settings
 * and registers the server's command sets in the workspace. RunServer then gives the socket layer
 * a handler that passes request text to the workspace and sends the answer back as one string. The
 * server pointer is bound to the command rows at registration, so a command can use the connection
 * while its request is still being executed.
 */
#include "server/korvsys_server.h"

#include <cstdio>
#include <iostream>

#include "base/console_pause.h"
#include "net/socket_error.h"
#include "platform/directories.h"
#include "platform/message_box.h"
#include "platform/processor_info.h"
#include "server/server_commands.h"

namespace QZ_Korvcore_V3 {

namespace {
constexpr int kVersionMajor = 3;
constexpr int kVersionMinor = 47;

void WriteBanner(std::uint16_t port, int byteOrder, int timeOutSeconds) {
    char version[32];
    // The minor number is padded to two digits: 3 and 47 give "V3.47 ", and a minor of 5 would
    // give "V3.05 ".
    std::snprintf(version, sizeof version, "V%d.%02d ", kVersionMajor, kVersionMinor);
    std::cout << "\n"
              << "Korvane server " << version << __DATE__ << " " << __TIME__ << " GCC x64 LINUX64\n\n"
              << "korvhost: machine-vision image-processing server\n"
              << "port=" << port << " byteorder=" << QZ_Util::EnumToStr<QZ_Sockets::ByteOrder>(byteOrder)
              << " timeout=" << timeOutSeconds << "\n"
              << "nr physical cores=" << QZ_OS_Specific::GetNrOfPhysicalCores() << "\n"
              << "pwd=" << QZ_OS_Specific::GetCurrentDir() << "\n\n"
              << std::flush;
}
}  // namespace

// The server keeps the plain pointer and does not delete it, so the workspace must be non-null and
// outlive the server.
KorvsysServer::KorvsysServer(KorvsysCmdInt* workspace, std::uint16_t port, int byteOrder, int timeOutSeconds)
    : Server(port, byteOrder, timeOutSeconds), workspace(workspace) {
    WriteBanner(port, byteOrder, timeOutSeconds);
    // The flag is down while both built-in sets go in. Afterwards it is set to true, not put back
    // to its earlier value.
    workspace->userCmdMode = false;
    InsertServerTestCmds(*this);
    InsertServerCmds(*this);
    workspace->userCmdMode = true;
    std::cout << "added by user: " << std::endl;
}

bool KorvsysServer::RunServer() {
    std::cout << "\n\n" << std::flush;
    SocketSvrCmd handler(this, KorvsysSvr);
    if (Run(handler)) return true;
    std::cout << "Fatal error in server, hit the enter key to terminate server ... " << std::flush;
    QZ_OS_Specific::ShowMessageBox("Fatal error in server");
    // Holds the console until there is input, so the message can be read; RunKorvhost then turns
    // the false into exit status 1.
    std::cin.get();
    return false;
}

// The order of the catch clauses matters: transfer errors come first, so they go unanswered even
// if they also derive from std::exception.
void KorvsysSvr(KorvsysServer* server, const std::string& request) {
    std::string answer;
    try {
        answer = server->GetWorkspace()->ExecRequest(request);
    } catch (const QZ_Sockets::Error&) {
        throw;  // the transfer failed: the connection is no place for an answer
    } catch (const std::exception& e) {
        server->SendString(std::string(e.what()) + "\n");
        throw;
    } catch (...) {
        server->SendString("[KorvsysSvr] Unknown exception");
        throw;
    }
    // This stands outside the try block, so a failure while sending the answer does not trigger a
    // second, error answer.
    server->SendString(answer);
}

void InsertServerCmds(KorvsysServer& server) {
    static constexpr SvrCmdRow kCommands[] = {
        {"setmcdisplay", SetMCDisplay, "Raw || GrayScale || RGB"},
        {"setmgrayscalemapping", SetMCGrayMapping, "<chanNr>"},
        {"getmaxheightdisplayimage", GetMaxHeightDisplayImage, ""},
        {"getmaxwidthdisplayimage", GetMaxWidthDisplayImage, ""},
        {"setmaxheightdisplayimage", SetMaxHeightDisplayImage, "<maxheight>"},
        {"setmaxwidthdisplayimage", SetMaxWidthDisplayImage, "<maxwidth>"},
        {"stop", StopServer, "stop server"},
        {"testmconechanimage", TestMCOneChanImage, "<imageName>"},
        {"*displayimage", DisplayImage, "<imageName> <reduceFactor>"},
        {"*clientread", ClientRead, "<imageName>"},
        {"*clientwrite", ClientWrite, "<imageName>"},
        {"lwriteascii", ClientWriteToAscii, "<imageName> <'ascii'>"},
        {"lreadascii", ClientReadFromAscii, "<imageName> <'ascii'>"},
        {"larraytofile", LArrayToFile, "<arrayName>"},
        {"larrayfromfile", LArrayFromFile, "<arrayName>"},
        {"*setrgb888image", SetRGB888Image, "<imageName> <source>"},
        {"*getasint32", GetAsInt32, "<imageName>"},
        {"*getas888", GetAs888, "<imageName>"},
        {"*getas161616", GetAs161616, "<imageName>"},
        {"*getasfloat", GetAsFloat, "<imageName>"},
        {"*getasdouble", GetAsDouble, "<imageName>"},
        {"*getascomplexfloat", GetAsComplexFloat, "<imageName>"},
        {"*getascomplexdouble", GetAsComplexDouble, "<imageName>"},
        {"*histogram", BinHistogram, "<image> <histotype>"},
        {"*histogramroi", BinHistogramROI, "<image> <mask> <histotype>"},
    };
    // The server is passed twice: as the registry, whose InsertCmd forwards to the workspace, and
    // by address as the context its handlers receive.
    RegisterCommandRows(server, &server, kCommands, true);
}

}  // namespace QZ_Korvcore_V3
