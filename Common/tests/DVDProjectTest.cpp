#include <stdexcept>

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "DVDProject.h"
#include "TestApplication.h"

namespace {

// A project with every field set, transient ones included.
std::unique_ptr<DVDProject> fullProject() {
    auto project = std::make_unique<DVDProject>();
    project->setTitle(QString::fromUtf8("Sommer am See – 2012"));
    project->setTheme(QString("standard"));
    project->setMenuAudio(QString("/music/Theme Song.m4a"));
    project->setMenuBackground(QString("")); // empty, not nil
    project->setMenuAudioVolume(0.35);
    project->setMenuAudioURL(QUrl::fromLocalFile("/music/Theme Song.m4a"));
    project->setMenuAudioData(QByteArray("book\0mark", 9));
    project->setBShowMovieTitles(false);
    const char* titles[] = {"Arrival", "", "Departure"};
    for (int i = 0; i < 3; ++i) {
        auto movie = std::make_shared<DVDMovie>();
        movie->setTitle(QString(titles[i]));
        movie->setMovie(QStringLiteral("/movies/clip %1.mov").arg(i));
        movie->setMovieURL(QUrl::fromLocalFile(QStringLiteral("/movies/clip %1.mov").arg(i)));
        if (i == 1) movie->setMovieData(QByteArray("\x00\x01\x02", 3));
        movie->setThumbnail(QStringLiteral("/scratch/tavlo-thumb-%1.png").arg(i + 1));
        movie->setBLoaded(true);
        project->movies().push_back(movie);
    }
    return project;
}

void expectSameArchivedFields(const DVDProject& copy, const DVDProject& original) {
    EXPECT_EQ(copy.title(), original.title());
    EXPECT_EQ(copy.theme(), original.theme());
    EXPECT_EQ(copy.menuAudio(), original.menuAudio());
    EXPECT_EQ(copy.menuBackground(), original.menuBackground());
    EXPECT_EQ(copy.menuAudioVolume(), original.menuAudioVolume());
    EXPECT_EQ(copy.menuAudioData(), original.menuAudioData());
    EXPECT_EQ(copy.bShowMovieTitles(), original.bShowMovieTitles());
    ASSERT_EQ(copy.movieCount(), original.movieCount());
    for (int32_t i = 0; i < copy.movieCount(); ++i) {
        EXPECT_EQ(copy.movieAt(i)->title(), original.movieAt(i)->title());
        EXPECT_EQ(copy.movieAt(i)->movie(), original.movieAt(i)->movie());
        EXPECT_EQ(copy.movieAt(i)->movieData(), original.movieAt(i)->movieData());
    }
}

// A parsed archive for looking at its layout.
struct Plist {
    plist_t root = nullptr;
    explicit Plist(const QByteArray& bytes) {
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &root);
    }
    ~Plist() { plist_free(root); }
    plist_t objects() const { return plist_dict_get_item(root, "$objects"); }
    plist_t object(plist_t uid) const {
        uint64_t id = 0;
        plist_get_uid_val(uid, &id);
        return plist_array_get_item(objects(), uint32_t(id));
    }
};

uint64_t uidOf(plist_t node) {
    uint64_t id = UINT64_MAX;
    if (node && plist_get_node_type(node) == PLIST_UID) plist_get_uid_val(node, &id);
    return id;
}

QString stringOf(plist_t node) {
    if (!node || plist_get_node_type(node) != PLIST_STRING) return "<not a string>";
    char* text = nullptr;
    plist_get_string_val(node, &text);
    QString value = QString::fromUtf8(text);
    free(text);
    return value;
}

QStringList keysOf(plist_t dict) {
    QStringList keys;
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(dict, &iter);
    char* key = nullptr;
    plist_t value = nullptr;
    for (plist_dict_next_item(dict, iter, &key, &value); key;
         plist_dict_next_item(dict, iter, &key, &value)) {
        keys << key;
        free(key);
        key = nullptr;
    }
    free(iter);
    return keys;
}

QStringList classChainOf(const Plist& archive, plist_t object) {
    plist_t entry = archive.object(plist_dict_get_item(object, "$class"));
    QStringList chain{stringOf(plist_dict_get_item(entry, "$classname")), "|"};
    plist_t classes = plist_dict_get_item(entry, "$classes");
    for (uint32_t i = 0; i < plist_array_get_size(classes); ++i)
        chain << stringOf(plist_array_get_item(classes, i));
    return chain;
}

