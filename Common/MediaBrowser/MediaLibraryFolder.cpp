#include "MediaLibraryFolder.h"

#include <stdexcept>

#include <QDir>
#include <QFileInfo>

#include "BrowserImages.h"

namespace {

constexpr qint64 kFolderTypes = MediaTypeMusic | MediaTypeMovies;

} // namespace

MediaLibraryFolder::MediaLibraryFolder(const QUrl& folder) {
    if (!folder.isLocalFile() || !QDir::isAbsolutePath(folder.toLocalFile()))
        throw std::invalid_argument("not the URL of a folder: '" + folder.toString().toStdString() + "'");
    const QString path = QDir::cleanPath(folder.toLocalFile());
    folderpath_ = QUrl::fromLocalFile(path);

    root = std::make_shared<MediaFolder>(this);
    root->setType(kFolderTypes);
    root->nItemCount = 0;
    root->setIcon(BrowserImages::named(kFolderImage));
    root->setName(lastPathComponent(path));
    root->setLocation(path);
    parsefolder(*root);
    root->bChildrenLoaded = true;
}

void MediaLibraryFolder::parsefolder(MediaFolder& folder) {
    const QString canonical = QFileInfo(folder.location()).canonicalFilePath();
    if (canonical.isEmpty() || walked.contains(canonical)) return;
    walked.insert(canonical);
    for (const QFileInfo& entry : directoryEntries(folder.location())) {
        if (!entry.exists() || !entry.isDir()) continue; // isDir follows links
        auto child = std::make_shared<MediaFolder>(this);
        child->setName(entry.fileName());
        child->setType(kFolderTypes);
        child->nItemCount = 0;
        child->bChildrenLoaded = true;
        child->bChildrenReportedLoaded = true;
        child->setUniqueId(entry.filePath());
        child->setLocation(entry.filePath());
        child->setIcon(BrowserImages::named(kFolderImage));
        folder.folders.push_back(child);
        parsefolder(*child);
    }
}

std::vector<MediaItemPtr> MediaLibraryFolder::childItems(const MediaFolder& folder, qint64 mask) {
    std::vector<MediaItemPtr> found;
    if (folder.location().isEmpty()) return found;
    for (const QFileInfo& entry : directoryEntries(folder.location())) {
        if (!entry.exists() || entry.isDir()) continue;
        const qint64 type = checkExtension(entry.fileName());
        if (!(type & mask)) continue;
        auto item = std::make_shared<MediaItem>(this);
        item->setName(entry.fileName());
        item->setUniqueId(entry.filePath());
        item->setLocation(entry.filePath());
        item->setType(type);
        found.push_back(item);
    }
    return found;
}
