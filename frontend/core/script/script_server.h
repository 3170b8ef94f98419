#pragma once
// What the executor asks of the server: command lines, the two-string request of
// "larrayfromfile", the last answer and time, and the image files of the front end's side.

#include <string>

namespace Korvane {

class TServerInterface;

enum class LocalImageFile {
    Read,
    ReadAscii,
    Write,
    WriteAscii,
    ReadPNG,
    WritePNG,
    ReadBMP,
    ReadJPG,
    ReadENVI,
    ReadNumPy,
    WriteNumPy,
};

class ScriptServer {
public:
    virtual ~ScriptServer() = default;
    // The answer without its time field; an error answer raises EServerInterface.
    virtual std::string ExecCmd(const std::string& line, bool showTime) = 0;
    // The request, then `text` as a second string, then the answer (time not shown). Any
    // failure is a communication failure: reported, reconnected, EServerInterface raised.
    virtual std::string ExecWithText(const std::string& request, const std::string& text) = 0;
    virtual std::string LastAnswer() const = 0;
    virtual std::string LastExecTime() const = 0;
    // `type` only for ReadNumPy.
    virtual void ImageFile(LocalImageFile operation, const std::string& image, const std::string& file,
                           const std::string& type) = 0;
};

// The executor's server through the front end's link.
class LinkScriptServer : public ScriptServer {
public:
    explicit LinkScriptServer(TServerInterface& link) : link_(link) {}
    std::string ExecCmd(const std::string& line, bool showTime) override;
    std::string ExecWithText(const std::string& request, const std::string& text) override;
    std::string LastAnswer() const override;
    std::string LastExecTime() const override;
    void ImageFile(LocalImageFile operation, const std::string& image, const std::string& file,
                   const std::string& type) override;

private:
    TServerInterface& link_;
};

}  // namespace Korvane
