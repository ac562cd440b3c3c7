// The iMovie folders under the user's Movies folder as a browser library: the theater, the
// library's original media, and the legacy projects and events.
#pragma once

#include <QString>

#include "MediaLibrary.h"

// A fixed tree of four folders; their movies are found inside each folder's package layout.
class MediaLibraryiMovie : public MediaLibrary {
public:
    static constexpr char kRootName[] = "iMovie";
    static constexpr char kTheaterName[] = "Theater";
    static constexpr char kLibraryName[] = "Library";
    static constexpr char kProjectsName[] = "Legacy Projects";
    static constexpr char kEventsName[] = "Legacy Events";
    static constexpr char kTheaterDirectory[] = "iMovie Theater.theater";
    static constexpr char kLibraryDirectory[] = "iMovie Library.imovielibrary";
    static constexpr char kProjectsDirectory[] = "iMovie Projects.localized";
    static constexpr char kEventsDirectory[] = "iMovie Events.localized";

    // moviesFolder: the user's Movies folder, which holds the iMovie directories.
    explicit MediaLibraryiMovie(const QString& moviesFolder);

    MediaFolderPtr projects() const { return projects_; }
    MediaFolderPtr events() const { return events_; }
    MediaFolderPtr theater() const { return theater_; }
    MediaFolderPtr library() const { return library_; }

    // The movies of one of the four folders; nothing for the root. Item types stay 0.
    std::vector<MediaItemPtr> childItems(const MediaFolder& folder, qint64 mask) override;

private:
    MediaFolderPtr makeFolder(const char* name, const QString& directory, const char* image);

    MediaFolderPtr projects_;
    MediaFolderPtr events_;
    MediaFolderPtr theater_;
    MediaFolderPtr library_;
};
