// A node of the browser's folder tree: a library root, a playlist or a directory.
#pragma once

#include <memory>
#include <vector>

#include "MediaItem.h"

class MediaFolder;
using MediaFolderPtr = std::shared_ptr<MediaFolder>;

// `type` tells which kinds of media may be found under the folder. Its subfolders are known when
// the library builds its tree; its media items are listed on demand by the library.
class MediaFolder : public MediaItem {
public:
    explicit MediaFolder(MediaLibrary* library) : MediaItem(library) {}

    bool bChildrenLoaded = false;         // the subfolders are known
    bool bChildrenReportedLoaded = false; // the outline has been told so
    bool bCanRemove = false;              // the root of a folder the user added
    int nItemCount = 0;                   // entries of an iTunes playlist; 0 elsewhere
    std::vector<MediaItemPtr> items;      // filled by no reader: items are listed on demand
    std::vector<MediaFolderPtr> folders;  // the subfolders in display order

    bool hasMusic() const { return type() & MediaTypeMusic; }
    bool hasMovies() const { return type() & MediaTypeMovies; }
    bool hasImages() const { return type() & MediaTypeImages; }
    bool canRemove() const { return bCanRemove; }
};
