#include "MediaLibraryiTunes.h"

#include <QFile>

#include "BrowserImages.h"
#include "MarlLog.h"
#include "PropertyList.h"

namespace {

constexpr char kTracks[] = "Tracks";
constexpr char kPlaylists[] = "Playlists";
constexpr char kName[] = "Name";
constexpr char kPlaylistItems[] = "Playlist Items";
constexpr char kPersistentId[] = "Playlist Persistent ID";
constexpr char kParentPersistentId[] = "Parent Persistent ID";
constexpr char kTrackId[] = "Track ID";
constexpr char kLocation[] = "Location";
constexpr char kMovie[] = "Movie";
constexpr char kTVShow[] = "TV Show";
constexpr char kPodcast[] = "Podcast";
constexpr char kKind[] = "Kind";
constexpr char kFileScheme[] = "file";
constexpr const char* kSkippedPlaylists[] = {"Library", "Music"};
constexpr const char* kMusicExtensions[] = {"mp3", "m4a", "aac", "wav", "caf", "au", "aiff", "aif", "flac"};

constexpr char kRootImage[] = "browser-itunes.png";
constexpr char kFolderImage[] = "browser-folder.png";
constexpr char kMoviesImage[] = "browser-movies.png";
constexpr char kMusicImage[] = "browser-music.png";

constexpr char kReadingLog[] = "Reading pname %s";
constexpr char kExtensionLog[] = "--------------------- %s -------------------------";
constexpr char kKindLog[] = "--------------------- %s,%s -------------------------";

// Far beyond any real library; a larger file is not read.
constexpr qint64 kMaxLibraryBytes = qint64(1) << 30;

QString stringValue(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}

bool boolValue(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::Bool && value.toBool();
}

QVariantMap mapValue(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QVariantMap ? value.toMap() : QVariantMap();
}

QVariantList listValue(const QVariantMap& map, const QString& key) {
    const QVariant value = map.value(key);
    return value.typeId() == QMetaType::QVariantList ? value.toList() : QVariantList();
}

// The "Track ID" of an entry or track: an integer, else absent.
QVariant trackId(const QVariantMap& map) {
    const QVariant value = map.value(kTrackId);
    return value.typeId() == QMetaType::LongLong ? value : QVariant();
}

bool isSkipped(const QString& playlistName) {
    for (const char* skipped : kSkippedPlaylists)
        if (playlistName == skipped) return true;
    return false;
}

QVariantMap readLibraryFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxLibraryBytes) return {};
    bool tooDeep = false;
    const QVariant tree = PropertyList::fromBytes(file.readAll(), tooDeep);
    if (tooDeep || tree.typeId() != QMetaType::QVariantMap) return {};
    return tree.toMap();
}

} // namespace

MediaLibraryiTunes::MediaLibraryiTunes(const QString& libraryFile) {
    root = std::make_shared<MediaFolder>(this);
    root->setName(kRootName);
    root->setIcon(BrowserImages::named(kRootImage));
    root->setType(MediaTypeMusic | MediaTypeMovies);
    root->nItemCount = 0;
    parseitunes(libraryFile);
}

void MediaLibraryiTunes::parseitunes(const QString& libraryFile) {
    playlistMap.clear();
    const QVariantMap library = readLibraryFile(libraryFile);
    tracks = mapValue(library, kTracks);
    playlists = listValue(library, kPlaylists);

    for (const QVariant& entry : std::as_const(playlists)) {
        if (entry.typeId() != QMetaType::QVariantMap) continue;
        const QVariantMap playlist = entry.toMap();
        const QString name = stringValue(playlist, kName);
        if (isSkipped(name)) continue;
        appLog(kReadingLog, qUtf8Printable(name));

        const QVariantList kept = removeInaccessibleMovies(playlist);
        auto folder = std::make_shared<MediaFolder>(this);
        folder->setName(name);
        folder->setType(getTypes(kept));
        folder->nItemCount = int(listValue(playlist, kPlaylistItems).size());
        folder->bChildrenLoaded = true;
        folder->bChildrenReportedLoaded = true;
        const QString persistentId = stringValue(playlist, kPersistentId);
        if (!persistentId.isNull()) {
            folder->setUniqueId(persistentId);
            playlistMap.insert(persistentId, kept);
        }

        const QString parentId = stringValue(playlist, kParentPersistentId);
        if (!parentId.isNull()) {
            // A parent that comes later in the file, or none at all, leaves the playlist unshown.
            if (MediaFolderPtr parent = findFolder(parentId, root)) {
                parent->folders.push_back(folder);
                parent->setIcon(BrowserImages::named(kFolderImage));
                parent->setType(parent->type() | folder->type());
            }
        } else {
            root->folders.push_back(folder);
        }

        if (folder->hasMovies())
            folder->setIcon(BrowserImages::named(kMoviesImage));
        else if (folder->hasMusic())
            folder->setIcon(BrowserImages::named(kMusicImage));
    }
    root->bChildrenLoaded = true;
}

