// The browser's libraries in outline order: iTunes, iMovie, the Movies folder, then one folder
// library per folder the user added, which the settings remember.
#pragma once

#include <memory>
#include <vector>

#include <QUrl>
#include <QVariantList>

#include "BrowserRoots.h"
#include "MediaLibrary.h"

class Settings;

// Main thread only. Folders the user added are kept as plain paths under "mediabrowser.folders";
// there are no security-scoped bookmarks here, so "mediabrowser.security" is never written and
// whatever it holds is left alone.
class BrowserLibraries {
public:
    static constexpr char kExceptionAddingFolder[] = "Exception adding folder (%s) - %s";
    static constexpr char kRemovingLog[] = "Removing %s";

    // Builds the list at once (parseLibraries). `settings` is not owned and outlives the list.
    BrowserLibraries(const BrowserRoots& roots, Settings& settings);
    ~BrowserLibraries();
    BrowserLibraries(const BrowserLibraries&) = delete;
    BrowserLibraries& operator=(const BrowserLibraries&) = delete;

    int count() const { return int(libraries.size()); }
    // The library at index, or null outside the list.
    MediaLibrary* getLibrary(int index) const;
    // The position of a library in the list, or -1.
    int indexOf(const MediaLibrary* library) const;

    // Appends a removable folder library and the folder's path to "mediabrowser.folders" (an equal
    // path already there is not looked for). False, with nothing changed, for a URL that names no
    // folder path.
    bool addMediaFolder(const QUrl& folder);
    // Appends a library of any other kind, remembering nothing.
    void append(std::unique_ptr<MediaLibrary> library);
    // Takes out the first removable library whose root is that folder and the first equal entry of
    // "mediabrowser.folders"; later equal ones stay. The removed library is handed back, so the
    // caller decides when it goes (after the views have let go of it); null when none matched.
    std::unique_ptr<MediaLibrary> removeMediaFolder(const QUrl& folder);

private:
    void parseLibraries();
    QVariantList storedFolders() const;
    static QString folderPath(const QUrl& folder);

    BrowserRoots roots;
    Settings& settings;
    std::vector<std::unique_ptr<MediaLibrary>> libraries;
};
