#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "MediaFolder.h"
#include "MediaItem.h"
#include "MediaLibrary.h"
#include "TestApplication.h"

namespace {

struct Classified {
    const char* name;
    qint64 type;
};

TEST(MediaLibrary, CheckExtensionClassifiesByTheLowerCasedExtensionVideoFirst) {
    const Classified cases[] = {
        {"clip.MOV", MediaTypeMovies},
        {"song.WAV", MediaTypeMusic},
        {"/music/x.mp3", MediaTypeMusic},
        {"a.mp4", MediaTypeMovies}, // in both sets: video is tested first
        {"a.mov", MediaTypeMovies},
        {"a.ogg", MediaTypeMovies},
        {"a.Mkv", MediaTypeMovies},
        {"a.ts", MediaTypeMovies},
        {"a.flac", MediaTypeMusic},
        {"x.iff", 0}, // "IFF" is only ever met upper-case
        {"x.IFF", 0},
        {"x.roq", 0},
        {"a.mkv\t\t\t", MediaTypeMovies}, // the tab-suffixed entry
        {"a.mkv\t", 0},
        {"notes.txt", 0},
        {"README", 0},
        {"", 0},
        {".mov", 0}, // a hidden file, not an extension
        {"dir.mov/file", 0},
        {"archive.tar.MP3", MediaTypeMusic},
    };
    for (const Classified& c : cases)
        EXPECT_EQ(MediaLibrary::checkExtension(QString::fromUtf8(c.name)), c.type) << c.name;
}

TEST(MediaLibrary, CheckExtensionIsSafeFromManyThreads) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i)
                if (MediaLibrary::checkExtension("a.m4v") != MediaTypeMovies ||
                    MediaLibrary::checkExtension("a.m4a") != MediaTypeMusic)
                    ++wrong;
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
}

TEST(MediaLibrary, PathPiecesFollowTheLastComponent) {
    struct Case {
        const char* path;
        const char* extension;
        const char* withoutExtension;
        const char* last;
    };
    const Case cases[] = {
        {"/a/b/clip.mov", "mov", "/a/b/clip", "clip.mov"},
        {"clip.tar.gz", "gz", "clip.tar", "clip.tar.gz"},
        {"/a.b/c", "", "/a.b/c", "c"},
        {".hidden", "", ".hidden", ".hidden"},
        {"name.", "", "name", "name."},
        {"/folder/", "", "/folder/", "folder"},
        {"/", "", "/", "/"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MediaLibrary::pathExtension(c.path), c.extension) << c.path;
        EXPECT_EQ(MediaLibrary::deletingPathExtension(c.path), c.withoutExtension) << c.path;
        EXPECT_EQ(MediaLibrary::lastPathComponent(c.path), c.last) << c.path;
    }
}

TEST(MediaItem, DurationTexts) {
    struct Case {
        double seconds;
        const char* longText;
        const char* shortText;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0, "", ""},
        {0.4, "0 seconds", "0:00"},
        {59.9, "59 seconds", "0:59"},
        {60, "1 minutes", "1:00"},
        {61, "2 minutes", "1:01"},
        {3600, "60 minutes", "60:00"},
        {3661.5, "62 minutes", "61:01"},
        {-5, "", ""},
        {nan, "", ""},
        {inf, "", ""},
        {-inf, "", ""},
        {1e300, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MediaItem::durationLong(c.seconds), c.longText) << c.seconds;
        EXPECT_EQ(MediaItem::durationShort(c.seconds), c.shortText) << c.seconds;
    }
    MediaItem item(nullptr);
    item.setDuration(61);
    EXPECT_EQ(item.duration_long(), "2 minutes");
    EXPECT_EQ(item.duration_short(), "1:01");
}

TEST(MediaItem, SmallIconIsTheMusicImageOnlyWithTheMusicBit) {
    const std::pair<qint64, const char*> cases[] = {{0, "browser-movies.png"},
                                                    {1, "browser-music.png"},
                                                    {2, "browser-movies.png"},
                                                    {3, "browser-music.png"}};
    for (auto [type, name] : cases) {
        EXPECT_STREQ(MediaItem::smallIconName(type), name) << type;
        MediaItem item(nullptr);
        item.setType(type);
        EXPECT_FALSE(item.small_icon().isNull()) << "the bundled image " << name;
    }
}

