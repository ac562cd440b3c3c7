#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "BrowserImages.h"
#include "LogCapture.h"
#include "MediaFixtures.h"
#include "MediaLibraryFolder.h"
#include "MediaLibraryiMovie.h"
#include "MediaLibraryiTunes.h"

namespace {

using test::namesOf;

MediaFolderPtr subfolder(const MediaFolder& folder, const QString& name) {
    for (const MediaFolderPtr& child : folder.folders)
        if (child->name() == name) return child;
    return nullptr;
}

// ---- Folder library --------------------------------------------------------------------------

TEST(MediaLibraryFolder, BuildsTheWholeTreeAndListsFilesOnDemand) {
    test::MediaTree tree;
    tree.file("Movies/clip.MOV");
    tree.file("Movies/b.mp4");
    tree.file("Movies/song.mp3");
    tree.file("Movies/notes.txt");
    tree.file("Movies/Trips/Rome/day1.m4v");
    tree.dir("Movies/.hidden");
    tree.dir("Movies/Package.app/Contents");
    tree.dir("Movies/movie.mov"); // a directory named like a movie is a folder, not an item

    MediaLibraryFolder library(QUrl::fromLocalFile(tree.path("Movies") + "/"));
    const MediaFolder& root = *library.rootItem();
    EXPECT_EQ(root.name(), "Movies");
    EXPECT_EQ(root.location(), tree.path("Movies")) << "a trailing slash still names the folder";
    EXPECT_EQ(root.type(), MediaTypeMusic | MediaTypeMovies);
    EXPECT_FALSE(root.uniqueId().isValid());
    EXPECT_FALSE(root.icon().isNull());
    EXPECT_TRUE(root.bChildrenLoaded);
    EXPECT_FALSE(root.bCanRemove);

    EXPECT_EQ(namesOf(root.folders), (QStringList{".hidden", "movie.mov", "Package.app", "Trips"}));
    MediaFolderPtr trips = subfolder(root, "Trips");
    ASSERT_TRUE(trips);
    EXPECT_EQ(trips->location(), tree.path("Movies/Trips"));
    EXPECT_EQ(trips->uniqueId().toString(), tree.path("Movies/Trips"));
    EXPECT_EQ(trips->type(), 3);
    EXPECT_TRUE(trips->bChildrenLoaded && trips->bChildrenReportedLoaded);
    EXPECT_EQ(namesOf(trips->folders), QStringList{"Rome"});
    EXPECT_EQ(namesOf(subfolder(root, "Package.app")->folders), QStringList{"Contents"});

    auto movies = library.childItems(root, MediaTypeMovies);
    EXPECT_EQ(namesOf(movies), (QStringList{"b.mp4", "clip.MOV"}));
    EXPECT_EQ(movies[1]->location(), tree.path("Movies/clip.MOV"));
    EXPECT_EQ(movies[1]->uniqueId().toString(), tree.path("Movies/clip.MOV"));
    EXPECT_EQ(movies[1]->type(), MediaTypeMovies);
    EXPECT_EQ(movies[1]->library(), &library);
    EXPECT_EQ(namesOf(library.childItems(root, MediaTypeMusic)), QStringList{"song.mp3"});
    EXPECT_EQ(namesOf(library.childItems(root, 3)), (QStringList{"b.mp4", "clip.MOV", "song.mp3"}));
    EXPECT_TRUE(library.childItems(root, 0).empty());

    // Read again on every call: a new file shows, a removed one goes; the tree stays as built.
    tree.file("Movies/new.avi");
    QFile::remove(tree.path("Movies/b.mp4"));
    tree.dir("Movies/Later");
    EXPECT_EQ(namesOf(library.childItems(root, MediaTypeMovies)), (QStringList{"clip.MOV", "new.avi"}));
    EXPECT_FALSE(subfolder(root, "Later"));
}

TEST(MediaLibraryFolder, LinksAreFollowedButNeverRoundACycle) {
    test::MediaTree tree;
    tree.file("Top/A/a.mov");
    tree.file("Elsewhere/e.mov");
    tree.link(tree.path("Top"), "Top/A/up");           // back to an ancestor
    tree.link(tree.path("Elsewhere"), "Top/there");    // a folder outside the tree
    tree.link(tree.path("Top/A/a.mov"), "Top/b.mov");  // a link to a file is a file
    tree.link(tree.path("gone"), "Top/broken.mov");    // a broken link is skipped
    tree.link(tree.path("Top/A/up"), "Top/A/upagain"); // a link to a link

    MediaLibraryFolder library(QUrl::fromLocalFile(tree.path("Top")));
    const MediaFolder& root = *library.rootItem();
    EXPECT_EQ(namesOf(root.folders), (QStringList{"A", "there"}));
    MediaFolderPtr a = subfolder(root, "A");
    EXPECT_EQ(namesOf(a->folders), (QStringList{"up", "upagain"})) << "the links show";
    EXPECT_TRUE(subfolder(*a, "up")->folders.empty()) << "but are not entered again";
    EXPECT_TRUE(subfolder(*a, "upagain")->folders.empty());
    EXPECT_EQ(namesOf(library.childItems(*subfolder(root, "there"), MediaTypeMovies)), QStringList{"e.mov"});
    EXPECT_EQ(namesOf(library.childItems(root, MediaTypeMovies)), QStringList{"b.mov"});
    EXPECT_EQ(namesOf(library.childItems(*subfolder(*a, "up"), MediaTypeMovies)), QStringList{"b.mov"});
}

TEST(MediaLibraryFolder, MissingAndUnreadableFoldersGiveNothingSilently) {
    test::MediaTree tree;
    tree.file("Locked/Inner/x.mov");
    tree.file("Locked/y.mov");
    QFile::setPermissions(tree.path("Locked"), QFile::WriteOwner);
    const bool locked = !QDir(tree.path("Locked")).isReadable();

    test::LogCapture log;
    MediaLibraryFolder missing(QUrl::fromLocalFile(tree.path("Gone")));
    EXPECT_EQ(missing.rootItem()->name(), "Gone");
    EXPECT_TRUE(missing.rootItem()->folders.empty());
    EXPECT_TRUE(missing.childItems(*missing.rootItem(), 3).empty());
    if (locked) { // root reads every folder; the case then proves nothing
        MediaLibraryFolder unreadable(QUrl::fromLocalFile(tree.path("Locked")));
        EXPECT_TRUE(unreadable.rootItem()->folders.empty());
        EXPECT_TRUE(unreadable.childItems(*unreadable.rootItem(), 3).empty());
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join('\n').toStdString();
    QFile::setPermissions(tree.path("Locked"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_THROW(MediaLibraryFolder(QUrl("http://example.com/x")), std::invalid_argument);
    EXPECT_THROW(MediaLibraryFolder(QUrl::fromLocalFile("relative/path")), std::invalid_argument);
}

// ---- iMovie library --------------------------------------------------------------------------

TEST(MediaLibraryiMovie, AlwaysTheaterAndLibraryLegacyFoldersWhenEitherExists) {
    test::MediaTree none;
    MediaLibraryiMovie bare(none.path());
    const MediaFolder& root = *bare.rootItem();
    EXPECT_EQ(root.name(), "iMovie");
    EXPECT_EQ(root.type(), MediaTypeMovies);
    EXPECT_TRUE(root.bChildrenLoaded && root.bChildrenReportedLoaded);
    EXPECT_EQ(namesOf(root.folders), (QStringList{"Theater", "Library"}));
    for (const MediaFolderPtr& folder : root.folders) {
        EXPECT_EQ(folder->type(), MediaTypeMovies);
        EXPECT_TRUE(folder->bChildrenLoaded && folder->bChildrenReportedLoaded);
        EXPECT_FALSE(folder->icon().isNull());
        EXPECT_TRUE(bare.childItems(*folder, MediaTypeMovies).empty()) << "missing directories list nothing";
    }
    EXPECT_EQ(bare.theater()->location(), none.path("iMovie Theater.theater"));

    test::MediaTree eventsOnly;
    eventsOnly.dir("iMovie Events.localized");
    MediaLibraryiMovie legacy(eventsOnly.path());
    EXPECT_EQ(namesOf(legacy.rootItem()->folders),
              (QStringList{"Theater", "Library", "Legacy Projects", "Legacy Events"}));

    test::MediaTree projectsFile;
    projectsFile.file("iMovie Projects.localized"); // a file, not a directory
    MediaLibraryiMovie notDirectory(projectsFile.path());
    EXPECT_EQ(notDirectory.rootItem()->folders.size(), 2u);
    EXPECT_TRUE(notDirectory.childItems(*notDirectory.rootItem(), MediaTypeMovies).empty());
}

TEST(MediaLibraryiMovie, EachFolderFindsItsMoviesInItsOwnLayout) {
    test::MediaTree tree;
    tree.file("iMovie Projects.localized/Summer.rcproject/Movies/Final Cut.mov");
    tree.file("iMovie Projects.localized/Summer.rcproject/Movies/notes.txt");
    tree.file("iMovie Projects.localized/Other.project/Movies/skip.mov"); // no "rcproject"
    tree.file("iMovie Projects.localized/Upper.RCPROJECT/Movies/skip.mov");
    tree.file("iMovie Events.localized/Party 2010/clip1.MOV");
    tree.file("iMovie Events.localized/loose.mov"); // not inside an event
    tree.file("iMovie Theater.theater/Theater Archives/Shared.m4v");
    tree.file("iMovie Theater.theater/Other/hidden.m4v");
    tree.file("iMovie Library.imovielibrary/Trip.imovieevent/Original Media/beach.mp4");
    tree.file("iMovie Library.imovielibrary/Trip.imovieevent/Render Files/r.mov");

    test::LogCapture log;
    MediaLibraryiMovie library(tree.path());
    auto names = [&](const MediaFolderPtr& folder) {
        return namesOf(library.childItems(*folder, MediaTypeMovies));
    };
    EXPECT_EQ(names(library.projects()), QStringList{"Summer - Final Cut"});
    EXPECT_EQ(names(library.events()), QStringList{"Party 2010 - clip1"});
    EXPECT_EQ(names(library.theater()), QStringList{"Shared"});
    EXPECT_EQ(names(library.library()), QStringList{"Trip - beach"});
    EXPECT_TRUE(library.childItems(*library.rootItem(), MediaTypeMovies).empty());
    EXPECT_TRUE(library.childItems(*library.events(), MediaTypeMusic).empty());

    auto items = library.childItems(*library.library(), MediaTypeMovies);
    const QString beach = tree.path("iMovie Library.imovielibrary/Trip.imovieevent/Original Media/beach.mp4");
    EXPECT_EQ(items[0]->location(), beach);
    EXPECT_EQ(items[0]->uniqueId().toString(), beach);
    EXPECT_EQ(items[0]->type(), 0) << "iMovie items keep type 0";

    const QString theater = tree.path("iMovie Theater.theater");
    EXPECT_TRUE(log.contains("Looking at path " + theater + "/Other"));
    EXPECT_TRUE(log.contains(theater + "/Theater Archives is an Archives path"));
    EXPECT_TRUE(log.contains("Looking at movie Shared.m4v"));
}

// ---- iTunes library --------------------------------------------------------------------------

// A library file in the layout iTunes writes.
QByteArray iTunesXML(const QString& tracks, const QString& playlists) {
    return QString(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple Computer//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>Major Version</key><integer>1</integer>
	<key>Tracks</key>
	<dict>%1</dict>
	<key>Playlists</key>
	<array>%2</array>
</dict>
</plist>
)")
        .arg(tracks, playlists)
        .toUtf8();
}

QString track(int id, const QString& name, const QString& location, const QString& extra = QString()) {
    return QString(
               "<key>%1</key><dict><key>Track ID</key><integer>%1</integer><key>Name</key><string>%2</string>"
               "<key>Kind</key><string>MPEG-4 video file</string>"
               "<key>Location</key><string>%3</string>%4</dict>")
        .arg(id)
        .arg(name, location, extra);
}

QString playlist(const QString& name, const QString& id, const QList<int>& tracks,
                 const QString& parent = QString()) {
    QString items;
    for (int t : tracks)
        items += QString("<dict><key>Track ID</key><integer>%1</integer></dict>").arg(t);
    QString text = QString("<dict><key>Name</key><string>%1</string><key>Playlist Persistent ID</key>"
                           "<string>%2</string>")
                       .arg(name, id);
    if (!parent.isEmpty()) text += QString("<key>Parent Persistent ID</key><string>%1</string>").arg(parent);
    return text + QString("<key>Playlist Items</key><array>%1</array></dict>").arg(items);
}

const QString kTrue = "<true/>";

class ITunesLibrary : public ::testing::Test {
protected:
    MediaLibraryiTunes* read(const QByteArray& xml) {
        file = tree.file("iTunes Music Library.xml", xml);
        library = std::make_unique<MediaLibraryiTunes>(file);
        return library.get();
    }
    test::MediaTree tree;
    QString file;
    std::unique_ptr<MediaLibraryiTunes> library;
};

TEST_F(ITunesLibrary, PlaylistsBecomeFoldersOfTheirKeptTracks) {
    const QString tracks =
        track(1, "Song", "file:///Music/song.mp3") +
        track(2, "Holiday", "file:///Movies/Holiday%20Film.m4v", "<key>Movie</key>" + kTrue) +
        track(3, "Episode", "file:///TV/episode.m4v", "<key>TV Show</key>" + kTrue) + // video, not a movie
        track(4, "Clip", "file:///Videos/clip.mp4") +                                 // a music video
        track(5, "Radio", "http://radio.example/stream.mp3") +
        track(6, "Talk", "file:///Pods/talk.mp3", "<key>Podcast</key>" + kTrue) +
        track(7, "Tune", "file:///Music/tune.M4A");
    const QString playlists = playlist("Library", "L0", {1, 2, 3}) + playlist("Music", "M0", {1}) +
                              playlist("Mixed", "AAA", {1, 2, 3, 4, 5, 6, 7, 99}) +
                              playlist("Songs", "BBB", {1, 7}) + playlist("Shows", "CCC", {3, 4});

    test::LogCapture log;
    MediaLibraryiTunes* lib = read(iTunesXML(tracks, playlists));
    const MediaFolder& root = *lib->rootItem();
    EXPECT_EQ(root.name(), "iTunes");
    EXPECT_EQ(root.type(), 3);
    EXPECT_TRUE(root.bChildrenLoaded);
    EXPECT_FALSE(root.icon().isNull());
    EXPECT_EQ(namesOf(root.folders), (QStringList{"Mixed", "Songs", "Shows"}))
        << "Library and Music are skipped";
    EXPECT_TRUE(log.contains("Reading pname Mixed"));
    EXPECT_FALSE(log.contains("Reading pname Library"));

    const MediaFolder& mixed = *root.folders[0];
    EXPECT_EQ(mixed.uniqueId().toString(), "AAA");
    EXPECT_EQ(mixed.nItemCount, 8) << "entries as read, kept or not";
    EXPECT_EQ(mixed.type(), 3);
    EXPECT_TRUE(mixed.bChildrenLoaded && mixed.bChildrenReportedLoaded);
    EXPECT_EQ(mixed.icon(), BrowserImages::named("browser-movies.png"));

    auto movies = lib->childItems(mixed, MediaTypeMovies);
    ASSERT_EQ(namesOf(movies), QStringList{"Holiday"});
    EXPECT_EQ(movies[0]->uniqueId(), QVariant(qlonglong(2)));
    EXPECT_EQ(movies[0]->location(), "file:///Movies/Holiday%20Film.m4v");
    EXPECT_EQ(movies[0]->type(), MediaTypeMovies);
    EXPECT_EQ(namesOf(lib->childItems(mixed, MediaTypeMusic)), (QStringList{"Song", "Tune"}));

    const MediaFolder& songs = *root.folders[1];
    EXPECT_EQ(songs.type(), MediaTypeMusic) << "audio only: hidden under the movie filter";
    EXPECT_EQ(songs.icon(), BrowserImages::named("browser-music.png"));
    EXPECT_EQ(lib->childFolderCount(root, MediaTypeMovies), 1);

    const MediaFolder& shows = *root.folders[2];
    EXPECT_EQ(shows.type(), 0) << "a TV show and a music video are never kept";
    EXPECT_TRUE(shows.icon().isNull());
    EXPECT_TRUE(lib->childItems(shows, 3).empty());
    EXPECT_TRUE(lib->childItems(root, 3).empty());

    EXPECT_TRUE(log.contains("--------------------- m4v -------------------------"));
    EXPECT_TRUE(log.contains("--------------------- MPEG-4 video file,file:///Movies/Holiday%20Film.m4v"));
}

TEST_F(ITunesLibrary, ChildPlaylistsJoinAParentThatCameFirst) {
    const QString tracks = track(1, "Song", "file:///song.mp3") +
                           track(2, "Film", "file:///film.mov", "<key>Movie</key>" + kTrue);
    const QString playlists = playlist("Early child", "C0", {2}, "P1") + // its parent comes later
                              playlist("Top", "P0", {}) + playlist("Parent", "P1", {1}, "P0") +
                              playlist("Child", "C1", {2}, "P1") + playlist("Orphan", "C2", {2}, "NOPE");
    MediaLibraryiTunes* lib = read(iTunesXML(tracks, playlists));
    const MediaFolder& root = *lib->rootItem();
    ASSERT_EQ(namesOf(root.folders), QStringList{"Top"});
    const MediaFolder& top = *root.folders[0];
    ASSERT_EQ(namesOf(top.folders), QStringList{"Parent"});
    const MediaFolder& parent = *top.folders[0];
    EXPECT_EQ(namesOf(parent.folders), QStringList{"Child"});
    EXPECT_EQ(parent.type(), MediaTypeMusic | MediaTypeMovies) << "the parent gains its child's bits";
    EXPECT_EQ(top.type(), MediaTypeMusic) << "but not the grandparent";
    EXPECT_EQ(parent.icon(), BrowserImages::named("browser-folder.png")) << "a parent shows a folder";
    EXPECT_EQ(namesOf(lib->childItems(*parent.folders[0], MediaTypeMovies)), QStringList{"Film"});
}

TEST_F(ITunesLibrary, BadFilesAndValuesGiveAnEmptyOrPartialLibrary) {
    for (const QByteArray& bad :
         {QByteArray(), QByteArray("not a property list"), QByteArray("<plist><dict>"),
          QByteArray("<?xml version=\"1.0\"?><plist><array/></plist>")}) {
        test::LogCapture log;
        MediaLibraryiTunes* lib = read(bad);
        EXPECT_TRUE(lib->rootItem()->folders.empty()) << bad.constData();
        EXPECT_TRUE(lib->rootItem()->bChildrenLoaded);
    }
    MediaLibraryiTunes missing(tree.path("no such file.xml"));
    EXPECT_TRUE(missing.rootItem()->folders.empty());

    // Values of the wrong kind read as absent.
    const QString tracks =
        "<key>1</key><dict><key>Track "
        "ID</key><string>1</string><key>Location</key><string>file:///a.mp3</string>"
        "</dict>"
        "<key>2</key><dict><key>Track ID</key><integer>2</integer><key>Location</key><integer>5</integer>"
        "<key>Movie</key><string>yes</string></dict>"
        "<key>3</key><array/>"
        "<key>4</key><dict><key>Track ID</key><integer>4</integer><key>Name</key><integer>9</integer>"
        "<key>Location</key><string>file:///b.mov</string><key>Movie</key><true/></dict>";
    const QString playlists =
        "<string>not a playlist</string>"
        "<dict><key>Name</key><string>Odd</string><key>Playlist Persistent ID</key><string>X1</string>"
        "<key>Playlist Items</key><array><string>1</string><dict><key>Track ID</key><string>4</string></dict>"
        "<dict><key>Track ID</key><integer>1</integer></dict><dict><key>Track "
        "ID</key><integer>2</integer></dict>"
        "<dict><key>Track ID</key><integer>3</integer></dict><dict><key>Track "
        "ID</key><integer>4</integer></dict>"
        "</array></dict>"
        "<dict><key>Name</key><integer>3</integer><key>Playlist Items</key><string>none</string>"
        "<key>Parent Persistent ID</key><integer>1</integer></dict>";
    MediaLibraryiTunes* lib = read(iTunesXML(tracks, playlists));
    const MediaFolder& root = *lib->rootItem();
    ASSERT_EQ(root.folders.size(), 2u);
    const MediaFolder& odd = *root.folders[0];
    EXPECT_EQ(odd.nItemCount, 6);
    auto items = lib->childItems(odd, 3);
    ASSERT_EQ(items.size(), 1u) << "only track 4 has an integer ID, a file location and a true Movie";
    EXPECT_EQ(items[0]->name(), "");
    EXPECT_EQ(items[0]->uniqueId(), QVariant(qlonglong(4)));
    const MediaFolder& unnamed = *root.folders[1];
    EXPECT_EQ(unnamed.name(), "");
    EXPECT_EQ(unnamed.nItemCount, 0);
    EXPECT_FALSE(unnamed.uniqueId().isValid());
    EXPECT_TRUE(lib->childItems(unnamed, 3).empty());
}

TEST(MediaLibraryiTunesTrack, TypeFromTheLocation) {
    auto typeOf = [](const QVariantMap& track) { return MediaLibraryiTunes::getTypeFromTrack(track); };
    EXPECT_EQ(typeOf({}), 0);
    EXPECT_EQ(typeOf({{"Name", "x"}}), 0);
    EXPECT_EQ(typeOf({{"Location", "http://x/a.mov"}}), 0);
    EXPECT_EQ(typeOf({{"Location", "File:///a.mov"}}), 0) << "the test is case-sensitive";
    for (const char* music : {"mp3", "m4a", "aac", "wav", "caf", "au", "aiff", "aif", "FLAC"})
        EXPECT_EQ(typeOf({{"Location", QString("file:///a.") + music}}), MediaTypeMusic) << music;
    for (const char* other : {"mov", "m4v", "ogg", "txt", ""})
        EXPECT_EQ(typeOf({{"Location", QString("file:///a.") + other}}), MediaTypeMovies) << other;
}

} // namespace
