#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "file_fixture.h"
#include "filemanager.h"
#include "jx.h"

namespace {

constexpr const char* kDevFull = "/dev/full";

bool isLink(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode);
}

std::string linkTarget(const std::string& path) {
    char target[4096] = {};
    ssize_t length = readlink(path.c_str(), target, sizeof(target) - 1);
    return length < 0 ? "" : std::string(target, static_cast<size_t>(length));
}

std::set<std::string> namesOf(const JXFileDescListImpl& list) {
    std::set<std::string> names;
    for (const auto& item : list.items)
        names.insert(item->getName());
    return names;
}

// Runs the body in another working folder and comes back, so relative roots can be tried.
class WorkingFolder {
public:
    explicit WorkingFolder(const std::string& path) : previous(getcwd(nullptr, 0)) {
        if (chdir(path.c_str()) != 0) std::abort();
    }
    ~WorkingFolder() {
        if (chdir(previous) != 0) std::abort();
        free(previous);
    }

private:
    char* previous;
};

TEST(FileManager, JoinsNamesToTheRoot) {
    struct Case {
        const char* root;
        const char* name;
        const char* dir;
        const char* joined;
    } cases[] = {
        {"/", "VIDEO_TS", nullptr, "VIDEO_TS"},
        {"/", "/abs/x", nullptr, "/abs/x"},
        {"/out/", "VIDEO_TS", nullptr, "/out/VIDEO_TS"},
        {"/out", "VIDEO_TS.IFO", "VIDEO_TS", "/out/VIDEO_TS/VIDEO_TS.IFO"},
        {"/out", "x", "/abs", "/abs/x"},
        {"/out", "/abs/x", "VIDEO_TS", "/abs/x"},
        {"/out", "C:\\x", nullptr, "C:\\x"},
        {"/out", "\\x", nullptr, "\\x"},
        {"/out", "x", "D:dir", "D:dir/x"},
        {"/out", nullptr, nullptr, "/out"},
        {"/out", "", "VIDEO_TS", "/out/VIDEO_TS"},
        {nullptr, "x", nullptr, "x"},
        {"out", "x", "sub", "out/sub/x"},
        {"out//", "x", nullptr, "out//x"},  // only one trailing "/" goes
        {"out\\", "x", nullptr, "out\\/x"}, // a trailing backslash stays
    };
    for (const auto& c : cases) {
        JXFileManagerStd manager(c.root);
        SCOPED_TRACE(std::string(c.root ? c.root : "(null)") + " + " + (c.name ? c.name : "(null)"));
        EXPECT_EQ(manager.constructName(c.name, c.dir), c.joined);
        auto desc = c.dir ? manager.getFile(c.name, c.dir) : manager.getFile(c.name);
        EXPECT_STREQ(desc->getPath(), c.joined);
    }
}

TEST(FileManager, NameInsideADescriptionJoinsItsPathOnly) {
    // A relative root is already part of the description's path: it must not be joined twice.
    struct Case {
        const char* root;
        const char* folder;
        const char* inside;
    } cases[] = {
        {"out", "out/VIDEO_TS", "out/VIDEO_TS/VIDEO_TS.IFO"},
        {"/out", "/out/VIDEO_TS", "/out/VIDEO_TS/VIDEO_TS.IFO"},
        {"/", "VIDEO_TS", "VIDEO_TS/VIDEO_TS.IFO"},
    };
    for (const auto& c : cases) {
        JXFileManagerStd manager(c.root);
        auto folder = manager.getFile("VIDEO_TS");
        EXPECT_STREQ(folder->getPath(), c.folder);
        EXPECT_STREQ(manager.getFile("VIDEO_TS.IFO", *folder)->getPath(), c.inside);
        EXPECT_STREQ(manager.getFile(nullptr, *folder)->getPath(), c.folder);
        EXPECT_STREQ(manager.getFile("/abs", *folder)->getPath(), "/abs");
    }
}

