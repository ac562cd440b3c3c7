#include "jxfile.h"

#include <cerrno>
#include <cstring>
#include <stdio_ext.h>
#include <string>
#include <sys/stat.h>

#include "jx.h"

std::string JXFile64::failureText(const char* what, const std::string& path, int error) {
    if (error == 0) error = EIO; // stdio failed without saying why
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

void JXFile64::throwWriteError(int error) {
    failed = true;
    throw JXStreamException(failureText(kWriteFailed, path, error).c_str());
}

JXFile64::~JXFile64() {
    if (stream) std::fclose(stream);
}

void JXFile64::open(const char* path_, bool readWrite) {
    if (stream) std::fclose(stream);
    path = path_ ? path_ : "";
    last = LastOp::None;
    wrote = false;
    failed = false;
    stream = std::fopen(path.c_str(), readWrite ? "r+b" : "rb");
    if (!stream) throw JXException(kOpenFailed);
    offset = 0;
    if (!readWrite) {
        constexpr size_t kReadBuffer = 1 << 20;
        readBuffer = std::make_unique_for_overwrite<char[]>(kReadBuffer);
        std::setvbuf(stream, readBuffer.get(), _IOFBF, kReadBuffer);
    }
}

void JXFile64::close() {
    if (!stream) return;
    FILE* closing = stream;
    stream = nullptr;
    // After a write failure that was already thrown, the bytes left are dropped quietly.
    if (failed) __fpurge(closing);
    bool report = wrote && !failed; // a file only read loses nothing when its close fails
    errno = 0;
    if (std::fclose(closing) != 0 && report) throwWriteError(errno);
}

unsigned JXFile64::read(unsigned n, uint8_t* dst) {
    if (!stream || n == 0) return 0;
    switchTo(LastOp::Read);
    std::clearerr(stream); // so hasReadError speaks of this read only
    const size_t count = std::fread(dst, 1, n, stream);
    if (offset >= 0) offset += static_cast<int64_t>(count);
    return static_cast<unsigned>(count);
}

unsigned JXFile64::write(unsigned n, const uint8_t* src) {
    if (!stream) throwWriteError(EBADF);
    if (n == 0) return 0;
    switchTo(LastOp::Write);
    wrote = true;
    errno = 0;
    if (std::fwrite(src, 1, n, stream) != n || std::fflush(stream) != 0) {
        offset = -1;
        throwWriteError(errno);
    }
    if (offset >= 0) offset += n;
    return n;
}

void JXFile64::switchTo(LastOp op) {
    if (last != LastOp::None && last != op) ::fseeko(stream, 0, SEEK_CUR);
    last = op;
}

int64_t JXFile64::tell() const {
    if (!stream) return -1;
    return offset >= 0 ? offset : ::ftello(stream);
}

void JXFile64::seekAbsolute(uint64_t position) {
    if (!stream) return;
    offset =
        ::fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0 ? static_cast<int64_t>(position) : -1;
    last = LastOp::None;
}

void JXFile64::seekCurrent(uint64_t delta) {
    if (!stream) return;
    const bool moved = ::fseeko(stream, static_cast<off_t>(delta), SEEK_CUR) == 0;
    offset = moved && offset >= 0 ? offset + static_cast<int64_t>(delta) : -1;
    last = LastOp::None;
}

bool JXFile64::isEOF() const {
    return stream && std::feof(stream);
}

bool JXFile64::hasReadError() const {
    return stream && std::ferror(stream);
}

uint64_t JXFile64::getFileSize(const char* path) {
    struct stat info {};
    if (!path || ::stat(path, &info) != 0) return 0;
    return static_cast<uint64_t>(info.st_size);
}
