#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "file_fixture.h"
#include "jx.h"
#include "jxfile.h"
#include "stream.h"

namespace {

constexpr const char* kDevFull = "/dev/full";

uint64_t sizeOnDisk(const std::string& path) {
    return JXFile64::getFileSize(path.c_str());
}

// Reads the whole stream in blocks of `chunk`; a short block ends it.
std::vector<uint8_t> readAll(JXByteStream& stream, int chunk) {
    std::vector<uint8_t> result;
    std::vector<uint8_t> block(static_cast<size_t>(chunk));
    for (;;) {
        int got = stream.readBytes(chunk, block.data());
        result.insert(result.end(), block.begin(), block.begin() + got);
        if (got < chunk) return result;
    }
}

// A raw source over bytes in memory that records every raw read it is asked for and can be told
// to deliver fewer bytes than asked, so the ring's refill rules can be watched.
class RecordingStream : public JXBufferedByteStream {
public:
    explicit RecordingStream(std::vector<uint8_t> data_)
        : JXBufferedByteStream(4096), data(std::move(data_)) {}

    uint64_t getStreamLength() override { return data.size(); }

    std::vector<int> requests;
    std::vector<int> shortCounts; // delivered instead of the full request, one per raw read
    bool reportContext = false;   // each raw read reports source next / 4096 at its offset

protected:
    int iReadBytes(int n, uint8_t* dst, JXContainerContext& context) override {
        context.clear();
        if (reportContext) context.setData(JXMTSContext(next, 0, 0, static_cast<uint32_t>(next / 4096)));
        return iReadBytes(n, dst);
    }
    int iReadBytes(int n, uint8_t* dst) override {
        requests.push_back(n);
        size_t count = std::min<size_t>(static_cast<size_t>(n), data.size() - next);
        if (!shortCounts.empty()) {
            count = std::min<size_t>(count, static_cast<size_t>(shortCounts.front()));
            shortCounts.erase(shortCounts.begin());
        }
        std::memcpy(dst, data.data() + next, count);
        next += count;
        return static_cast<int>(count);
    }
    using JXBufferedByteStream::iReadBytes;
    void iOpen() override { bufferBytes(); }
    void iClose() override {}
    bool iIsEOS() override { return next == data.size(); }

private:
    std::vector<uint8_t> data;
    size_t next = 0;
};

TEST(BufferedStream, RefillReadsHalfTheRingAndWrapsOnlyForLargeRests) {
    // With the ring empty at index w, a refill wants 2048 bytes: up to the ring's end, then the
    // wrapped rest only when it is over 500 bytes; under 500 bytes to the end, one 500-byte read.
    struct Case {
        int w;
        std::vector<int> reads;
    } cases[] = {
        {2100, {1996}},      {2548, {1548}}, {3000, {1096, 952}},
        {3596, {500, 1548}}, {3597, {500}},  {4000, {500}},
    };
    const std::vector<uint8_t> source = patternBytes(20000);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.w);
        RecordingStream stream(source);
        // The open's refill brings 2048; the next one is cut short so the ring empties at w.
        stream.shortCounts = {2048, c.w - 2048};
        stream.open();
        std::vector<uint8_t> got(static_cast<size_t>(c.w));
        ASSERT_EQ(stream.readBytes(c.w, got.data()), c.w);
        std::vector<int> refill(stream.requests.begin() + 2, stream.requests.end());
        EXPECT_EQ(refill, c.reads);
        EXPECT_FALSE(stream.isEOS()); // a short count alone does not end the source
        std::vector<uint8_t> rest = readAll(stream, 333);
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, source);
        EXPECT_TRUE(stream.isEOS());
    }
}

TEST(BufferedStream, KeepsTheContextOfTheBytesBeingRead) {
    RecordingStream stream(patternBytes(10000));
    stream.reportContext = true;
    stream.open();
    std::vector<uint8_t> block(4096);
    // Raw reads of one source merge into one range; the range's record is the first read's.
    struct Step {
        int read;
        uint32_t source;
        uint64_t offset;
    } steps[] = {{0, 0, 0}, {4095, 0, 0}, {1, 0, 0}, {1, 1, 4096}, {3000, 1, 4096}};
    for (const auto& step : steps) {
        ASSERT_EQ(stream.readBytes(step.read, block.data()), step.read);
        SCOPED_TRACE(stream.getStreamPos());
        JXContainerContext context = stream.getCurrentContext();
        ASSERT_EQ(context.getType(), JXMTSContext::kType);
        auto* record = static_cast<JXMTSContext*>(context.getData());
        EXPECT_EQ(record->sourceId, step.source);
        EXPECT_EQ(record->fileOffset, step.offset);
    }
}

