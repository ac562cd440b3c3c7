#include "stream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdio_ext.h>

#include "jx.h"

namespace {

constexpr const char* kSeekNotImplemented = "seek::Not Implemented";
constexpr const char* kContainerSeekAbsNotImplemented = "containerSeekAbs::Not Implemented";
constexpr const char* kContainerSeekTimeNotImplemented = "containerSeekTime::Not Implemented";
constexpr const char* kBackupNotImplemented = "backup::Not Implemented";
constexpr const char* kNotImplemented = "Not Implemented";
constexpr const char* kStreamEmpty = "Stream Empty";
constexpr const char* kBufferOverrun = "Buffer Overrun in Buffered Byte Stream";
constexpr const char* kBufferDepleted = "Buffer depleted can't backup";
constexpr const char* kNotWritable = "File was not opened for writing";
constexpr const char* kFileDoesNotExist = "File does not exist";
constexpr const char* kCantOpenFile = "Can't open file ";
constexpr const char* kPipeMarker = "pipe";

std::string pathOrEmpty(const char* path) {
    return path ? path : "";
}

[[noreturn]] void throwStreamError(const std::string& text) {
    throw JXStreamException(text.c_str());
}

} // namespace

// --- JXByteStream ---

void JXByteStream::seekAbsolute(uint64_t) {
    throw JXStreamException(kSeekNotImplemented);
}

void JXByteStream::seekCurrent(int delta) {
    seekAbsolute(getStreamPos() + delta);
}

void JXByteStream::containerSeekAbs(uint64_t) {
    throw JXStreamException(kContainerSeekAbsNotImplemented);
}

void JXByteStream::containerSeekTime(uint64_t) {
    throw JXStreamException(kContainerSeekTimeNotImplemented);
}

// --- JXBufferedByteStream ---

JXBufferedByteStream::JXBufferedByteStream(int size_)
    : ring(std::make_unique<uint8_t[]>(std::max(size_, 2 * kMinRead))), size(std::max(size_, 2 * kMinRead)),
      refillSize(size / 2) {}

void JXBufferedByteStream::open() {
    position = 0;
    head = 0;
    available = 0;
    sourceDone = false;
    iOpen();
}

void JXBufferedByteStream::clearBuffers() {
    head = 0;
    available = 0;
    sourceDone = false;
}

void JXBufferedByteStream::resetRing(uint64_t newPosition) {
    position = newPosition;
    clearBuffers();
}

int JXBufferedByteStream::iReadBytes(int, uint8_t*) {
    throw JXException(kNotImplemented);
}

int JXBufferedByteStream::iReadBytes(int n, uint8_t* dst, JXContainerContext& context) {
    context.clear();
    return iReadBytes(n, dst);
}

uint8_t JXBufferedByteStream::readByte() {
    if (available == 0) {
        if (sourceDone) throw JXException(kStreamEmpty);
        bufferBytes();
        // A raw read that brought nothing without reporting the end (a failing source) must not
        // hand out a stale ring byte either.
        if (available == 0) throw JXException(kStreamEmpty);
    }
    uint8_t value = ring[head];
    head = head + 1 == size ? 0 : head + 1;
    delivered(1);
    return value;
}

int JXBufferedByteStream::readBytes(int n, uint8_t* dst) {
    if (n <= 0) return 0;
    if (available >= n && head + n < size) {
        std::memcpy(dst, &ring[head], static_cast<size_t>(n));
        head += n;
        delivered(n);
        return n;
    }
    // Across the ring's end or a refill: whole runs of what the ring holds, refilling exactly where
    // byte-by-byte reading would, so the result is the same at a fraction of the cost.
    int count = 0;
    while (count < n && !isEOS()) {
        if (available == 0) {
            dst[count++] = readByte();
            continue;
        }
        int run = std::min({n - count, available, size - head});
        std::memcpy(dst + count, &ring[head], static_cast<size_t>(run));
        head = head + run == size ? 0 : head + run;
        count += run;
        delivered(run);
    }
    return count;
}

// Accounts for n bytes taken from the ring, refilling it at once when it ran empty.
void JXBufferedByteStream::delivered(int n) {
    position += static_cast<uint64_t>(n);
    available -= n;
    if (available == 0) bufferBytes();
    updateCC();
}

