/*
 * Writes a program binary file as text lines with raw bytes between them, and reads it back. The
 * three readers must run on one stream in file order, because each goes on where the one before
 * stopped. ReadProgramBinaries relies on the header's total having been checked already. The
 * readers throw on bad content, while the writer leaves a failure in the stream's state.
 */
#include "opencl/program_binary_file.h"

#include <limits>

#include "base/word_reader.h"
#include "opencl/cl_error.h"

namespace QZ_OpenCL {

namespace {
constexpr const char* kMark = "QZ_CLO";
constexpr const char* kHeaderError = "can not read platformName, platformVersion, nrDevices or totalSize";
constexpr const char* kDeviceError = "can not read deviceName or size binary";
// A device line's end: whatever follows the size, up to this many characters, through its LF.
constexpr std::streamsize kLineEndSkip = 80;

std::string FileWord(const std::string& text) { return QZ_Util::Quote(QZ_Util::Unquote(text)); }
}  // namespace

std::int64_t BytesLeft(std::istream& is) {
    const std::istream::pos_type here = is.tellg();
    if (here == std::istream::pos_type(-1)) return -1;
    is.seekg(0, std::ios::end);
    const std::istream::pos_type end = is.tellg();
    is.seekg(here);
    if (end == std::istream::pos_type(-1)) return -1;
    return static_cast<std::int64_t>(end - here);
}

ProgramBinaryHeader ReadProgramBinaryHeader(std::istream& is, const std::string& operation) {
    std::string token;
    if (!(is >> token) || token != kMark) throw Error(operation, "invalid start mark:" + token);
    ProgramBinaryHeader header;
    QZ_Util::ReadWord(is, header.platformName);
    QZ_Util::ReadWord(is, header.platformVersion);
    is >> header.nrDevices >> header.totalSize;
    if (!is) throw Error(operation, kHeaderError);
    // What is left also holds the device lines and the end mark, so this is an upper bound and not
    // an exact match. It keeps a damaged total from sizing a huge buffer.
    const std::int64_t left = BytesLeft(is);
    if (header.totalSize < 0 || left < 0 || header.totalSize > left) throw Error(operation, kHeaderError);
    return header;
}

ProgramBinaries ReadProgramBinaries(std::istream& is, const ProgramBinaryHeader& header,
                                    const std::string& operation) {
    ProgramBinaries binaries;
    const auto total = static_cast<std::size_t>(header.totalSize);
    binaries.bytes.resize(total);
    std::size_t offset = 0;
    for (std::int32_t i = 0; i < header.nrDevices; ++i) {
        std::string deviceName;
        std::int32_t size = -1;
        QZ_Util::ReadWord(is, deviceName);
        is >> size;
        // The offset never exceeds the total, so the subtraction can't wrap: with a total of 100
        // and a first binary of 60, the second may have at most 40.
        if (!is || size < 0 || static_cast<std::size_t>(size) > total - offset) throw Error(operation, kDeviceError);
        // Extraction stops after the last digit, so the writer's space and LF are still unread and
        // would otherwise become the binary's first bytes.
        is.ignore(kLineEndSkip, '\n');
        if (size > 0) {
            is.read(reinterpret_cast<char*>(binaries.bytes.data() + offset), size);
            if (is.gcount() != size) throw Error(operation, "can not read binary");
        }
        binaries.offsets.push_back(offset);
        binaries.sizes.push_back(static_cast<std::size_t>(size));
        offset += static_cast<std::size_t>(size);
    }
    if (offset != total) throw Error(operation, kDeviceError);
    return binaries;
}

void ReadProgramBinaryEndMark(std::istream& is, const std::string& operation) {
    std::string token;
    is >> token;
    if (token != kMark) throw Error(operation, "invalid end mark " + token);
}

void WriteProgramBinaryFile(std::ostream& os, const std::string& platformName, const std::string& platformVersion,
                            const std::vector<DeviceBinary>& binaries, std::int64_t totalSize) {
    // The total is written as given, not summed here; ReadProgramBinaries refuses the file unless
    // it equals the sum of the sizes.
    os << kMark << ' ' << FileWord(platformName) << ' ' << FileWord(platformVersion) << ' ' << binaries.size() << ' '
       << totalSize << " \n";
    os.flush();
    for (const DeviceBinary& binary : binaries) {
        os << FileWord(binary.deviceName) << ' ' << binary.size << " \n";
        os.write(reinterpret_cast<const char*>(binary.bytes), static_cast<std::streamsize>(binary.size));
    }
    os << '\n' << kMark;
}

}  // namespace QZ_OpenCL
