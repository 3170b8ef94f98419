#include "classifiers/file_streams.h"

#include <vector>

namespace QZ_BPN {

namespace {
constexpr std::size_t kOutputBlockBytes = std::size_t{1} << 18;
}  // namespace

class OutputFile::Buffer : public std::filebuf {
public:
    Buffer() : block(kOutputBlockBytes) { pubsetbuf(block.data(), static_cast<std::streamsize>(block.size())); }
    ~Buffer() override { close(); }  // before the block goes

protected:
    int sync() override { return 0; }

private:
    std::vector<char> block;
};

OutputFile::OutputFile(const std::string& fileName) : buffer(std::make_unique<Buffer>()), stream(nullptr) {
    if (buffer->open(fileName, std::ios::out | std::ios::trunc | std::ios::binary) != nullptr) stream.rdbuf(buffer.get());
    else stream.setstate(std::ios::badbit);
}

OutputFile::~OutputFile() {
    stream.rdbuf(nullptr);
}

bool OutputFile::IsOpen() const { return buffer->is_open(); }

}  // namespace QZ_BPN
