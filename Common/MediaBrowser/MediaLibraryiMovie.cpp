#include "MediaLibraryiMovie.h"

#include <QDir>
#include <QFileInfo>

#include "BrowserImages.h"
#include "MarlLog.h"

namespace {

constexpr char kRootImage[] = "browser-imovie.png";
constexpr char kProjectImage[] = "browser-project.png";
constexpr char kEventImage[] = "browser-event.png";
constexpr char kProjectExtension[] = "rcproject";
constexpr char kProjectMovies[] = "Movies";
constexpr char kOriginalMedia[] = "Original Media";
constexpr char kArchives[] = "Archives";
constexpr char kTwoPartName[] = "%1 - %2";
constexpr char kLookingAtPath[] = "Looking at path %s";
constexpr char kArchivesPath[] = "%s is an Archives path";
constexpr char kLookingAtMovie[] = "Looking at movie %s";

bool isDirectory(const QString& path) {
    return QFileInfo(path).isDir(); // follows links
}

} // namespace

MediaLibraryiMovie::MediaLibraryiMovie(const QString& moviesFolder) {
    const QDir movies(moviesFolder);
    root = std::make_shared<MediaFolder>(this);
    root->setName(kRootName);
    root->setIcon(BrowserImages::named(kRootImage));
    root->setType(MediaTypeMovies);
    root->nItemCount = 0;

    theater_ = makeFolder(kTheaterName, movies.filePath(kTheaterDirectory), kProjectImage);
    library_ = makeFolder(kLibraryName, movies.filePath(kLibraryDirectory), kEventImage);
    projects_ = makeFolder(kProjectsName, movies.filePath(kProjectsDirectory), kProjectImage);
    events_ = makeFolder(kEventsName, movies.filePath(kEventsDirectory), kEventImage);

    root->folders = {theater_, library_};
    if (isDirectory(projects_->location()) || isDirectory(events_->location())) {
        root->folders.push_back(projects_);
        root->folders.push_back(events_);
    }
    root->bChildrenLoaded = true;
    root->bChildrenReportedLoaded = true;
}

MediaFolderPtr MediaLibraryiMovie::makeFolder(const char* name, const QString& directory, const char* image) {
    auto folder = std::make_shared<MediaFolder>(this);
    folder->setName(name);
    folder->setLocation(QDir::cleanPath(directory));
    folder->setIcon(BrowserImages::named(image));
    folder->setType(MediaTypeMovies);
    folder->nItemCount = 0;
    folder->bChildrenLoaded = true;
    folder->bChildrenReportedLoaded = true;
    return folder;
}

std::vector<MediaItemPtr> MediaLibraryiMovie::childItems(const MediaFolder& folder, qint64 mask) {
    std::vector<MediaItemPtr> found;
    auto keep = [&](const QFileInfo& file, const QString& name) {
        if (!(checkExtension(file.filePath()) & mask)) return;
        auto item = std::make_shared<MediaItem>(this);
        item->setName(name);
        item->setUniqueId(file.filePath());
        item->setLocation(file.filePath());
        found.push_back(item);
    };
    const QString location = folder.location();

    if (&folder == projects_.get()) {
        for (const QFileInfo& project : directoryEntries(location)) {
            if (!project.isDir() || pathExtension(project.fileName()) != kProjectExtension) continue;
            const QString projectName = deletingPathExtension(project.fileName());
            for (const QFileInfo& file : directoryEntries(QDir(project.filePath()).filePath(kProjectMovies)))
                keep(file, QString(kTwoPartName).arg(projectName, deletingPathExtension(file.fileName())));
        }
    } else if (&folder == events_.get()) {
        for (const QFileInfo& event : directoryEntries(location)) {
            if (!event.isDir()) continue;
            for (const QFileInfo& file : directoryEntries(event.filePath()))
                keep(file,
                     QString(kTwoPartName).arg(event.fileName(), deletingPathExtension(file.fileName())));
        }
    } else if (&folder == theater_.get()) {
        for (const QFileInfo& entry : directoryEntries(location)) {
            appLog(kLookingAtPath, qUtf8Printable(entry.filePath()));
            if (!entry.isDir() || !entry.fileName().contains(kArchives)) continue;
            appLog(kArchivesPath, qUtf8Printable(entry.filePath()));
            for (const QFileInfo& file : directoryEntries(entry.filePath())) {
                appLog(kLookingAtMovie, qUtf8Printable(file.fileName()));
                keep(file, deletingPathExtension(file.fileName()));
            }
        }
    } else if (&folder == library_.get()) {
        for (const QFileInfo& entry : directoryEntries(location)) {
            if (!entry.isDir()) continue;
            const QString entryName = deletingPathExtension(entry.fileName());
            for (const QFileInfo& file : directoryEntries(QDir(entry.filePath()).filePath(kOriginalMedia)))
                keep(file, QString(kTwoPartName).arg(entryName, deletingPathExtension(file.fileName())));
        }
    }
    return found;
}
