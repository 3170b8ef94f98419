#pragma once
// The binary files of the set and network readers and writers.
//
// OutputFile: the line breaks of the writers, and those of the image streams inside a set file,
// flush the stream; here a flush stays in the file's buffer, which is written out when it is full
// and when the file closes, so a set of many images is written in large blocks instead of a
// system call per line. What reaches the file is the same.
//
// InputFile: the readers ask the stream how much is left before they size anything (the image
// stream of every image too), which a file stream answers by seeking to the end and back, each
// time throwing its buffer away. Here the file is read in large blocks, and the position, the
// size and a seek within the block in hand cost no system call.

#include <fstream>
#include <istream>
#include <memory>
#include <ostream>
#include <string>

namespace QZ_BPN {

class OutputFile {
public:
    // Creates the file or cuts it to length zero.
    explicit OutputFile(const std::string& fileName);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    bool IsOpen() const;
    std::ostream& Stream() { return stream; }

private:
    class Buffer;
    std::unique_ptr<Buffer> buffer;
    std::ostream stream;
};

class InputFile {
public:
    explicit InputFile(const std::string& fileName);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool IsOpen() const;
    std::istream& Stream() { return stream; }

private:
    class Buffer;
    std::unique_ptr<Buffer> buffer;
    std::istream stream;
};

}  // namespace QZ_BPN