void JXBufferedByteStream::bufferBytes() {
    int want = std::min(refillSize, size - available);
    if (want < 0) throw JXException(kBufferOverrun);
    int w = (head + available) % size;
    int first = std::min(want, size - w);
    int second = want - first;
    JXContainerContext context;
    int count = 0;
    if (first < minRead) {
        // Close to the ring's end: one raw read of minRead bytes, split across the wrap.
        if (size - available < minRead) throw JXException(kBufferOverrun);
        uint8_t scratch[kMinRead];
        count = std::clamp(iReadBytes(minRead, scratch, context), 0, minRead);
        processCC(count, context);
        int atEnd = std::min(count, first);
        std::memcpy(&ring[w], scratch, static_cast<size_t>(atEnd));
        std::memcpy(&ring[0], scratch + atEnd, static_cast<size_t>(count - atEnd));
    } else {
        count = std::clamp(iReadBytes(first, &ring[w], context), 0, first);
        processCC(count, context);
        // A short wrapped part waits for the next refill rather than costing a small raw read.
        if (count == first && second > minRead) {
            context.clear();
            count += std::clamp(iReadBytes(second, &ring[0], context), 0, second);
            processCC(count, context);
        }
    }
    available += count;
    if (count < want && iIsEOS()) sourceDone = true;
}

void JXBufferedByteStream::backup(int n) {
    for (int i = 0; i < n; ++i) {
        position -= 1;
        available += 1;
        head = head == 0 ? size - 1 : head - 1;
        if (available >= size) throw JXException(kBufferDepleted);
    }
}

JXContainerContext JXBufferedByteStream::getCurrentContext() {
    if (!entries.empty() && entries.front().start <= position && position <= entries.front().end)
        return entries.front().context;
    return {};
}

void JXBufferedByteStream::processCC(int count, const JXContainerContext& context) {
    if (context.getType() == 0) return;
    uint64_t end = position + static_cast<uint64_t>(count);
    if (!entries.empty() && entries.back().context.Equals(context))
        entries.back().end = end;
    else
        entries.emplace_back(position, end, context);
}

void JXBufferedByteStream::updateCC() {
    while (!entries.empty() && entries.front().end < position)
        entries.pop_front();
}

// --- JXFileStream ---

JXFileStream::JXFileStream(const char* path_, bool writable_)
    : JXBufferedByteStream(kRingSize), path(pathOrEmpty(path_)),
      isPipe(path.find(kPipeMarker) != std::string::npos), writable(writable_) {}

void JXFileStream::iOpen() {
    length = JXFile64::getFileSize(path.c_str());
    file = std::make_unique<JXFile64>();
    try {
        file->open(path.c_str(), writable);
    } catch (const JXException&) {
        file.reset();
        rawEnd = true;
        throw;
    }
    rawPosition = 0;
    rawEnd = false;
    bufferBytes();
}

void JXFileStream::iClose() {
    if (!file) return;
    std::unique_ptr<JXFile64> closing = std::move(file);
    rawEnd = true;
    closing->close();
}

int JXFileStream::iReadBytes(int n, uint8_t* dst) {
    if (rawEnd || !file || n <= 0) return 0;
    // Writes through writeBytes move the file's offset; a pipe can't be re-positioned.
    if (!isPipe && file->tell() != static_cast<int64_t>(rawPosition)) file->seekAbsolute(rawPosition);
    unsigned count = file->read(static_cast<unsigned>(n), dst);
    if (file->hasReadError()) throwStreamError(JXFile64::failureText(JXFile64::kReadFailed, path, errno));
    rawPosition += count;
    if (file->isEOF() || rawPosition >= length) rawEnd = true;
    return static_cast<int>(count);
}

void JXFileStream::seekAbsolute(uint64_t p) {
    if (file) file->seekAbsolute(p);
    rawPosition = p;
    resetRing(p);
    rawEnd = p >= length;
    sourceDone = rawEnd;
}

unsigned JXFileStream::writeBytes(unsigned n, const uint8_t* data) {
    if (!writable || !file) throw JXException(kNotWritable);
    return file->write(n, data);
}

// --- JXMultiFileStream ---

JXMultiFileStream::JXMultiFileStream() : JXBufferedByteStream(kRingSize) {}

void JXMultiFileStream::addFile(const char* path) {
    paths.push_back(pathOrEmpty(path));
    sizes.push_back(0);
    files.emplace_back();
}

void JXMultiFileStream::iOpen() {
    iClose();
    length = 0;
    for (int i = 0; i < fileCount(); ++i) {
        sizes[i] = JXFile64::getFileSize(paths[i].c_str());
        if (sizes[i] == 0) {
            iClose();
            throw JXStreamException(kFileDoesNotExist);
        }
        length += sizes[i];
        files[i] = std::make_unique<JXFile64>();
        try {
            files[i]->open(paths[i].c_str(), false);
        } catch (const JXException&) {
            iClose();
            throwStreamError(kCantOpenFile + paths[i]);
        }
    }
    current = 0;
    rawEnd = false;
    bufferBytes();
}

void JXMultiFileStream::iClose() {
    rawEnd = true;
    for (auto& file : files) {
        if (!file) continue;
        std::unique_ptr<JXFile64> closing = std::move(file);
        closing->close();
    }
}

