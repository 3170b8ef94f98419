#pragma once
// Image files of the machine that runs Korvane, brought into the server or written from it.
// BMP and JPEG are decoded here and sent as pixels, so they work with any server; PNG, ENVI
// and NumPy files are read and written by the server itself, which therefore must run on
// "localhost" and works in Korvane's current folder for the time of the request. Errors are
// shown, not raised, except those of the picture decoder and of the pixel transfer.

#include <string>

namespace Korvane {

class TServerInterface;

void LReadBMP(TServerInterface& link, const std::string& fileName, const std::string& imageName);
void LReadJPG(TServerInterface& link, const std::string& fileName, const std::string& imageName);
void LMCReadENVI(TServerInterface& link, const std::string& fileName, const std::string& imageName);
void LReadPNG(TServerInterface& link, const std::string& fileName, const std::string& imageName);
void LWritePNG(TServerInterface& link, const std::string& fileName, const std::string& imageName);
void LReadNumPy(TServerInterface& link, const std::string& fileName, const std::string& imageName,
                const std::string& typeWord);
void LWriteNumPy(TServerInterface& link, const std::string& fileName, const std::string& imageName);

}  // namespace Korvane