TEST(FileStream, DeliversEveryByteWhateverTheBlockSize) {
    TempFolder folder;
    const int sizes[] = {0, 1, 499, 500, 2047, 2048, 2049, 4095, 4096, 10000};
    const int chunks[] = {1, 7, 500, 2048, 3000};
    for (int size : sizes) {
        std::string path = folder.path("data-" + std::to_string(size));
        const std::vector<uint8_t> bytes =
            patternBytes(static_cast<size_t>(size), static_cast<unsigned>(size));
        writeFileBytes(path, bytes);
        for (int chunk : chunks) {
            SCOPED_TRACE(std::to_string(size) + " bytes in blocks of " + std::to_string(chunk));
            JXFileStream stream(path.c_str(), false);
            stream.open();
            EXPECT_EQ(stream.getStreamLength(), static_cast<uint64_t>(size));
            EXPECT_EQ(readAll(stream, chunk), bytes);
            EXPECT_EQ(stream.getStreamPos(), static_cast<uint64_t>(size));
            EXPECT_TRUE(stream.isEOS());
            EXPECT_EQ(messageOf<JXException>([&] { stream.readByte(); }), "Stream Empty");
            stream.close();
            stream.close(); // twice is harmless
        }
    }
}

TEST(FileStream, SourceEndsOnlyWhenARefillComesShort) {
    TempFolder folder;
    std::string path = folder.path("exact");
    writeFileBytes(path, patternBytes(2048));
    JXFileStream stream(path.c_str(), false);
    stream.open(); // the whole file arrives, but the refill was not short
    EXPECT_FALSE(stream.isEOS());
    std::vector<uint8_t> block(2048);
    EXPECT_EQ(stream.readBytes(2047, block.data()), 2047);
    EXPECT_FALSE(stream.isEOS());
    stream.readByte(); // the ring runs empty: the next refill finds nothing
    EXPECT_TRUE(stream.isEOS());
    stream.close();
}

TEST(FileStream, BacksUpWhileTheBytesAreInTheRing) {
    TempFolder folder;
    std::string path = folder.path("data");
    const std::vector<uint8_t> bytes = patternBytes(10000);
    writeFileBytes(path, bytes);
    std::vector<uint8_t> block(2048);

    JXFileStream stream(path.c_str(), false);
    stream.open();
    EXPECT_EQ(stream.backupSize(), 2048);
    ASSERT_EQ(stream.readBytes(2048, block.data()), 2048); // then a 2048-byte refill
    stream.backup(2047);
    EXPECT_EQ(stream.getStreamPos(), 1u);
    EXPECT_EQ(stream.readByte(), bytes[1]);
    stream.close();

    JXFileStream depleted(path.c_str(), false);
    depleted.open();
    ASSERT_EQ(depleted.readBytes(2048, block.data()), 2048);
    EXPECT_EQ(messageOf<JXException>([&] { depleted.backup(2048); }), "Buffer depleted can't backup");
    EXPECT_EQ(depleted.getStreamPos(), 0u); // the steps already taken stay
    depleted.close();
}

TEST(FileStream, SeeksEmptyTheRing) {
    TempFolder folder;
    std::string path = folder.path("data");
    const std::vector<uint8_t> bytes = patternBytes(10000);
    writeFileBytes(path, bytes);
    JXFileStream stream(path.c_str(), false);
    stream.open();
    for (uint64_t p : {5000u, 9999u, 0u, 4095u}) {
        stream.seekAbsolute(p);
        EXPECT_EQ(stream.getStreamPos(), p);
        EXPECT_EQ(stream.readByte(), bytes[p]);
    }
    stream.seekCurrent(-2); // back from 4096
    EXPECT_EQ(stream.readByte(), bytes[4094]);
    for (uint64_t p : {10000u, 20000u}) {
        stream.seekAbsolute(p);
        EXPECT_TRUE(stream.isEOS());
        EXPECT_EQ(messageOf<JXException>([&] { stream.readByte(); }), "Stream Empty");
    }
    stream.close();
}

