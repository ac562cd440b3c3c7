// One source of media for the browser: the base of the iTunes, iMovie and folder readers, with the
// file-type classifier, the folder-tree queries and the lazy-loading protocol of the outline.
#pragma once

#include <vector>

#include <QFileInfoList>
#include <QSet>
#include <QString>

#include "MediaFolder.h"

// A library builds its whole folder tree when it is made and owns it; media items are listed per
// folder on demand. Used on the main thread, apart from checkExtension.
class MediaLibrary {
public:
    static constexpr char kLoadingName[] = "Loading...";

    MediaLibrary();
    virtual ~MediaLibrary();
    MediaLibrary(const MediaLibrary&) = delete;
    MediaLibrary& operator=(const MediaLibrary&) = delete;

    // MediaTypeMovies, MediaTypeMusic or 0, from the lower-cased extension of a file name or
    // path. Safe from any thread.
    static qint64 checkExtension(const QString& nameOrPath);
    // The two name sets checkExtension looks in.
    static const QSet<QString>& videoNames();
    static const QSet<QString>& audioNames();

    MediaFolderPtr rootItem() const { return root; }
    int childItemCount(const MediaFolder& folder) const { return folder.nItemCount; }
    // How many subfolders have a type sharing a bit with mask.
    int childFolderCount(const MediaFolder& folder, qint64 mask) const;
    // The index-th of those subfolders, in order; null past the last one.
    MediaFolderPtr childFolder(const MediaFolder& folder, qint64 mask, int index) const;
    // The media items of the folder whose type matches mask, as a new list. The base gives the
    // folder's own items; each reader lists its folders itself.
    virtual std::vector<MediaItemPtr> childItems(const MediaFolder& folder, qint64 mask);

    // Whether the folder's subfolders are known, noting that the outline has been told; when not,
    // asks for them to be loaded if doLoad is set.
    bool isLoaded(MediaFolder& folder, bool doLoad);
    // Whether the outline has been told that the folder's subfolders are known.
    bool wasLoaded(const MediaFolder& folder) const { return folder.bChildrenReportedLoaded; }
    // Starts loading a folder's subfolders; every reader builds its tree at once, so none does.
    virtual void load(MediaFolder& folder);
    // A new placeholder shown as the only child of a folder whose subfolders are not known yet.
    MediaFolderPtr loadingFolder();

    // Path pieces as the readers name things: the extension is what follows the last dot of the
    // last component, unless that dot starts the component.
    static QString lastPathComponent(const QString& path);
    static QString pathExtension(const QString& path);
    static QString deletingPathExtension(const QString& name);

protected:
    // Every entry of a directory, hidden ones and broken links included, sorted by name; nothing
    // when it cannot be listed.
    static QFileInfoList directoryEntries(const QString& directory);

    MediaFolderPtr root;
};