int JXMultiFileStream::iReadBytes(int n, uint8_t* dst) {
    if (rawEnd || n <= 0) return 0;
    if (current >= fileCount() || !files[current]) {
        rawEnd = true;
        return 0;
    }
    unsigned want = static_cast<unsigned>(n);
    unsigned count = files[current]->read(want, dst);
    if (count < want) {
        ++current;
        if (current < fileCount() && files[current]) {
            files[current]->seekAbsolute(0);
            count += files[current]->read(want - count, dst + count);
        } else {
            rawEnd = true;
        }
    }
    return static_cast<int>(count);
}

void JXMultiFileStream::seekAbsolute(uint64_t p) {
    resetRing(p);
    uint64_t start = 0;
    for (int i = 0; i < fileCount(); ++i) {
        if (p >= start && p < start + sizes[i]) {
            current = i;
            if (files[i]) files[i]->seekAbsolute(p - start);
            rawEnd = false;
            return;
        }
        start += sizes[i];
    }
    current = fileCount();
    rawEnd = true;
    sourceDone = true;
}

// --- JXFilePipeStream ---

JXFilePipeStream::JXFilePipeStream(const char* path_) : path(pathOrEmpty(path_)) {}

JXFilePipeStream::~JXFilePipeStream() {
    if (file) std::fclose(file);
}

void JXFilePipeStream::open() {
    close();
    file = std::fopen(path.c_str(), "rb");
    if (!file) throwStreamError(kCantOpenFile + path);
}

void JXFilePipeStream::close() {
    if (!file) return;
    std::fclose(file);
    file = nullptr;
}

bool JXFilePipeStream::isEOS() {
    return !file || std::feof(file);
}

uint8_t JXFilePipeStream::readByte() {
    uint8_t value = 0;
    return readBytes(1, &value) == 1 ? value : 0;
}

int JXFilePipeStream::readBytes(int n, uint8_t* dst) {
    if (!file || n <= 0) return 0;
    return static_cast<int>(std::fread(dst, 1, static_cast<size_t>(n), file));
}

void JXFilePipeStream::backup(int) {
    throw JXStreamException(kBackupNotImplemented);
}

// A pointer, unlike every other failure here: callers of a pipe stream catch JXStreamException*.
uint64_t JXFilePipeStream::getStreamLength() {
    throw new JXStreamException(kNotImplemented);
}

uint64_t JXFilePipeStream::getStreamPos() {
    throw new JXStreamException(kNotImplemented);
}

void JXFilePipeStream::seekAbsolute(uint64_t) {
    throw JXStreamException(kSeekNotImplemented);
}

// --- JXFileStreamOut ---

JXFileStreamOut::JXFileStreamOut(const char* path_) : path(pathOrEmpty(path_)) {}

JXFileStreamOut::~JXFileStreamOut() {
    abandon();
}

void JXFileStreamOut::abandon() {
    if (!file) return;
    __fpurge(file); // bytes not yet stored are dropped, never written after the fact
    std::fclose(file);
    file = nullptr;
}

void JXFileStreamOut::fail(int error) {
    failed = true;
    throwStreamError(JXFile64::failureText(JXFile64::kWriteFailed, path, error));
}

void JXFileStreamOut::open() {
    close();
    failed = false;
    file = std::fopen(path.c_str(), "wb");
    if (!file) throw JXStreamException(kOpenFailed);
}

void JXFileStreamOut::openAt(uint64_t position) {
    close();
    failed = false;
    // "ab" creates a missing file without touching an existing one; "r+b" then writes in place.
    FILE* create = std::fopen(path.c_str(), "ab");
    if (!create) throw JXStreamException(kOpenFailed);
    std::fclose(create);
    file = std::fopen(path.c_str(), "r+b");
    if (!file) throw JXStreamException(kOpenFailed);
    if (::fseeko(file, static_cast<off_t>(position), SEEK_SET) != 0) {
        int error = errno;
        abandon();
        fail(error);
    }
}

void JXFileStreamOut::close() {
    if (!file) return;
    if (failed) {
        abandon();
        return;
    }
    FILE* closing = file;
    file = nullptr;
    errno = 0;
    if (std::fclose(closing) != 0) fail(errno);
}

void JXFileStreamOut::writeByte(uint8_t value) {
    if (!file) fail(EBADF);
    errno = 0;
    if (std::fputc(value, file) == EOF) fail(errno);
}

void JXFileStreamOut::writeBytes(int n, const uint8_t* data) {
    if (!file) fail(EBADF);
    errno = 0;
    if (n > 0 && std::fwrite(data, 1, static_cast<size_t>(n), file) != static_cast<size_t>(n)) fail(errno);
    if (std::fflush(file) != 0) fail(errno);
}