TEST(FileStream, PipePathsAreNeverRepositioned) {
    // A write moves the file's offset past the ring's refill position. An ordinary file is
    // seeked back before the next raw read; a path containing "pipe" reads on from where the
    // file stands.
    TempFolder folder;
    const std::vector<uint8_t> bytes = patternBytes(10000);
    const std::vector<uint8_t> written(10, 0xEE);
    struct Case {
        const char* name;
        uint8_t expectedAt2048;
    } cases[] = {{"plain", 0xEE}, {"a-pipe-file", bytes[2058]}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.path(c.name);
        writeFileBytes(path, bytes);
        JXFileStream stream(path.c_str(), true);
        stream.open();
        std::vector<uint8_t> block(2048);
        ASSERT_EQ(stream.readBytes(2047, block.data()), 2047);
        EXPECT_EQ(stream.writeBytes(10, written.data()), 10u); // lands at 2048, where the file stands
        stream.readByte();                                     // the last buffered byte; refill
        EXPECT_EQ(stream.readByte(), c.expectedAt2048);
        stream.close();
    }
}

TEST(FileStream, OpenAndWriteFailures) {
    TempFolder folder;
    std::string missing = folder.path("missing");
    JXFileStream stream(missing.c_str(), false);
    EXPECT_EQ(messageOf<JXException>([&] { stream.open(); }), "Unable to open file");
    stream.close(); // harmless without a file
    EXPECT_EQ(messageOf<JXException>([&] { stream.readByte(); }), "Stream Empty");

    std::string path = folder.path("data");
    writeFileBytes(path, patternBytes(100));
    JXFileStream readOnly(path.c_str(), false);
    readOnly.open();
    uint8_t byte = 1;
    EXPECT_EQ(messageOf<JXException>([&] { readOnly.writeBytes(1, &byte); }),
              "File was not opened for writing");
    readOnly.close();

    // The base stream has no container seek.
    EXPECT_FALSE(readOnly.implementsContainerSeek());
    EXPECT_EQ(messageOf<JXStreamException>([&] { readOnly.containerSeekAbs(0); }),
              "containerSeekAbs::Not Implemented");
    EXPECT_EQ(messageOf<JXStreamException>([&] { readOnly.containerSeekTime(0); }),
              "containerSeekTime::Not Implemented");
    EXPECT_EQ(readOnly.getCurrentContext().getType(), 0);
}

TEST(MultiFileStream, ReadsFilesAsOneStream) {
    TempFolder folder;
    const std::vector<std::vector<int>> sets = {{3000, 5000}, {100, 200, 300}, {1, 4000, 1}, {2000, 2000}};
    for (const auto& sizes : sets) {
        JXMultiFileStream stream;
        std::vector<uint8_t> all;
        for (size_t i = 0; i < sizes.size(); ++i) {
            std::string path = folder.path("part" + std::to_string(i));
            std::vector<uint8_t> bytes =
                patternBytes(static_cast<size_t>(sizes[i]), static_cast<unsigned>(i + 1));
            writeFileBytes(path, bytes);
            all.insert(all.end(), bytes.begin(), bytes.end());
            stream.addFile(path.c_str());
        }
        SCOPED_TRACE(all.size());
        stream.open();
        EXPECT_EQ(stream.getStreamLength(), all.size());
        EXPECT_EQ(readAll(stream, 777), all);
        EXPECT_TRUE(stream.isEOS());
        stream.close();
    }
}

TEST(MultiFileStream, SeeksIntoTheFileThatHoldsThePosition) {
    TempFolder folder;
    std::vector<uint8_t> first = patternBytes(3000, 1), second = patternBytes(5000, 2);
    writeFileBytes(folder.path("a"), first);
    writeFileBytes(folder.path("b"), second);
    JXMultiFileStream stream;
    stream.addFile(folder.path("a").c_str());
    stream.addFile(folder.path("b").c_str());
    stream.open();
    stream.seekAbsolute(3000);
    EXPECT_EQ(stream.readByte(), second[0]);
    stream.seekAbsolute(2999);
    std::vector<uint8_t> across(3);
    ASSERT_EQ(stream.readBytes(3, across.data()), 3);
    EXPECT_EQ(across, (std::vector<uint8_t>{first[2999], second[0], second[1]}));
    stream.seekAbsolute(100);
    EXPECT_EQ(stream.readByte(), first[100]);
    stream.seekAbsolute(8000);
    EXPECT_TRUE(stream.isEOS());
    stream.close();
}

TEST(MultiFileStream, MissingOrEmptyFilesFailTheOpen) {
    TempFolder folder;
    writeFileBytes(folder.path("good"), patternBytes(10));
    writeFileBytes(folder.path("empty"), {});
    for (const char* bad : {"empty", "missing"}) {
        JXMultiFileStream stream;
        stream.addFile(folder.path("good").c_str());
        stream.addFile(folder.path(bad).c_str());
        EXPECT_EQ(messageOf<JXStreamException>([&] { stream.open(); }), "File does not exist");
        stream.close();
    }
}

