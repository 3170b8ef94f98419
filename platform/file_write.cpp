/*
 * Sends all pieces through one descriptor: their sizes are summed for the reservation, they are
 * written until one fails, and the result of the close joins the verdict.
 */
#include "platform/file_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace QZ_OS_Specific {

namespace {
bool WriteAll(int fd, const char* bytes, std::size_t size) {
    while (size > 0) {
        // write may take fewer bytes than asked: of 100 bytes with 60 taken, the next round offers
        // the remaining 40.
        const ssize_t n = write(fd, bytes, size);
        if (n < 0) {
            // A signal came before any byte was written, so the same write is repeated.
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

FileWriteResult WriteWholeFile(const std::string& path, std::initializer_list<FilePiece> pieces) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return FileWriteResult::NotOpened;
    off_t total = 0;
    for (const FilePiece& piece : pieces) total += static_cast<off_t>(piece.size);
    // Only a hint: a file system without it writes the same bytes.
    if (total > 0) (void)fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, total);
    bool written = true;
    // After a failure the && skips the remaining pieces, yet the descriptor is still closed below.
    for (const FilePiece& piece : pieces) written = written && WriteAll(fd, static_cast<const char*>(piece.bytes), piece.size);
    // Some file systems report a delayed write error only here.
    if (close(fd) != 0) written = false;
    return written ? FileWriteResult::Written : FileWriteResult::NotWritten;
}

}  // namespace QZ_OS_Specific
