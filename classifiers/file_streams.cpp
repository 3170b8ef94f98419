#include "classifiers/file_streams.h"

#include <cstring>
#include <vector>

namespace QZ_BPN {

namespace {
constexpr std::size_t kOutputBlockBytes = std::size_t{1} << 18;
constexpr std::size_t kInputBlockBytes = std::size_t{1} << 18;
}  // namespace

class OutputFile::Buffer : public std::filebuf {
public:
    Buffer() : block(kOutputBlockBytes) { pubsetbuf(block.data(), static_cast<std::streamsize>(block.size())); }
    ~Buffer() override { close(); }  // before the block goes

protected:
    int sync() override { return 0; }
    // What fits goes into the block: the file buffer would write a piece of a kilobyte or more
    // straight to the file (an image's pixels), a system call per piece.
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        if (n > 0 && pptr() != nullptr && n <= epptr() - pptr()) {
            std::memcpy(pptr(), s, static_cast<std::size_t>(n));
            pbump(static_cast<int>(n));
            return n;
        }
        return std::filebuf::xsputn(s, n);
    }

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

// The get area is either the block in hand, [blockStart, blockStart + blockLength) of the file,
// with the position at gptr(), or empty with the position in `detached` (after a seek outside
// the block); the next block is read where the position is.
class InputFile::Buffer : public std::streambuf {
public:
    Buffer() : block(kInputBlockBytes) { Detach(0); }

    // A file that cannot seek is read from its start with its size unknown.
    bool Open(const std::string& fileName) {
        if (file.open(fileName, std::ios::in | std::ios::binary) == nullptr) return false;
        size = file.pubseekoff(0, std::ios::end, std::ios::in);
        return size == pos_type(off_type(-1)) || file.pubseekpos(0, std::ios::in) == pos_type(0);
    }
    bool IsOpen() const { return file.is_open(); }

protected:
    int_type underflow() override {
        const off_type p = Position();
        if (Attach(p) && gptr() < egptr()) return traits_type::to_int_type(*gptr());
        if (p != filePosition && file.pubseekpos(p, std::ios::in) == pos_type(off_type(-1))) return Detach(p);
        const std::streamsize n = file.sgetn(block.data(), static_cast<std::streamsize>(block.size()));
        filePosition = p + (n > 0 ? n : 0);
        if (n <= 0) return Detach(p);
        blockStart = p;
        blockLength = n;
        setg(block.data(), block.data(), block.data() + n);
        return traits_type::to_int_type(block[0]);
    }

    pos_type seekoff(off_type off, std::ios::seekdir way, std::ios::openmode which) override {
        if (!(which & std::ios::in)) return pos_type(off_type(-1));
        off_type base = 0;
        if (way == std::ios::cur) base = Position();
        if (way == std::ios::end) {
            if (size == pos_type(off_type(-1))) return pos_type(off_type(-1));
            base = size;
        }
        return seekpos(base + off, which);
    }

    pos_type seekpos(pos_type pos, std::ios::openmode which) override {
        const off_type p = pos;
        if (!(which & std::ios::in) || p < 0) return pos_type(off_type(-1));
        if (!Attach(p)) Detach(p);
        return pos;
    }

    // A character given back before the block in hand: the block is read from one earlier.
    int_type pbackfail(int_type c) override {
        const off_type p = Position();
        if (p <= 0) return traits_type::eof();
        seekpos(p - 1, std::ios::in);
        if (traits_type::eq_int_type(underflow(), traits_type::eof())) return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) *gptr() = traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }

private:
    off_type Position() const { return eback() == egptr() ? detached : blockStart + (gptr() - eback()); }
    // The get area over the block in hand with the position at p, when p lies in it.
    bool Attach(off_type p) {
        if (blockLength == 0 || p < blockStart || p > blockStart + blockLength) return false;
        setg(block.data(), block.data() + (p - blockStart), block.data() + blockLength);
        return true;
    }
    int_type Detach(off_type p) {
        detached = p;
        setg(block.data(), block.data(), block.data());
        return traits_type::eof();
    }

    std::filebuf file;
    std::vector<char> block;
    off_type blockStart = 0;
    off_type blockLength = 0;
    off_type detached = 0;
    off_type filePosition = 0;
    pos_type size = pos_type(off_type(-1));
};

InputFile::InputFile(const std::string& fileName) : buffer(std::make_unique<Buffer>()), stream(nullptr) {
    if (buffer->Open(fileName)) stream.rdbuf(buffer.get());
    else stream.setstate(std::ios::badbit);
}

InputFile::~InputFile() { stream.rdbuf(nullptr); }

bool InputFile::IsOpen() const { return buffer->IsOpen(); }

}  // namespace QZ_BPN
