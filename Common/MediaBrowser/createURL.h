// A URL from a stored location: a "file" URL string (as the iTunes library keeps its locations,
// with escaped blanks) or a plain path.
#pragma once

#include <QString>
#include <QUrl>

// A string that begins with "file" and parses strictly as a URL of the file scheme gives that URL;
// anything else is taken as a path and gives its file URL. A "localhost" host means this machine
// and is dropped, so the URL's path is the file's path.
QUrl createURL(const QString& location);

// The file path a URL made by createURL names: its decoded path component.
QString urlPath(const QUrl& url);
