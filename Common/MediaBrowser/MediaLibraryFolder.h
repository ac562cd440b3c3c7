// A folder tree on disk as a browser library: the user's Movies folder, or a folder the user added
// by dropping it on the outline.
#pragma once

#include <QSet>
#include <QUrl>

#include "MediaLibrary.h"

// The whole directory tree is read when the library is made; the media files of a folder are
// listed again each time it is asked.
class MediaLibraryFolder : public MediaLibrary {
public:
    static constexpr char kFolderImage[] = "browser-folder.png";

    // `folder` must be a file URL of an absolute path; anything else throws std::invalid_argument.
    // A folder that does not exist or cannot be listed gives a root without subfolders.
    explicit MediaLibraryFolder(const QUrl& folder);

    QUrl folderpath() const { return folderpath_; }

    // The files directly in the folder whose type shares a bit with mask, sorted by name.
    std::vector<MediaItemPtr> childItems(const MediaFolder& folder, qint64 mask) override;

private:
    void parsefolder(MediaFolder& folder);

    QUrl folderpath_;
    // Canonical paths of the directories this walk has entered: a link back to one of them shows
    // as a folder, but is not read again, so a link cycle ends.
    QSet<QString> walked;
};
