// Byte streams over files: ring-buffered input (one file, or a list of files read as one),
// unbuffered stdio input for pipes, and output flushed on every block.
//
// Calling order for every stream: construct, open, read or write, close, destroy. Whoever opened a
// stream closes it: no destructor calls close, so a failure to store the last bytes is always
// reported to the caller and never lost in a destructor.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "jxfile.h"
#include "logging.h"
#include "stream_context.h"

// Abstract input byte stream. Positions and lengths are 64-bit byte counts.
class JXByteStream : public JXLogging {
public:
    ~JXByteStream() override = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isEOS() = 0;
    virtual uint8_t readByte() = 0;
    // Bytes delivered: fewer than n only at the end of the stream.
    virtual int readBytes(int n, uint8_t* dst) = 0;
    virtual int backupSize() = 0;
    virtual void backup(int n) = 0;
    virtual uint64_t getStreamLength() = 0;
    virtual uint64_t getStreamPos() = 0;
    // Throws JXStreamException "seek::Not Implemented".
    virtual void seekAbsolute(uint64_t position);
    virtual void seekCurrent(int delta);
    virtual bool implementsContainerSeek() { return false; }
    virtual void containerSeekAbs(uint64_t position);
    virtual void containerSeekTime(uint64_t time);
    virtual JXContainerContext getCurrentContext() { return {}; }
};

// The bytes at stream positions start to end (both included) came with `context`.
class JXCCEntry {
public:
    JXCCEntry() = default;
    JXCCEntry(uint64_t start_, uint64_t end_, const JXContainerContext& context_)
        : start(start_), end(end_), context(context_) {}

    uint64_t start = 0;
    uint64_t end = 0;
    JXContainerContext context;
};

// An input stream that reads its raw source in large blocks into a fixed ring, refilled by half
// the ring at a time, never by fewer than minRead bytes. Reading can back up over bytes already
// delivered while they are still in the ring.
class JXBufferedByteStream : public JXByteStream {
public:
    static constexpr int kMinRead = 500;

    ~JXBufferedByteStream() override = default;

    void open() override;
    void close() override { iClose(); }
    bool isEOS() override { return sourceDone && available == 0; }
    uint8_t readByte() override;
    int readBytes(int n, uint8_t* dst) override;
    int backupSize() override { return size / 2; }
    // Throws JXException "Buffer depleted can't backup" on the step that would leave no free byte
    // in the ring; the steps already taken stay.
    void backup(int n) override;
    uint64_t getStreamPos() override { return position; }
    JXContainerContext getCurrentContext() override;

    void clearBuffers();

protected:
    // A ring of at least 2 * kMinRead bytes.
    explicit JXBufferedByteStream(int size_);

    // The raw read: up to n bytes, returns how many arrived.
    virtual int iReadBytes(int n, uint8_t* dst);
    virtual int iReadBytes(int n, uint8_t* dst, JXContainerContext& context);
    virtual void iOpen() = 0;
    virtual void iClose() = 0;
    virtual bool iIsEOS() = 0;

    // Refills the ring (it is empty whenever this runs).
    void bufferBytes();
    // Drops the ring's contents; the next read refills from the raw source.
    void resetRing(uint64_t newPosition);

    std::unique_ptr<uint8_t[]> ring;
    uint64_t position = 0; // bytes delivered to the reader so far
    int head = 0;          // ring index of the next byte to deliver
    int size;              // ring size
    int available = 0;     // bytes in the ring not yet delivered, from head on, wrapping at size
    bool sourceDone = false;
    int refillSize;
    const int minRead = kMinRead;
    std::deque<JXCCEntry> entries; // oldest first

private:
    void delivered(int n);
    void processCC(int count, const JXContainerContext& context);
    void updateCC();
};

// A buffered stream over one file (4096-byte ring). A path containing "pipe" is read strictly in
// order: the file is never re-positioned before a raw read.
class JXFileStream : public JXBufferedByteStream {
public:
    static constexpr int kRingSize = 4096;

    JXFileStream(const char* path_, bool writable_);

    uint64_t getStreamLength() override { return length; }
    // Empties the ring; the next read refills from the position. At or past the length the
    // stream is at its end at once.
    void seekAbsolute(uint64_t p) override;
    // Writes at the file's current offset, without touching the ring. Throws JXException "File
    // was not opened for writing" on a read-only stream, JXStreamException when the bytes can't
    // be stored.
    virtual unsigned writeBytes(unsigned n, const uint8_t* data);