TEST(MultiFileStream, UnreadableFileFailsTheOpenNamingIt) {
    if (runningAsRoot()) GTEST_SKIP() << "root reads every file";
    TempFolder folder;
    std::string locked = folder.path("locked");
    writeFileBytes(locked, patternBytes(10));
    chmod(locked.c_str(), 0);
    JXMultiFileStream stream;
    stream.addFile(locked.c_str());
    EXPECT_EQ(messageOf<JXStreamException>([&] { stream.open(); }), "Can't open file " + locked);
}

TEST(PipeStream, ReadsInOrderAndSupportsNothingElse) {
    TempFolder folder;
    std::string path = folder.path("fifo-like");
    writeFileBytes(path, {1, 2, 3});
    JXFilePipeStream stream(path.c_str());
    stream.open();
    uint8_t two[2] = {};
    EXPECT_EQ(stream.readBytes(2, two), 2);
    EXPECT_EQ(two[1], 2);
    EXPECT_EQ(stream.readByte(), 3);
    EXPECT_FALSE(stream.isEOS());
    EXPECT_EQ(stream.readByte(), 0); // at the end: no exception
    EXPECT_TRUE(stream.isEOS());
    EXPECT_EQ(stream.backupSize(), 0);
    EXPECT_EQ(messageOf<JXStreamException>([&] { stream.backup(1); }), "backup::Not Implemented");
    EXPECT_EQ(messageOf<JXStreamException>([&] { stream.seekAbsolute(0); }), "seek::Not Implemented");

    // Length and position are thrown as pointers, which the catcher owns.
    auto pointerMessage = [](auto&& f) -> std::string {
        try {
            f();
        } catch (JXStreamException* e) {
            std::unique_ptr<JXStreamException> owned(e);
            return owned->message;
        }
        return "(nothing thrown)";
    };
    EXPECT_EQ(pointerMessage([&] { stream.getStreamLength(); }), "Not Implemented");
    EXPECT_EQ(pointerMessage([&] { stream.getStreamPos(); }), "Not Implemented");
    EXPECT_EQ(pointerMessage([&] { stream.seekCurrent(1); }), "Not Implemented");
    stream.close();

    std::string missing = folder.path("missing");
    JXFilePipeStream absent(missing.c_str());
    EXPECT_EQ(messageOf<JXStreamException>([&] { absent.open(); }), "Can't open file " + missing);
    EXPECT_TRUE(absent.isEOS());
}

TEST(FileStreamOut, WritesBlocksFlushedAndBytesBuffered) {
    TempFolder folder;
    std::string path = folder.path("out");
    JXFileStreamOut out(path.c_str());
    EXPECT_STREQ(out.getName(), path.c_str());
    out.open();
    out.writeByte(0x41);
    EXPECT_EQ(sizeOnDisk(path), 0u); // a single byte is not flushed
    const std::vector<uint8_t> block = patternBytes(5000);
    out.writeBytes(static_cast<int>(block.size()), block.data());
    EXPECT_EQ(sizeOnDisk(path), 5001u); // a block is in the file when the call returns
    out.close();
    out.close(); // twice is harmless
    std::vector<uint8_t> expected{0x41};
    expected.insert(expected.end(), block.begin(), block.end());
    EXPECT_EQ(readFileBytes(path), expected);

    // open truncates
    out.open();
    out.writeBytes(2, block.data());
    out.close();
    EXPECT_EQ(sizeOnDisk(path), 2u);
}