QByteArray xmlArchive(const QString& objects, const QString& archiver = "NSKeyedArchiver", int root = 1) {
    return QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>$archiver</key><string>%1</string>
<key>$version</key><integer>100000</integer>
<key>$top</key><dict><key>root</key><dict><key>CF$UID</key><integer>%2</integer></dict></dict>
<key>$objects</key><array><string>$null</string>%3</array>
</dict></plist>)")
        .arg(archiver)
        .arg(root)
        .arg(objects)
        .toUtf8();
}

QString uid(int id) {
    return QStringLiteral("<dict><key>CF$UID</key><integer>%1</integer></dict>").arg(id);
}

// Objects 1.. of a project archive whose movie list (object 2) holds `movieRefs`.
QString projectObjects(const QString& movieRefs, const QString& extraObjects = {}) {
    return QStringLiteral("<dict><key>title</key>%1<key>movies</key>%2<key>$class</key>%3</dict>"
                          "<dict><key>NS.objects</key><array>%4</array><key>$class</key>%5</dict>"
                          "<string>Title</string>"
                          "<dict><key>$classname</key><string>DVDProject</string></dict>"
                          "<dict><key>$classname</key><string>NSArray</string></dict>%6")
        .arg(uid(3), uid(2), uid(4), movieRefs, uid(5), extraObjects);
}

} // namespace

TEST(DVDProject, NewProject) {
    DVDProject project;
    EXPECT_EQ(project.movieCount(), 0);
    EXPECT_EQ(project.menuAudioVolume(), 1.0);
    EXPECT_TRUE(project.bShowMovieTitles());
    EXPECT_FALSE(project.title());
    EXPECT_FALSE(project.theme());
    EXPECT_FALSE(project.menuAudio());
    EXPECT_FALSE(project.menuBackground());
    EXPECT_FALSE(project.menuAudioData());
    EXPECT_TRUE(project.menuAudioURL().isEmpty());
    EXPECT_THROW(project.movieAt(project.movieCount()), std::out_of_range);
    project.movies().push_back(std::make_shared<DVDMovie>());
    EXPECT_NO_THROW(project.movieAt(0));
    EXPECT_THROW(project.movieAt(1), std::out_of_range);
    EXPECT_THROW(project.movieAt(-1), std::out_of_range);
}

TEST(DVDProject, CopyKeepsArchivedFieldsAndEmptiesTransientOnes) {
    const auto original = fullProject();
    const auto copy = original->copy();
    expectSameArchivedFields(*copy, *original);
    EXPECT_EQ(copy->menuBackground(), QString("")) << "empty stays apart from nil";
    EXPECT_EQ(copy->movieAt(1)->title(), QString(""));
    EXPECT_FALSE(copy->movieAt(0)->movieData()) << "no bookmark stays no bookmark";
    EXPECT_TRUE(copy->menuAudioURL().isEmpty());
    for (const auto& movie : copy->movies()) {
        EXPECT_TRUE(movie->movieURL().isEmpty());
        EXPECT_FALSE(movie->thumbnail());
        EXPECT_FALSE(movie->bLoaded());
    }

    // Nil everywhere stays nil, and the scalars are taken as they are, not from the defaults.
    DVDProject sparse;
    sparse.setMenuAudioVolume(0.0);
    sparse.setBShowMovieTitles(false);
    sparse.movies().push_back(std::make_shared<DVDMovie>());
    const auto sparseCopy = sparse.copy();
    expectSameArchivedFields(*sparseCopy, sparse);
    EXPECT_FALSE(sparseCopy->movieAt(0)->title());
}

