// Where the browser finds the user's media: passed in, so tests point it at a temporary folder.
#pragma once

#include <QString>

struct BrowserRoots {
    QString moviesFolder;      // the user's Movies folder, which also holds the iMovie folders
    QString iTunesLibraryFile; // the iTunes library property list

    // The user's own: the Movies and Music folders of the system's standard locations.
    static BrowserRoots standard();
};
