#pragma once
// The binary output file of the set and network writers. Their line breaks, and those of the
// image streams inside a set file, flush the stream; here a flush stays in the file's buffer,
// which is written out when it is full and when the file closes, so a set of many images is
// written in large blocks instead of a system call per line. What reaches the file is the same.

#include <fstream>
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

}  // namespace QZ_BPN
