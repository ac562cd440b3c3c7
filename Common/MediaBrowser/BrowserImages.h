// The media browser's bundled images, found by name (such as "browser-folder.png").
#pragma once

#include <QImage>
#include <QString>

// Safe from any thread: the property workers frame their pictures with these images.
class BrowserImages {
public:
    // The image of that name; a null image when there is none.
    static QImage named(const QString& name);
};