TEST(FileManager, RelativeRootWritesWhereItSays) {
    TempFolder folder;
    WorkingFolder inside(folder.path());
    JXFileManagerStd manager("out/");
    manager.createDirectory(nullptr);
    auto videoTs = manager.createDirectory("VIDEO_TS");
    auto ifo = manager.getFile("VIDEO_TS.IFO", *videoTs);
    JXByteStreamOut* out = ifo->openWrite();
    out->open();
    const uint8_t sector[2048] = {'D', 'V', 'D'};
    out->writeBytes(sizeof(sector), sector);
    out->close();
    auto bup = manager.getFile("VIDEO_TS.BUP", *videoTs);
    manager.copy(*ifo, *bup);
    EXPECT_EQ(readFileBytes(folder.path("out/VIDEO_TS/VIDEO_TS.BUP")).size(), 2048u);

    auto copied = manager.getFile("COPY");
    manager.copy(*videoTs, *copied);
    EXPECT_EQ(readFileBytes(folder.path("out/COPY/VIDEO_TS.IFO")).size(), 2048u);
    EXPECT_TRUE(manager.getFile(nullptr)->remove());
    EXPECT_FALSE(std::filesystem::exists(folder.path("out")));
}

TEST(FileDesc, NamesAndKinds) {
    struct Case {
        const char* path;
        const char* name;
    } cases[] = {{"a/b/", "b/"}, {"a/b", "b"}, {"abc", "abc"}, {"a\\b", "b"},
                 {"/x", "x"},    {"", ""},     {"/", "/"}};
    JXFileManagerStd manager("/");
    for (const auto& c : cases)
        EXPECT_STREQ(JXFileDescImplStd(&manager, c.path).getName(), c.name) << c.path;

    TempFolder folder;
    writeFileBytes(folder.path("file"), patternBytes(1234));
    mkdir(folder.path("dir").c_str(), 0777);
    symlink("dir", folder.path("dirlink").c_str());
    struct Kind {
        const char* name;
        bool exists, isDirectory;
        uint64_t size;
    } kinds[] = {{"file", true, false, 1234},
                 {"dir", true, true, 0},
                 {"dirlink", true, true, 0},
                 {"missing", false, false, 0}};
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.name);
        auto desc = manager.getFile(folder.path(k.name).c_str());
        EXPECT_EQ(desc->exists(), k.exists);
        EXPECT_EQ(desc->isDirectory(), k.isDirectory); // links followed
        EXPECT_EQ(desc->isFile(), !k.isDirectory);     // a missing path counts as a file
        if (!k.isDirectory) {
            EXPECT_EQ(desc->size(), k.size);
        }
    }
    auto original = manager.getFile(folder.path("file").c_str());
    auto copy = original->clone();
    original.reset();
    EXPECT_STREQ(copy->getPath(), folder.path("file").c_str());
    EXPECT_EQ(copy->size(), 1234u);
}

