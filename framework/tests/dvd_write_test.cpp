// The VIDEO_TS folder write: which files, named how, in which order, the BUP backups, repeated
// writes, and the failures that end a write.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "dvd.h"
#include "engine_fixtures.h"
#include "file_fixture.h"
#include "filemanager.h"
#include "jx.h"
#include "scratch_folder.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void addMenu(DVD& dvd, int vts, const char* fixture) {
    std::unique_ptr<JXFileDescImpl> file = fileFor(vobFixture(fixture));
    dvd.addMenuVOB(vts, file, kMovieFormatNTSC, kMovieRatio16x9, kMovieSize720, kMovieAudioAC3,
                   kMovieSampleRate48k);
}

void addTitle(DVD& dvd, int vts, const std::string& path) {
    std::unique_ptr<JXFileDescImpl> file = fileFor(path);
    dvd.addTitleVOB(vts, 1, file, kMovieFormatNTSC, kMovieRatio16x9, kMovieSize720, kMovieAudioAC3,
                    kMovieSampleRate48k);
}

// Set 1: menu and title, set 2 and set 3: a title each.
void addThreeSets(DVD& dvd) {
    addMenu(dvd, 1, "ntsc_menu.mpg");
    addTitle(dvd, 1, vobFixture("ntsc_title.mpg"));
    addTitle(dvd, 2, vobFixture("ntsc_title2.mpg"));
    addTitle(dvd, 3, vobFixture("ntsc_title2.mpg"));
}

void writeInto(DVD& dvd, const std::string& folder) {
    JXFileManagerStd manager(folder.c_str());
    dvd.writeDVD(manager);
}

TEST(WriteDVD, EveryFileOfTheDiscUnderItsNameWithBackupsAndTheListingLast) {
    LineLogger log;
    DVD dvd(&log);
    addThreeSets(dvd);
    ScratchFolder out;
    writeInto(dvd, out.path());

    EXPECT_EQ(namesIn(out.path()), (std::vector<std::string>{"AUDIO_TS", "VIDEO_TS"}));
    EXPECT_TRUE(namesIn(out.file("AUDIO_TS")).empty());
    const std::vector<std::string> files = {"VIDEO_TS.BUP", "VIDEO_TS.IFO", "VTS_01_0.BUP", "VTS_01_0.IFO",
                                            "VTS_01_0.VOB", "VTS_01_1.VOB", "VTS_02_0.BUP", "VTS_02_0.IFO",
                                            "VTS_02_1.VOB", "VTS_03_0.BUP", "VTS_03_0.IFO", "VTS_03_1.VOB"};
    EXPECT_EQ(namesIn(out.file("VIDEO_TS")), files);
    EXPECT_EQ(dvd.videoFileNames(),
              (std::vector<std::string>{"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP",
                                        "VTS_01_0.VOB", "VTS_01_1.VOB", "VTS_02_0.IFO", "VTS_02_0.BUP",
                                        "VTS_02_1.VOB", "VTS_03_0.IFO", "VTS_03_0.BUP", "VTS_03_1.VOB"}));
    for (const char* ifo : {"VIDEO_TS", "VTS_01_0", "VTS_02_0", "VTS_03_0"}) {
        SCOPED_TRACE(ifo);
        const std::vector<uint8_t> bytes = readFileBytes(out.file("VIDEO_TS/") + ifo + ".IFO");
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.size() % 2048, 0u);
        EXPECT_EQ(readFileBytes(out.file("VIDEO_TS/") + ifo + ".BUP"), bytes);
    }

    // The VOBs are copied set by set in their order, and the structure listing ends the write.
    int previous = -1;
    for (const char* name : {"ntsc_menu.mpg", "ntsc_title.mpg", "ntsc_title2.mpg"}) {
        int at = -1;
        for (size_t i = 0; i < log.lines.size() && at < 0; ++i)
            if (log.lines[i].find(name) != std::string::npos && static_cast<int>(i) > previous)
                at = static_cast<int>(i);
        EXPECT_GT(at, previous) << name;
        previous = at;
    }
    const int listing = log.indexOf("----- STRUCTURE ------");
    ASSERT_GE(listing, 0);
    EXPECT_GT(listing, previous);
    EXPECT_NE(log.indexOf("000000:  VIDEO_TS.IFO (5)", listing), -1);
}

TEST(WriteDVD, TwoWritesIntoFreshFoldersGiveTheSameFiles) {
    LineLogger log;
    DVD dvd(&log);
    addThreeSets(dvd);
    ScratchFolder first, second;
    writeInto(dvd, first.path());
    writeInto(dvd, second.path());
    const std::vector<std::string> names = namesIn(first.file("VIDEO_TS"));
    ASSERT_EQ(namesIn(second.file("VIDEO_TS")), names);
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(readFileBytes(first.file("VIDEO_TS/" + name)),
                  readFileBytes(second.file("VIDEO_TS/" + name)));
    }
}