TEST(MediaItem, SetSelectedOnlyLogs) {
    test::LogCapture log;
    MediaItem item(nullptr);
    item.setName("clip.mov");
    item.setSelected(true);
    EXPECT_TRUE(log.contains("Selection"));
    EXPECT_FALSE(item.bSelected());
    EXPECT_EQ(item.display_name(), "clip.mov");
}

// A library over a hand-made tree, leaving one folder unloaded.
class TreeLibrary : public MediaLibrary {
public:
    TreeLibrary() {
        root = std::make_shared<MediaFolder>(this);
        for (qint64 type : {1, 2, 3}) {
            auto child = std::make_shared<MediaFolder>(this);
            child->setType(type);
            child->setName(QString("type %1").arg(type));
            root->folders.push_back(child);
        }
        root->bChildrenLoaded = true;
    }
    void load(MediaFolder& folder) override { loads.push_back(&folder); }
    std::vector<MediaFolder*> loads;
};

TEST(MediaLibrary, ChildFoldersCountOnlyMatchingTypes) {
    TreeLibrary library;
    const MediaFolder& root = *library.rootItem();
    EXPECT_EQ(library.childFolderCount(root, MediaTypeMovies), 2);
    EXPECT_EQ(library.childFolderCount(root, MediaTypeMusic), 2);
    EXPECT_EQ(library.childFolderCount(root, 0), 0);
    EXPECT_EQ(library.childFolderCount(root, 3), 3);

    const std::pair<int, const char*> indexes[] = {{0, "type 2"}, {1, "type 3"}, {2, nullptr}, {-1, nullptr}};
    for (auto [index, name] : indexes) {
        MediaFolderPtr found = library.childFolder(root, MediaTypeMovies, index);
        if (name)
            ASSERT_TRUE(found && found->name() == name) << index;
        else
            EXPECT_FALSE(found) << index;
    }
    EXPECT_FALSE(library.childFolder(root, 0, 0));
}

TEST(MediaLibrary, LoadingProtocol) {
    TreeLibrary library;
    MediaFolder& root = *library.rootItem();
    MediaFolder& unloaded = *root.folders[0];

    EXPECT_FALSE(library.wasLoaded(root));
    EXPECT_TRUE(library.isLoaded(root, true));
    EXPECT_TRUE(library.wasLoaded(root));
    EXPECT_TRUE(library.loads.empty());

    unloaded.bChildrenReportedLoaded = true;
    EXPECT_FALSE(library.isLoaded(unloaded, false));
    EXPECT_FALSE(library.wasLoaded(unloaded)) << "asking clears the reported flag";
    EXPECT_TRUE(library.loads.empty());
    EXPECT_FALSE(library.isLoaded(unloaded, true));
    ASSERT_EQ(library.loads.size(), 1u);
    EXPECT_EQ(library.loads[0], &unloaded);

    MediaFolderPtr first = library.loadingFolder();
    MediaFolderPtr second = library.loadingFolder();
    EXPECT_NE(first, second) << "a fresh placeholder on each call";
    EXPECT_EQ(first->name(), "Loading...");
    EXPECT_EQ(first->type(), 0);
    EXPECT_EQ(first->nItemCount, 0);
    EXPECT_TRUE(first->bChildrenLoaded && first->bChildrenReportedLoaded);
    EXPECT_TRUE(first->icon().isNull());
    EXPECT_EQ(first->library(), &library);
}

} // namespace

namespace {

TEST(MediaLibrary, NameSetsHoldTheListedNames) {
    const QSet<QString>& video = MediaLibrary::videoNames();
    const QSet<QString>& audio = MediaLibrary::audioNames();
    EXPECT_EQ(video.size(), 101);
    EXPECT_EQ(audio.size(), 163);
    for (const char* name : {"mkv", "mts", "m2ts", "ts", "wmv", "tod", "mod"}) {
        EXPECT_TRUE(video.contains(name)) << name;
        EXPECT_FALSE(audio.contains(name)) << name;
    }
    for (const char* name : {"IFF", "ISS", "MTV", "RoQ", "mkv\t\t\t", "mp4", "wsaud", "u8"})
        EXPECT_TRUE(audio.contains(name)) << name;
    EXPECT_TRUE(video.contains("mkv\t\t\t"));
    EXPECT_EQ((audio - video).size(), 69) << "65 music names and the four mixed-case ones";
}

} // namespace