TEST(DVDProject, FileIsABinaryKeyedArchive) {
    const auto project = fullProject();
    project->movies().erase(project->movies().begin() + 2);
    project->setMenuAudio(std::nullopt);
    const QByteArray bytes = project->archivedData();
    ASSERT_TRUE(bytes.startsWith("bplist00"));

    Plist archive(bytes);
    ASSERT_TRUE(archive.root);
    EXPECT_EQ(stringOf(plist_dict_get_item(archive.root, "$archiver")), "NSKeyedArchiver");
    uint64_t version = 0;
    plist_get_uint_val(plist_dict_get_item(archive.root, "$version"), &version);
    EXPECT_EQ(version, 100000u);
    plist_t top = plist_dict_get_item(archive.root, "$top");
    EXPECT_EQ(keysOf(top), QStringList{"root"});
    EXPECT_EQ(uidOf(plist_dict_get_item(top, "root")), 1u);
    EXPECT_EQ(stringOf(plist_array_get_item(archive.objects(), 0)), "$null");

    plist_t root = archive.object(plist_dict_get_item(top, "root"));
    EXPECT_EQ(keysOf(root), (QStringList{"title", "theme", "menuAudio", "menuBackground", "movies",
                                         "menuAudioVolume", "bShowMovieTitles", "menuAudioData", "$class"}));
    EXPECT_EQ(classChainOf(archive, root), (QStringList{"DVDProject", "|", "DVDProject", "NSObject"}));
    EXPECT_EQ(uidOf(plist_dict_get_item(root, "menuAudio")), 0u) << "nil is UID 0";
    EXPECT_EQ(stringOf(archive.object(plist_dict_get_item(root, "theme"))), "standard");
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(root, "menuAudioVolume")), PLIST_REAL);
    EXPECT_EQ(plist_get_node_type(plist_dict_get_item(root, "bShowMovieTitles")), PLIST_BOOLEAN);
    EXPECT_EQ(plist_get_node_type(archive.object(plist_dict_get_item(root, "menuAudioData"))), PLIST_DATA);

    plist_t movies = archive.object(plist_dict_get_item(root, "movies"));
    EXPECT_EQ(classChainOf(archive, movies),
              (QStringList{"NSMutableArray", "|", "NSMutableArray", "NSArray", "NSObject"}));
    plist_t elements = plist_dict_get_item(movies, "NS.objects");
    ASSERT_EQ(plist_array_get_size(elements), 2u);
    plist_t first = archive.object(plist_array_get_item(elements, 0));
    plist_t second = archive.object(plist_array_get_item(elements, 1));
    EXPECT_EQ(keysOf(first), (QStringList{"title", "movie", "$class"})) << "no movieData without a bookmark";
    EXPECT_EQ(keysOf(second), (QStringList{"title", "movie", "movieData", "$class"}));
    EXPECT_EQ(classChainOf(archive, first), (QStringList{"DVDMovie", "|", "DVDMovie", "NSObject"}));
    EXPECT_EQ(uidOf(plist_dict_get_item(first, "$class")), uidOf(plist_dict_get_item(second, "$class")))
        << "one class entry per class";

    const Plist bare(DVDProject().archivedData());
    plist_t bareRoot = bare.object(plist_dict_get_item(plist_dict_get_item(bare.root, "$top"), "root"));
    EXPECT_FALSE(keysOf(bareRoot).contains("menuAudioData")) << "no menuAudioData without a bookmark";
}

// Readers that are not ours: Python's plistlib (which knows UIDs) and libplist's plistutil, whose XML
// form of the file must read back as the same project.
TEST(DVDProject, OtherReadersTakeTheFile) {
    const QString python = QStandardPaths::findExecutable("python3");
    const QString plistutil = QStandardPaths::findExecutable("plistutil");
    if (python.isEmpty() || plistutil.isEmpty())
        GTEST_SKIP() << "python3 and plistutil are installed by tools/setup.sh";

    const auto project = fullProject();
    const QString path = test::processFolder() + "/project.tavlo";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(project->archivedData());
    file.close();

    QProcess reader;
    reader.start(python, {"-c", R"(import plistlib, sys
archive = plistlib.load(open(sys.argv[1], 'rb'))
objects = archive['$objects']
root = objects[archive['$top']['root'].data]
movies = objects[root['movies'].data]['NS.objects']
first = objects[movies[0].data]
print(archive['$archiver'], objects[root['$class'].data]['$classname'], objects[first['$class'].data]['$classname'],
      objects[root['title'].data], objects[first['movie'].data], root['menuAudioVolume'], len(movies), sep='|'))",
                          path});
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(QString::fromUtf8(reader.readAllStandardOutput()).trimmed(),
              QString::fromUtf8(
                  "NSKeyedArchiver|DVDProject|DVDMovie|Sommer am See – 2012|/movies/clip 0.mov|0.35|3"))
        << reader.readAllStandardError().toStdString();

    QProcess converter;
    converter.start(plistutil, {"-i", path, "-f", "xml"});
    ASSERT_TRUE(converter.waitForFinished(30000));
    const QByteArray xml = converter.readAllStandardOutput();
    ASSERT_TRUE(xml.startsWith("<?xml"));
    Error error;
    const auto fromXml = DVDProject::fromArchivedData(xml, "project.xml", &error);
    ASSERT_TRUE(fromXml) << error.description().toStdString();
    expectSameArchivedFields(*fromXml, *project);
}

