#include "BrowserRoots.h"

#include <QDir>
#include <QStandardPaths>

#include "MediaLibraryiTunes.h"

BrowserRoots BrowserRoots::standard() {
    BrowserRoots roots;
    roots.moviesFolder = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    roots.iTunesLibraryFile = QDir(QStandardPaths::writableLocation(QStandardPaths::MusicLocation))
                                  .filePath(MediaLibraryiTunes::kLibraryFile);
    return roots;
}
