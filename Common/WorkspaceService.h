// What the application asks of the desktop: a web page opened in the user's browser and a file
// shown selected in the file viewer. Behind this interface so tests can answer for the desktop.
#pragma once

#include <QString>
#include <QUrl>

class WorkspaceService {
public:
    virtual ~WorkspaceService() = default;

    // Opens the address in the default browser; false when the desktop refused it.
    virtual bool openURL(const QUrl& url) = 0;
    // Shows the file selected in the file viewer; false when it cannot be shown.
    virtual bool revealFile(const QString& path) = 0;
};
