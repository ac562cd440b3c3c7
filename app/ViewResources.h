// What the authoring views take from the bundle (AppResources): pictures by name, texts filled by
// the safe formatter and fonts named as the original platform names them. One door, so tests can
// hand in pictures of known sizes.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>

#include <functional>

class ViewResources {
public:
    using ImageProvider = std::function<QImage(const QString& name)>;

    // The bundle picture of that name ("remove-movie.png"); a null image when there is none, which
    // every view treats as a picture of size 0 that draws nothing.
    static QImage image(const QString& name);

    // Replaces where pictures come from (tests); an empty provider goes back to the bundle.
    static void setImageProvider(ImageProvider provider);

    // The string tables' text for `format` (the format itself when none has one), filled with one
    // whole number by the safe formatter: "%i" takes the number, "%%" is a percent sign.
    static QString formatted(const char* format, int value);

    // A font by its platform name ("Arial Bold", "Lucida Grande Bold") sized in pixels: the
    // installed metric-compatible family, or whatever fontconfig stands in for the name. A size
    // below 1 gives 1.
    static QFont font(const QString& name, int pixelSize);
};
