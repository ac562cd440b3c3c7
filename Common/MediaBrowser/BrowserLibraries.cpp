#include "BrowserLibraries.h"

#include <exception>

#include <QDir>

#include "MarlLog.h"
#include "MediaLibraryFolder.h"
#include "MediaLibraryiMovie.h"
#include "MediaLibraryiTunes.h"
#include "Settings.h"

namespace {

std::unique_ptr<MediaLibrary> removableFolder(const QUrl& folder) {
    auto library = std::make_unique<MediaLibraryFolder>(folder);
    library->rootItem()->bCanRemove = true;
    return library;
}

} // namespace

BrowserLibraries::BrowserLibraries(const BrowserRoots& roots_, Settings& settings_)
    : roots(roots_), settings(settings_) {
    parseLibraries();
}

BrowserLibraries::~BrowserLibraries() = default;

void BrowserLibraries::parseLibraries() {
    libraries.push_back(std::make_unique<MediaLibraryiTunes>(roots.iTunesLibraryFile));
    libraries.push_back(std::make_unique<MediaLibraryiMovie>(roots.moviesFolder));
    try {
        libraries.push_back(std::make_unique<MediaLibraryFolder>(QUrl::fromLocalFile(roots.moviesFolder)));
    } catch (const std::exception& error) {
        appLog(kExceptionAddingFolder, qUtf8Printable(roots.moviesFolder), error.what());
    }

    for (const QVariant& entry : storedFolders()) {
        const QString path = entry.toString();
        try {
            if (entry.typeId() != QMetaType::QString)
                throw std::invalid_argument(std::string("not a path but a value of type ") +
                                            entry.typeName());
            libraries.push_back(removableFolder(QUrl::fromLocalFile(path)));
        } catch (const std::exception& error) {
            appLog(kExceptionAddingFolder, qUtf8Printable(path), error.what());
        }
    }
}

MediaLibrary* BrowserLibraries::getLibrary(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return libraries[size_t(index)].get();
}

int BrowserLibraries::indexOf(const MediaLibrary* library) const {
    for (int i = 0; i < count(); ++i)
        if (libraries[size_t(i)].get() == library) return i;
    return -1;
}

QVariantList BrowserLibraries::storedFolders() const {
    const QVariant stored = settings.objectForKey(settings::kMediaBrowserFolders);
    if (stored.typeId() != QMetaType::QVariantList && stored.typeId() != QMetaType::QStringList) return {};
    return stored.toList();
}

QString BrowserLibraries::folderPath(const QUrl& folder) {
    return QDir::cleanPath(folder.toLocalFile());
}

bool BrowserLibraries::addMediaFolder(const QUrl& folder) {
    try {
        libraries.push_back(removableFolder(folder));
    } catch (const std::exception& error) {
        appLog(kExceptionAddingFolder, qUtf8Printable(folder.toString()), error.what());
        return false;
    }
    QVariantList folders = storedFolders();
    folders.append(folderPath(folder));
    // A list of variants, which the settings file keeps as a list even with one entry.
    settings.setObject(folders, settings::kMediaBrowserFolders);
    return true;
}

void BrowserLibraries::append(std::unique_ptr<MediaLibrary> library) {
    libraries.push_back(std::move(library));
}

std::unique_ptr<MediaLibrary> BrowserLibraries::removeMediaFolder(const QUrl& folder) {
    appLog(kRemovingLog, qUtf8Printable(folder.toString()));
    const QString path = folderPath(folder);
    std::unique_ptr<MediaLibrary> removed;
    for (auto it = libraries.begin(); it != libraries.end(); ++it) {
        const MediaFolderPtr root = (*it)->rootItem();
        if (root->bCanRemove && root->location() == path) {
            removed = std::move(*it);
            libraries.erase(it);
            break;
        }
    }
    QVariantList folders = storedFolders();
    for (qsizetype i = 0; i < folders.size(); ++i) {
        const QVariant& entry = folders.at(i);
        if (entry.typeId() == QMetaType::QString && QDir::cleanPath(entry.toString()) == path) {
            folders.removeAt(i);
            settings.setObject(folders, settings::kMediaBrowserFolders);
            break;
        }
    }
    return removed;
}
