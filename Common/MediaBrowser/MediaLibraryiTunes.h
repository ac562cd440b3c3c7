// The iTunes library file as a browser library: its playlists as folders, their movies and
// music as items.
#pragma once

#include <QHash>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include "MediaLibrary.h"

// The file is read once, when the library is made. A missing, unreadable or malformed file gives a
// root without playlists; a value of the wrong kind counts as absent.
class MediaLibraryiTunes : public MediaLibrary {
public:
    static constexpr char kRootName[] = "iTunes";
    // The library file, below the user's Music folder.
    static constexpr char kLibraryFile[] = "iTunes/iTunes Music Library.xml";

    explicit MediaLibraryiTunes(const QString& libraryFile);

    // The playlist's kept tracks whose type shares a bit with mask, in playlist order; nothing
    // for the root.
    std::vector<MediaItemPtr> childItems(const MediaFolder& folder, qint64 mask) override;

    // MediaTypeMusic for a "file" location with a music extension, MediaTypeMovies for any other
    // "file" location, 0 for no track or any other location.
    static qint64 getTypeFromTrack(const QVariantMap& track);

private:
    void parseitunes(const QString& libraryFile);
    // The tracks of a playlist's entries that the browser shows: music that is no TV show or
    // podcast, and movies.
    QVariantList removeInaccessibleMovies(const QVariantMap& playlist) const;
    static qint64 getTypes(const QVariantList& keptTracks);
    MediaFolderPtr findFolder(const QString& uniqueId, const MediaFolderPtr& inFolder) const;
    QVariantMap trackOf(const QVariantMap& entry) const;

    QVariantMap tracks;
    QVariantList playlists;
    QHash<QString, QVariantList> playlistMap; // persistent ID to the kept tracks
};