TEST(FileStreamOut, OpenAtKeepsTheBytesBefore) {
    TempFolder folder;
    std::string path = folder.path("update");
    writeFileBytes(path, {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'});
    const uint8_t ab[] = {'a', 'b'};
    struct Case {
        uint64_t at;
        std::string expected;
    } cases[] = {
        {4, "0123ab6789"},
        {0, "ab23ab6789"},
        {2500, ""}, // past the end: extends the file with zeros up to the position
    };
    for (const auto& c : cases) {
        JXFileStreamOut out(path.c_str());
        out.openAt(c.at);
        out.writeBytes(2, ab);
        out.close();
        std::vector<uint8_t> now = readFileBytes(path);
        if (!c.expected.empty()) {
            EXPECT_EQ(std::string(now.begin(), now.end()), c.expected);
        } else {
            ASSERT_EQ(now.size(), c.at + 2);
            EXPECT_EQ(now[9], '9');
            EXPECT_EQ(now[10], 0);
            EXPECT_EQ(now[c.at], 'a');
        }
    }
    std::string created = folder.path("created");
    JXFileStreamOut fresh(created.c_str());
    fresh.openAt(0);
    fresh.writeBytes(2, ab);
    fresh.close();
    EXPECT_EQ(readFileBytes(created).size(), 2u);
}

TEST(FileStreamOut, OpenFailures) {
    TempFolder folder;
    for (std::string path : {folder.path(), folder.path("missing/out")}) {
        JXFileStreamOut out(path.c_str());
        EXPECT_EQ(messageOf<JXStreamException>([&] { out.open(); }), "Can't open file for writing");
        EXPECT_EQ(messageOf<JXStreamException>([&] { out.openAt(10); }), "Can't open file for writing");
        out.close();
    }
    // A closed stream refuses writes instead of touching a null file.
    JXFileStreamOut closed(folder.path("never").c_str());
    uint8_t byte = 0;
    EXPECT_NE(messageOf<JXStreamException>([&] { closed.writeByte(byte); }).find("never"), std::string::npos);
    EXPECT_NE(messageOf<JXStreamException>([&] { closed.writeBytes(1, &byte); }).find("never"),
              std::string::npos);
}

TEST(FileStreamOut, FullDiskIsAnErrorNamingTheFile) {
    const std::vector<uint8_t> block = patternBytes(2048);
    auto expectFull = [](const std::string& message) {
        EXPECT_NE(message.find(kDevFull), std::string::npos) << message;
        EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    };
    {
        JXFileStreamOut out(kDevFull);
        out.open();
        expectFull(messageOf<JXStreamException>([&] { out.writeBytes(2048, block.data()); }));
        out.close(); // the failure was reported: closing says nothing more
    }
    {
        // Single bytes are buffered: the failure shows at close.
        JXFileStreamOut out(kDevFull);
        out.open();
        out.writeByte(1);
        expectFull(messageOf<JXStreamException>([&] { out.close(); }));
        out.close();
    }
    {
        JXFile64 file;
        file.open(kDevFull, true);
        expectFull(messageOf<JXStreamException>([&] { file.write(16, block.data()); }));
        file.close();
    }
    {
        JXFileStream stream(kDevFull, true);
        stream.open();
        expectFull(messageOf<JXStreamException>([&] { stream.writeBytes(16, block.data()); }));
        stream.close();
    }
}

TEST(FileStreamOut, DestroyingAnOpenStreamWritesNothingMore) {
    TempFolder folder;
    std::string path = folder.path("abandoned");
    {
        JXFileStreamOut out(path.c_str());
        out.open();
        uint8_t two[] = {1, 2};
        out.writeBytes(2, two);
        out.writeByte(3); // never stored: the owner did not close
    }
    EXPECT_EQ(readFileBytes(path), (std::vector<uint8_t>{1, 2}));
}

TEST(File64, ReadsWritesAndSeeksWithOnePosition) {
    TempFolder folder;
    std::string path = folder.path("file");
    writeFileBytes(path, patternBytes(100));
    const std::vector<uint8_t> bytes = patternBytes(100);
    EXPECT_EQ(JXFile64::getFileSize(path.c_str()), 100u);
    EXPECT_EQ(JXFile64::getFileSize(folder.path("missing").c_str()), 0u);

    JXFile64 file;
    EXPECT_EQ(messageOf<JXException>([&] { file.open(folder.path("missing").c_str(), false); }),
              "Unable to open file");
    EXPECT_FALSE(file.isOpen());
    // For update the file must exist: nothing is created.
    EXPECT_EQ(messageOf<JXException>([&] { file.open(folder.path("missing").c_str(), true); }),
              "Unable to open file");

    file.open(path.c_str(), true);
    uint8_t got[10] = {};
    EXPECT_EQ(file.read(10, got), 10u);
    EXPECT_EQ(got[9], bytes[9]);
    const uint8_t mark[] = {0xAA, 0xBB};
    EXPECT_EQ(file.write(2, mark), 2u); // straight after a read
    EXPECT_EQ(file.tell(), 12);
    EXPECT_EQ(file.read(1, got), 1u); // straight after a write
    EXPECT_EQ(got[0], bytes[12]);
    file.seekAbsolute(98);
    EXPECT_EQ(file.read(10, got), 2u);
    EXPECT_TRUE(file.isEOF());
    file.seekCurrent(static_cast<uint64_t>(-90)); // a signed offset
    EXPECT_EQ(file.tell(), 10);
    EXPECT_FALSE(file.isEOF());
    EXPECT_EQ(file.read(2, got), 2u);
    EXPECT_EQ(got[0], 0xAA);
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(readFileBytes(path).size(), 100u); // opened for update: not truncated
}

} // namespace