TEST(DVDProject, ReadsTheOtherFormsKeyedArchiversWrite) {
    // Strings under "NS.string", data under "NS.data", an NSArray, no volume, no title flag.
    const QString objects =
        QStringLiteral(
            "<dict><key>title</key>%1<key>theme</key>%2<key>menuAudioData</key>%3<key>movies</key>%4"
            "<key>$class</key>%5</dict>")
            .arg(uid(2), uid(0), uid(3), uid(4), uid(6)) +
        "<dict><key>NS.string</key><string>Mutable title</string></dict>"
        "<dict><key>NS.data</key><data>AAEC</data></dict>" +
        QStringLiteral("<dict><key>NS.objects</key><array>%1%2</array><key>$class</key>%3</dict>")
            .arg(uid(8), uid(2), uid(7)) +
        "<string>unused</string>"
        "<dict><key>$classname</key><string>DVDProject</string></dict>"
        "<dict><key>$classname</key><string>NSArray</string></dict>" +
        QStringLiteral("<dict><key>title</key>%1<key>movie</key>%2<key>$class</key>%3</dict>")
            .arg(uid(2), uid(5), uid(9)) +
        "<dict><key>$classname</key><string>DVDMovie</string></dict>";
    Error error;
    const auto project = DVDProject::fromArchivedData(xmlArchive(objects), "mutable.tavlo", &error);
    ASSERT_TRUE(project) << error.description().toStdString();
    EXPECT_EQ(project->title(), QString("Mutable title"));
    EXPECT_FALSE(project->theme());
    EXPECT_EQ(project->menuAudioData(), QByteArray("\x00\x01\x02", 3));
    EXPECT_EQ(project->menuAudioVolume(), 0.0) << "no defaults when reading";
    EXPECT_FALSE(project->bShowMovieTitles());
    ASSERT_EQ(project->movieCount(), 1) << "the string in the list is skipped";
    EXPECT_EQ(project->movieAt(0)->title(), QString("Mutable title"));
    EXPECT_EQ(project->movieAt(0)->movie(), QString("unused"));

    // A single value of the wrong kind reads as absent.
    const QString wrongKinds =
        QStringLiteral(
            "<dict><key>title</key><real>3</real><key>theme</key>%1<key>movies</key>%2"
            "<key>menuAudioVolume</key><string>loud</string><key>bShowMovieTitles</key><string>YES</string>"
            "<key>$class</key>%3</dict><data>AAEC</data><string>not a list</string>"
            "<dict><key>$classname</key><string>DVDProject</string></dict>")
            .arg(uid(2), uid(3), uid(4));
    const auto odd = DVDProject::fromArchivedData(xmlArchive(wrongKinds), "odd.tavlo", &error);
    ASSERT_TRUE(odd) << error.description().toStdString();
    EXPECT_FALSE(odd->title());
    EXPECT_FALSE(odd->theme()) << "data where a string belongs";
    EXPECT_EQ(odd->movieCount(), 0);
    EXPECT_EQ(odd->menuAudioVolume(), 0.0);
    EXPECT_FALSE(odd->bShowMovieTitles());
}

TEST(DVDProject, BadFilesFailWithAnErrorNamingTheFile) {
    const QByteArray good = fullProject()->archivedData();
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"not a property list", QByteArray("This is a text file, not a project.\n")},
        {"truncated binary", good.left(good.size() - 40)},
        {"truncated XML", xmlArchive(projectObjects(QString())).left(200)},
        {"another archiver", xmlArchive(projectObjects(QString()), "NSArchiver")},
        {"a reference past $objects", xmlArchive(projectObjects(uid(40)))},
        {"a root reference past $objects", xmlArchive(projectObjects(QString()), "NSKeyedArchiver", 99)},
        {"the movie list holds its project", xmlArchive(projectObjects(uid(1)))},
        {"the movie list holds itself", xmlArchive(projectObjects(uid(2)))},
        {"a root of another class", xmlArchive(projectObjects(QString()), "NSKeyedArchiver", 2)},
        {"no root", xmlArchive(projectObjects(QString()), "NSKeyedArchiver", 0)},
        {"an array, not an archive", QByteArray("<plist version=\"1.0\"><array/></plist>")},
    };
    for (const Case& c : cases) {
        Error error;
        EXPECT_FALSE(DVDProject::fromArchivedData(c.bytes, "/home/me/Broken Project.tavlo", &error))
            << c.what;
        EXPECT_TRUE(error.reason().contains("/home/me/Broken Project.tavlo")) << c.what;
        EXPECT_EQ(error.code, 1) << c.what;
    }
    // The fixture itself is sound.
    Error error;
    EXPECT_TRUE(DVDProject::fromArchivedData(xmlArchive(projectObjects(QString())), "sound.tavlo", &error))
        << error.description().toStdString();

    // The XML reader lets a NUL byte through inside a string: it is read up to the NUL, no further.
    const QByteArray withNul =
        xmlArchive(projectObjects(QString())).replace("Title</string>", QByteArray("Ti\0tle</string>", 15));
    const auto project = DVDProject::fromArchivedData(withNul, "nul.tavlo", &error);
    ASSERT_TRUE(project) << error.description().toStdString();
    EXPECT_EQ(project->title(), QString("Ti"));
}