qint64 MediaLibraryiTunes::getTypeFromTrack(const QVariantMap& track) {
    const QString location = stringValue(track, kLocation);
    if (track.isEmpty() || location.isEmpty() || !location.startsWith(kFileScheme)) return 0;
    const QString extension = pathExtension(location).toLower();
    for (const char* music : kMusicExtensions)
        if (extension == music) return MediaTypeMusic;
    appLog(kExtensionLog, qUtf8Printable(extension));
    appLog(kKindLog, qUtf8Printable(stringValue(track, kKind)), qUtf8Printable(location));
    return MediaTypeMovies;
}

QVariantMap MediaLibraryiTunes::trackOf(const QVariantMap& entry) const {
    const QVariant id = trackId(entry);
    if (!id.isValid()) return {};
    return mapValue(tracks, QString::number(id.toLongLong()));
}

QVariantList MediaLibraryiTunes::removeInaccessibleMovies(const QVariantMap& playlist) const {
    QVariantList kept;
    for (const QVariant& value : listValue(playlist, kPlaylistItems)) {
        if (value.typeId() != QMetaType::QVariantMap || !trackId(value.toMap()).isValid()) continue;
        const QVariantMap track = trackOf(value.toMap());
        const bool music = getTypeFromTrack(track) == MediaTypeMusic && !boolValue(track, kTVShow) &&
                           !boolValue(track, kPodcast);
        if (music || boolValue(track, kMovie)) kept.append(track);
    }
    return kept;
}

qint64 MediaLibraryiTunes::getTypes(const QVariantList& keptTracks) {
    qint64 types = 0;
    for (const QVariant& track : keptTracks)
        if (trackId(track.toMap()).isValid()) types |= getTypeFromTrack(track.toMap());
    return types;
}

MediaFolderPtr MediaLibraryiTunes::findFolder(const QString& uniqueId, const MediaFolderPtr& inFolder) const {
    for (const MediaFolderPtr& child : inFolder->folders) {
        if (child->uniqueId().typeId() == QMetaType::QString && child->uniqueId().toString() == uniqueId)
            return child;
        if (MediaFolderPtr found = findFolder(uniqueId, child)) return found;
    }
    return nullptr;
}

std::vector<MediaItemPtr> MediaLibraryiTunes::childItems(const MediaFolder& folder, qint64 mask) {
    std::vector<MediaItemPtr> found;
    const QVariant id = folder.uniqueId();
    if (id.typeId() != QMetaType::QString) return found;
    const auto kept = playlistMap.constFind(id.toString());
    if (kept == playlistMap.constEnd()) return found;
    for (const QVariant& value : *kept) {
        const QVariantMap track = value.toMap();
        const QVariant trackID = trackId(track);
        if (!trackID.isValid()) continue;
        const qint64 type = getTypeFromTrack(track);
        if (!(type & mask)) continue;
        auto item = std::make_shared<MediaItem>(this);
        item->setName(stringValue(track, kName));
        item->setUniqueId(trackID);
        item->setLocation(stringValue(track, kLocation));
        item->setType(type);
        found.push_back(item);
    }
    return found;
}