TEST(WriteDVD, WithoutTitleSetsOnlyTheVideoManager) {
    DVD dvd(nullptr);
    ScratchFolder out;
    writeInto(dvd, out.path());
    EXPECT_EQ(namesIn(out.path()), (std::vector<std::string>{"AUDIO_TS", "VIDEO_TS"}));
    EXPECT_TRUE(namesIn(out.file("AUDIO_TS")).empty());
    EXPECT_EQ(namesIn(out.file("VIDEO_TS")), (std::vector<std::string>{"VIDEO_TS.BUP", "VIDEO_TS.IFO"}));
    EXPECT_EQ(dvd.videoFileNames(), (std::vector<std::string>{"VIDEO_TS.IFO", "VIDEO_TS.BUP"}));
    EXPECT_EQ(readFileBytes(out.file("VIDEO_TS/VIDEO_TS.BUP")),
              readFileBytes(out.file("VIDEO_TS/VIDEO_TS.IFO")));
}

TEST(WriteDVD, AnExistingAudioTSFailsAtOnceAndWritesNothing) {
    DVD dvd(nullptr);
    addThreeSets(dvd);
    ScratchFolder out;
    fs::create_directory(out.file("AUDIO_TS"));
    const std::string message = messageOf([&] { writeInto(dvd, out.path()); });
    EXPECT_EQ(message.rfind("A file named filename already exists.", 0), 0u) << message;
    EXPECT_NE(message.find(out.file("AUDIO_TS")), std::string::npos) << message;
    EXPECT_EQ(namesIn(out.path()), (std::vector<std::string>{"AUDIO_TS"}));
    EXPECT_TRUE(namesIn(out.file("AUDIO_TS")).empty());
}

// Files written before the failure stay; the failure names the file it was about.
TEST(WriteDVD, AMissingSourceVOBEndsTheWriteNamingIt) {
    ScratchFolder sources;
    const std::string moved = sources.file("title.mpg");
    fs::copy_file(vobFixture("ntsc_title2.mpg"), moved);
    DVD dvd(nullptr);
    addMenu(dvd, 1, "ntsc_menu.mpg");
    addTitle(dvd, 1, vobFixture("ntsc_title.mpg"));
    addTitle(dvd, 2, moved);
    fs::remove(moved);
    ScratchFolder out;
    const std::string message = messageOf([&] { writeInto(dvd, out.path()); });
    EXPECT_NE(message.find(moved), std::string::npos) << message;
}

TEST(WriteDVD, AFolderThatCannotHoldTheDiscEndsTheWriteNamingIt) {
    DVD dvd(nullptr);
    addThreeSets(dvd);
    ScratchFolder out;
    // A file where the folder should be: no user, root included, can create anything in it.
    const std::string notAFolder = out.write("plain-file", "x");
    std::string message = messageOf([&] { writeInto(dvd, notAFolder); });
    EXPECT_NE(message.find(notAFolder + "/AUDIO_TS"), std::string::npos) << message;

    if (!runningAsRoot()) {
        const std::string locked = out.file("locked");
        fs::create_directory(locked);
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        message = messageOf([&] { writeInto(dvd, locked); });
        EXPECT_EQ(message.rfind("Write permission is denied", 0), 0u) << message;
        EXPECT_NE(message.find(locked + "/AUDIO_TS"), std::string::npos) << message;
        fs::permissions(locked, fs::perms::owner_all);
    }
}

// Stands in for a full disk: the process may not grow a file past a limit, as on a disk with
// that much room left, and writes past it fail with EFBIG instead of a signal.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved);
        previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = saved;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved{};
    void (*previousHandler)(int) = SIG_DFL;
};

TEST(WriteDVD, AFullDiskEndsTheWriteNamingTheFileAndKeepsWhatWasWritten) {
    DVD dvd(nullptr);
    addThreeSets(dvd);
    ScratchFolder out;
    std::string message;
    {
        // Room for every IFO, not for the title VOB of set 1.
        FileSizeLimit limit(300 * 1024);
        message = messageOf([&] { writeInto(dvd, out.path()); });
    }
    EXPECT_NE(message.find(out.file("VIDEO_TS/VTS_01_1.VOB")), std::string::npos) << message;
    EXPECT_TRUE(fs::exists(out.file("VIDEO_TS/VIDEO_TS.IFO")));
    EXPECT_TRUE(fs::exists(out.file("VIDEO_TS/VTS_01_0.IFO")));
    EXPECT_FALSE(fs::exists(out.file("VIDEO_TS/VTS_02_0.IFO")));
}

} // namespace
