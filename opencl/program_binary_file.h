#pragma once
// The program binary file: "QZ_CLO", the platform's name and version, the number of devices and
// the total size of the binaries on one line; per device a line with its name and the size of its
// binary, then the binary's bytes; a line end and "QZ_CLO" last. The reader checks every count
// and size against the file before it sizes anything.

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

namespace QZ_OpenCL {

struct ProgramBinaryHeader {
    std::string platformName, platformVersion;
    std::int32_t nrDevices = 0;
    std::int32_t totalSize = 0;
};

struct ProgramBinaries {
    std::vector<unsigned char> bytes;      // every binary, device after device
    std::vector<std::size_t> offsets, sizes;  // device i's binary within `bytes`
};

// The readers raise Error under `operation` with the file's messages. The header's total size
// must be one the rest of the file can hold.
ProgramBinaryHeader ReadProgramBinaryHeader(std::istream& is, const std::string& operation);
// The header's number of binaries, each within the total size, the sizes adding up to it.
ProgramBinaries ReadProgramBinaries(std::istream& is, const ProgramBinaryHeader& header, const std::string& operation);
// Fails with "invalid end mark " and the token when the last token is not the mark.
void ReadProgramBinaryEndMark(std::istream& is, const std::string& operation);

struct DeviceBinary {
    std::string deviceName;
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
};
// Writes the whole file; the stream's state tells whether every write succeeded.
void WriteProgramBinaryFile(std::ostream& os, const std::string& platformName, const std::string& platformVersion,
                            const std::vector<DeviceBinary>& binaries, std::int64_t totalSize);

// The bytes from the stream's position to its end, or -1 when it cannot tell.
std::int64_t BytesLeft(std::istream& is);

}  // namespace QZ_OpenCL