    const std::string& getPath() const { return path; }

protected:
    int iReadBytes(int n, uint8_t* dst) override;
    using JXBufferedByteStream::iReadBytes;
    void iOpen() override;
    void iClose() override;
    bool iIsEOS() override { return rawEnd; }

private:
    std::string path;
    bool isPipe;
    bool writable;
    std::unique_ptr<JXFile64> file; // null while closed
    bool rawEnd = true;
    uint64_t length = 0;      // the file's size, taken by open
    uint64_t rawPosition = 0; // file offset where the next raw read starts
};

// Several files read as one buffered stream (4000-byte ring), in the order added.
class JXMultiFileStream : public JXBufferedByteStream {
public:
    static constexpr int kRingSize = 4000;

    JXMultiFileStream();

    void addFile(const char* path);
    uint64_t getStreamLength() override { return length; }
    void seekAbsolute(uint64_t p) override;

protected:
    int iReadBytes(int n, uint8_t* dst) override;
    using JXBufferedByteStream::iReadBytes;
    // Throws JXStreamException "File does not exist" for a missing or empty file and
    // "Can't open file <path>" for one that can't be opened.
    void iOpen() override;
    void iClose() override;
    bool iIsEOS() override { return rawEnd; }

private:
    int fileCount() const { return static_cast<int>(paths.size()); }

    int current = 0; // the file the next raw read uses
    std::vector<std::string> paths;
    std::vector<uint64_t> sizes;
    std::vector<std::unique_ptr<JXFile64>> files;
    bool rawEnd = true;
    uint64_t length = 0;
};

// Unbuffered stdio input, for sources that can't seek. Its length and position are unknown:
// getStreamLength, getStreamPos and so seekCurrent throw a pointer to a new JXStreamException
// "Not Implemented", which the catcher owns and deletes. This differs from every other failure
// of the streams, which throw by value; callers that use a pipe stream catch both.
class JXFilePipeStream : public JXByteStream {
public:
    explicit JXFilePipeStream(const char* path_);
    // Releases a file still open without reporting anything.
    ~JXFilePipeStream() override;

    // Throws JXStreamException "Can't open file <path>".
    void open() override;
    void close() override;
    bool isEOS() override;
    // The byte, or 0 when none was left (no exception).
    uint8_t readByte() override;
    int readBytes(int n, uint8_t* dst) override;
    int backupSize() override { return 0; }
    void backup(int n) override;
    uint64_t getStreamLength() override;
    uint64_t getStreamPos() override;
    void seekAbsolute(uint64_t position) override;

private:
    std::string path;
    FILE* file = nullptr;
};

// Abstract output byte stream.
class JXByteStreamOut : public JXLogging {
public:
    ~JXByteStreamOut() override = default;

    virtual void open() = 0;
    virtual void close() = 0;
    virtual void writeByte(uint8_t value) = 0;
    virtual void writeBytes(int n, const uint8_t* data) = 0;
    virtual const char* getName() = 0;
    virtual void openAt(uint64_t position) = 0;
};

// Writes one file through stdio. Every failure to store bytes throws JXStreamException naming the
// file and the cause: a block write is flushed before it returns, and close reports what the
// last flush found, so a full disk never leaves a file that looks complete.
class JXFileStreamOut : public JXByteStreamOut {
public:
    static constexpr const char* kOpenFailed = "Can't open file for writing";

    explicit JXFileStreamOut(const char* path_);
    // Does not close: a file still open is abandoned, its unflushed bytes dropped, not written.
    ~JXFileStreamOut() override;

    // Creates or truncates the file.
    void open() override;
    // Opens for update at a byte position: the bytes before it stay, writes overwrite from it on,
    // and a position past the end extends the file when written.
    void openAt(uint64_t position) override;
    // Harmless when closed. After a write failure that was already thrown, closes quietly.
    void close() override;
    // No flush: a failure may only show at the next block write or at close.
    void writeByte(uint8_t value) override;
    // Flushed on every call: the bytes are in the file when it returns.
    void writeBytes(int n, const uint8_t* data) override;
    const char* getName() override { return path.c_str(); }

private:
    [[noreturn]] void fail(int error);
    void abandon();

    std::string path;
    FILE* file = nullptr; // null while closed
    bool failed = false;  // a write failed and was reported
};
