/*
 * Wraps one POSIX file descriptor for reading: opening drops the descriptor held before, read
 * gathers bytes through it, and close, which the destructor also calls, sets it back to -1, the
 * value that marks the file as not open.
 */
#include "framework/archive.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/input_file.h"

namespace tessary {

CFile::~CFile() {
    close();
}

bool CFile::openForReading(const std::string& path) {
    close();
    path_ = path;
    fd_ = openRegularFileForReading(path, error_);
    return fd_ >= 0;
}

std::size_t CFile::read(void* buffer, std::size_t count) {
    std::size_t done = 0;
    // One ::read may deliver fewer bytes than asked for, so each pass continues at done: for a
    // count of 10, reads of 6 and then 4 bytes end with done at 10. A closed file gives 0.
    while (fd_ >= 0 && done < count) {
        const ssize_t n = ::read(fd_, static_cast<char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) {
            // A signal came before any byte was transferred; done is unchanged, so the same
            // request is made again.
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void CFile::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        // The -1 makes a second close, such as the destructor's, do nothing; the system may by
        // then have given the old number to another file.
        fd_ = -1;
    }
}

}  // namespace tessary