TEST(FileManager, CreateDirectoryTexts) {
    struct Case {
        int error;
        const char* text;
    } cases[] = {
        {EACCES,
         "Write permission is denied for the parent directory in which the new directory is to be added."},
        {EEXIST, "A file named filename already exists."},
        {ENOSPC, "The file system doesn't have enough room to create the new directory."},
        {EROFS,
         "The parent directory of the directory being created is on a read-only file system and cannot be "
         "modified."},
        {ENOENT, "Error Creating Directory"},
        {EIO, "Error Creating Directory"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(JXFileManagerStd::directoryErrorText(c.error), c.text) << c.error;

    TempFolder folder;
    JXFileManagerStd manager(folder.path().c_str());
    auto made = manager.createDirectory("VIDEO_TS");
    EXPECT_STREQ(made->getPath(), folder.path("VIDEO_TS").c_str());
    EXPECT_TRUE(made->isDirectory());
    auto inner = manager.createDirectory("inner", *made);
    EXPECT_TRUE(inner->isDirectory());
    EXPECT_EQ(messageOf([&] { manager.createDirectory("VIDEO_TS"); }),
              "A file named filename already exists.");
    EXPECT_EQ(messageOf([&] { manager.createDirectory("missing/child"); }), "Error Creating Directory");
}

TEST(FileManager, ListsEveryEntryUnfiltered) {
    TempFolder folder;
    JXFileManagerStd manager(folder.path().c_str());
    auto top = manager.createDirectory("top");
    for (const char* name : {"b", ".hidden", "a.IFO"})
        writeFileBytes(folder.path(std::string("top/") + name), {});
    manager.createDirectory("sub", *top);
    auto list = manager.getFiles(*top, "*.IFO");
    EXPECT_EQ(namesOf(*list), (std::set<std::string>{"b", ".hidden", "a.IFO", "sub"}));
    for (const auto& item : list->items)
        EXPECT_EQ(std::string(item->getPath()), folder.path("top/") + item->getName());

    auto empty = manager.getFiles(*manager.createDirectory("empty"));
    EXPECT_TRUE(empty->items.empty());
    EXPECT_EQ(messageOf([&] { manager.getFiles(*manager.getFile("missing")); }), "Unable to read directory");
}

TEST(FileManager, CopyFileCopiesEveryBlock) {
    TempFolder folder;
    for (size_t size : {0u, 1u, 4999u, 5000u, 5001u, 12345u}) {
        std::string from = folder.path("from-" + std::to_string(size));
        std::string to = folder.path("to-" + std::to_string(size));
        writeFileBytes(from, patternBytes(size, static_cast<unsigned>(size)));
        writeFileBytes(to, patternBytes(20000)); // a longer target is truncated
        JXFileManagerStd::copyFile(from.c_str(), to.c_str(), false);
        EXPECT_EQ(readFileBytes(to), readFileBytes(from)) << size;
    }
}

TEST(FileManager, CopyFileFailuresNameTheFile) {
    TempFolder folder;
    std::string from = folder.path("from");
    writeFileBytes(from, patternBytes(100));
    std::string big = folder.path("big");
    writeFileBytes(big, patternBytes(20000));
    std::string missing = folder.path("missing");
    EXPECT_EQ(
        messageOf([&] { JXFileManagerStd::copyFile(missing.c_str(), folder.path("x").c_str(), false); }),
        "Unable to open file to copy");
    EXPECT_EQ(
        messageOf([&] { JXFileManagerStd::copyFile(from.c_str(), folder.path("no/x").c_str(), false); }),
        "Unable to open file to copy to");
    // A full disk, found by a short write (big) or only by the target's close (small).
    for (const std::string& source : {from, big}) {
        std::string message = messageOf([&] { JXFileManagerStd::copyFile(source.c_str(), kDevFull, false); });
        EXPECT_NE(message.find(kDevFull), std::string::npos) << message;
        EXPECT_NE(message.find("No space left on device"), std::string::npos) << message;
    }
    std::string message = messageOf([&] { JXFileManagerStd::copyFile(missing.c_str(), from.c_str(), true); });
    EXPECT_NE(message.find(missing), std::string::npos) << message;
}

TEST(FileManager, MoveAndImport) {
    TempFolder folder;
    JXFileManagerStd manager(folder.path().c_str());
    std::string source = folder.path("source");
    writeFileBytes(source, patternBytes(300));
    auto copied = manager.getFile("copied");
    manager.importFile(source.c_str(), *copied, false);
    EXPECT_EQ(readFileBytes(copied->getPath()), patternBytes(300));
    EXPECT_TRUE(std::filesystem::exists(source));

    auto moved = manager.getFile("moved");
    manager.importFile(source.c_str(), *moved, true);
    EXPECT_EQ(readFileBytes(moved->getPath()), patternBytes(300));
    EXPECT_FALSE(std::filesystem::exists(source));
}

// src/ with a file, a sub-folder, and links that point out of the tree and back into it.
void makeTree(const TempFolder& folder) {
    mkdir(folder.path("src").c_str(), 0777);
    mkdir(folder.path("src/sub").c_str(), 0777);
    mkdir(folder.path("outside").c_str(), 0777);
    writeFileBytes(folder.path("src/one"), patternBytes(10, 1));
    writeFileBytes(folder.path("src/sub/two"), patternBytes(6000, 2));
    writeFileBytes(folder.path("outside/keep"), patternBytes(5, 3));
    symlink(folder.path("outside").c_str(), folder.path("src/out-link").c_str());
    symlink("..", folder.path("src/sub/loop").c_str());
    symlink("one", folder.path("src/file-link").c_str());
}

TEST(FileManager, CopyTreeCopiesLinksAsLinks) {
    TempFolder folder;
    makeTree(folder);
    JXFileManagerStd manager(folder.path().c_str());
    auto src = manager.getFile("src");
    auto dst = manager.getFile("dst");
    manager.copy(*src, *dst);
    EXPECT_EQ(readFileBytes(folder.path("dst/one")), patternBytes(10, 1));
    EXPECT_EQ(readFileBytes(folder.path("dst/sub/two")), patternBytes(6000, 2));
    for (const char* link : {"out-link", "sub/loop", "file-link"}) {
        std::string copied = folder.path(std::string("dst/") + link);
        EXPECT_TRUE(isLink(copied)) << link;
        EXPECT_EQ(linkTarget(copied), linkTarget(folder.path(std::string("src/") + link))) << link;
    }
    // Copying again onto the copy replaces the links instead of following them.
    manager.copy(*src, *dst);
    EXPECT_TRUE(isLink(folder.path("dst/out-link")));
    EXPECT_EQ(namesOf(*manager.getFiles(*manager.getFile("outside"))), (std::set<std::string>{"keep"}));

    writeFileBytes(folder.path("plain"), {1});
    EXPECT_EQ(messageOf([&] { manager.copy(*src, *manager.getFile("plain")); }),
              "Can't copy directory to a file");
}

TEST(FileManager, RemoveNeverLeavesTheTree) {
    TempFolder folder;
    makeTree(folder);
    JXFileManagerStd manager(folder.path().c_str());
    auto src = manager.getFile("src");
    EXPECT_TRUE(src->removeIfExists());
    EXPECT_FALSE(std::filesystem::exists(folder.path("src")));
    EXPECT_EQ(readFileBytes(folder.path("outside/keep")), patternBytes(5, 3));
    EXPECT_FALSE(src->removeIfExists());

    // A link given as the description itself is removed, not what it points to.
    symlink(folder.path("outside").c_str(), folder.path("top-link").c_str());
    EXPECT_TRUE(manager.getFile("top-link")->remove());
    EXPECT_FALSE(isLink(folder.path("top-link")));
    EXPECT_TRUE(std::filesystem::exists(folder.path("outside/keep")));

    auto file = manager.getFile("outside/keep");
    EXPECT_TRUE(file->remove());
    EXPECT_FALSE(file->exists());
}

TEST(FileDesc, OwnsTheStreamsItOpens) {
    TempFolder folder;
    JXFileManagerStd manager(folder.path().c_str());
    auto desc = manager.getFile("VTS_01_0.IFO");
    const std::vector<uint8_t> bytes = patternBytes(3000);

    JXByteStreamOut* out = desc->openWrite();
    out->open();
    out->writeBytes(static_cast<int>(bytes.size()), bytes.data());
    out->close();
    EXPECT_EQ(desc->size(), 3000u);

    JXByteStream* first = desc->openRead();
    first->open(); // left open: the next openRead closes and deletes it
    JXByteStream* second = desc->openRead();
    second->open();
    EXPECT_EQ(second->getStreamLength(), 3000u);
    std::vector<uint8_t> got(3000);
    EXPECT_EQ(second->readBytes(3000, got.data()), 3000);
    EXPECT_EQ(got, bytes);
    second->close();

    auto* update = static_cast<JXFileStream*>(desc->openReadWrite());
    update->open();
    const uint8_t mark[] = {0xEE};
    update->writeBytes(1, mark);
    update->close();
    EXPECT_EQ(readFileBytes(desc->getPath())[2048], 0xEE); // at the file's offset after the first refill

    // A clone has the path but none of the streams.
    auto clone = desc->clone();
    EXPECT_STREQ(clone->getPath(), desc->getPath());
}

TEST(FileDesc, WriteToAFullDiskThrows) {
    JXFileManagerStd manager("/");
    auto full = manager.getFile(kDevFull);
    JXByteStreamOut* out = full->openWrite();
    out->open();
    const std::vector<uint8_t> sector(2048, 0);
    std::string message = messageOf([&] { out->writeBytes(2048, sector.data()); });
    EXPECT_NE(message.find(kDevFull), std::string::npos) << message;
    out->close();
    auto unwritable = manager.getFile("/nonexistent-folder/VIDEO_TS.IFO");
    EXPECT_EQ(messageOf([&] { unwritable->openWrite()->open(); }), "Can't open file for writing");
    EXPECT_EQ(messageOf([&] { unwritable->openRead()->open(); }), "Unable to open file");
}

TEST(FileManager, CreateDirectoryWithoutPermission) {
    if (runningAsRoot()) GTEST_SKIP() << "root may write anywhere";
    TempFolder folder;
    chmod(folder.path().c_str(), 0555);
    JXFileManagerStd manager(folder.path().c_str());
    EXPECT_EQ(
        messageOf([&] { manager.createDirectory("VIDEO_TS"); }),
        "Write permission is denied for the parent directory in which the new directory is to be added.");
    chmod(folder.path().c_str(), 0755);
}

} // namespace
