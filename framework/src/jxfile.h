// One stdio file with 64-bit positions: the raw source under the buffered file streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class JXFile64 {
public:
    static constexpr const char* kOpenFailed = "Unable to open file";
    static constexpr const char* kWriteFailed = "Unable to write file";
    static constexpr const char* kReadFailed = "Unable to read file";

    JXFile64() = default;
    JXFile64(const JXFile64&) = delete;
    JXFile64& operator=(const JXFile64&) = delete;
    // Releases a file that is still open; a failure can no longer be reported here.
    virtual ~JXFile64();

    // Read-only, or for update (the file must exist and is not truncated). Throws JXException
    // "Unable to open file" when it can't be opened.
    void open(const char* path_, bool readWrite);
    // Throws JXStreamException naming the file when bytes written could not be stored; quiet
    // after a write failure that was already thrown.
    void close();
    bool isOpen() const { return stream != nullptr; }

    // Up to n bytes; fewer at the end of the file or after a read error (see hasReadError).
    unsigned read(unsigned n, uint8_t* dst);
    // All n bytes reach the file before it returns, or JXStreamException names the file and the
    // cause (a full disk is found here, not later).
    unsigned write(unsigned n, const uint8_t* src);

    int64_t tell() const;
    void seekAbsolute(uint64_t position);
    void seekCurrent(uint64_t delta); // taken as a signed offset
    bool isEOF() const;
    bool hasReadError() const;
    const std::string& getPath() const { return path; }

    // Size by stat, links followed; 0 when the path can't be examined.
    static uint64_t getFileSize(const char* path);
    // The text of a failed file operation: what, the path and the system's cause, e.g.
    // "Unable to write file /out/VIDEO_TS.IFO: No space left on device".
    static std::string failureText(const char* what, const std::string& path, int error);

private:
    enum class LastOp { None, Read, Write };
    // A stdio update stream needs a flush or seek between a write and a read, either way round.
    void switchTo(LastOp op);
    [[noreturn]] void throwWriteError(int error);

    // stdio's own buffer for files only read: large, so a VOB read in 2048-byte packs costs one
    // system call per megabyte instead of one per pack.
    std::unique_ptr<char[]> readBuffer;
    // Where the file stands, kept here because ftello asks the kernel on every call; -1 when
    // unknown (after a failed seek).
    int64_t offset = 0;
    FILE* stream = nullptr;
    std::string path;
    LastOp last = LastOp::None;
    bool wrote = false;  // bytes were written since open
    bool failed = false; // a write failed and was reported
};
