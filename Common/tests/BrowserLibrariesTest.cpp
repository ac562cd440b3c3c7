#include <gtest/gtest.h>

#include "BrowserLibraries.h"
#include "LogCapture.h"
#include "MediaFixtures.h"
#include "MediaLibraryFolder.h"
#include "MediaLibraryiMovie.h"
#include "MediaLibraryiTunes.h"
#include "Settings.h"

namespace {

class BrowserLibrariesTest : public ::testing::Test {
protected:
    BrowserLibrariesTest() : settings(tree.path("settings.ini")) {
        roots.moviesFolder = tree.dir("Movies");
        roots.iTunesLibraryFile = tree.path("Music/iTunes/iTunes Music Library.xml");
    }
    QStringList rootNames(const BrowserLibraries& libraries) {
        QStringList names;
        for (int i = 0; i < libraries.count(); ++i)
            names << libraries.getLibrary(i)->rootItem()->name();
        return names;
    }
    QVariantList storedFolders() { return settings.objectForKey(settings::kMediaBrowserFolders).toList(); }

    test::MediaTree tree;
    Settings settings;
    BrowserRoots roots;
};

TEST_F(BrowserLibrariesTest, ITunesIMovieMoviesThenTheStoredFolders) {
    const QString a = tree.dir("A");
    const QString b = tree.dir("B");
    settings.setObject(QVariantList{a, "", QVariantList{1, 2}, "relative", b + "/", tree.path("Gone")},
                       settings::kMediaBrowserFolders);
    settings.setObject(QVariantMap{{a, QByteArray("bookmark")}}, settings::kMediaBrowserSecurity);

    test::LogCapture log;
    BrowserLibraries libraries(roots, settings);
    EXPECT_EQ(rootNames(libraries), (QStringList{"iTunes", "iMovie", "Movies", "A", "B", "Gone"}))
        << "a folder gone since it was added still shows";
    EXPECT_TRUE(dynamic_cast<MediaLibraryiTunes*>(libraries.getLibrary(0)));
    EXPECT_TRUE(dynamic_cast<MediaLibraryiMovie*>(libraries.getLibrary(1)));
    EXPECT_FALSE(libraries.getLibrary(2)->rootItem()->bCanRemove);
    for (int i = 3; i < 6; ++i)
        EXPECT_TRUE(libraries.getLibrary(i)->rootItem()->bCanRemove);
    EXPECT_FALSE(libraries.getLibrary(6));
    EXPECT_FALSE(libraries.getLibrary(-1));
    EXPECT_EQ(libraries.indexOf(libraries.getLibrary(4)), 4);

    EXPECT_EQ(log.lines().filter("Exception adding folder (").size(), 3)
        << log.lines().join('\n').toStdString();
    EXPECT_TRUE(log.contains("Exception adding folder (relative) - "));
    EXPECT_EQ(settings.objectForKey(settings::kMediaBrowserFolders).toList().size(), 6)
        << "failing entries stay in the settings";
    EXPECT_EQ(settings.objectForKey(settings::kMediaBrowserSecurity).toMap().value(a),
              QByteArray("bookmark"));
}

TEST_F(BrowserLibrariesTest, AFoldersValueThatIsNoListReadsAsEmpty) {
    for (const QVariant& value :
         {QVariant(tree.dir("A")), QVariant(5), QVariant(QVariantMap{{"x", 1}}), QVariant()}) {
        settings.setObject(value, settings::kMediaBrowserFolders);
        BrowserLibraries libraries(roots, settings);
        EXPECT_EQ(libraries.count(), 3) << value.typeName();
    }
}

TEST_F(BrowserLibrariesTest, AddingTwiceAndRemovingOnceTakesOnlyTheFirst) {
    const QString folder = tree.dir("Holiday");
    tree.file("Holiday/a.mov");
    settings.setObject(QVariantMap{{"/old", QByteArray("kept")}}, settings::kMediaBrowserSecurity);
    BrowserLibraries libraries(roots, settings);

    EXPECT_TRUE(libraries.addMediaFolder(QUrl::fromLocalFile(folder)));
    EXPECT_TRUE(libraries.addMediaFolder(QUrl::fromLocalFile(folder + "/")));
    ASSERT_EQ(libraries.count(), 5);
    EXPECT_EQ(storedFolders(), (QVariantList{folder, folder})) << "no duplicate test";
    MediaLibrary* first = libraries.getLibrary(3);
    MediaLibrary* second = libraries.getLibrary(4);
    EXPECT_TRUE(first->rootItem()->bCanRemove);
    EXPECT_EQ(first->childItems(*first->rootItem(), MediaTypeMovies).size(), 1u);

    // A later start reads both back, the one-entry case included once one is removed.
    test::LogCapture log;
    std::unique_ptr<MediaLibrary> removed = libraries.removeMediaFolder(QUrl::fromLocalFile(folder + "/"));
    EXPECT_EQ(removed.get(), first);
    EXPECT_TRUE(log.contains("Removing file://" + folder));
    ASSERT_EQ(libraries.count(), 4);
    EXPECT_EQ(libraries.getLibrary(3), second);
    EXPECT_EQ(storedFolders(), QVariantList{folder});
    EXPECT_EQ(settings.objectForKey(settings::kMediaBrowserSecurity).toMap(),
              (QVariantMap{{"/old", QByteArray("kept")}}))
        << "nothing is written to the bookmarks";
    settings.synchronize();
    Settings reread(tree.path("settings.ini"));
    EXPECT_EQ(reread.objectForKey(settings::kMediaBrowserFolders).toList(), QVariantList{folder});
    BrowserLibraries later(roots, reread);
    EXPECT_EQ(later.count(), 4);

    // The Movies, iTunes and iMovie libraries are never removed; an unknown folder changes nothing.
    EXPECT_FALSE(libraries.removeMediaFolder(QUrl::fromLocalFile(roots.moviesFolder)));
    EXPECT_FALSE(libraries.removeMediaFolder(QUrl::fromLocalFile(tree.path("Elsewhere"))));
    EXPECT_EQ(libraries.count(), 4);
    EXPECT_EQ(storedFolders(), QVariantList{folder});

    EXPECT_TRUE(libraries.removeMediaFolder(QUrl::fromLocalFile(folder)));
    EXPECT_EQ(libraries.count(), 3);
    EXPECT_TRUE(storedFolders().isEmpty());
    EXPECT_FALSE(libraries.addMediaFolder(QUrl("http://example.com/")));
    EXPECT_EQ(libraries.count(), 3);
}

} // namespace
