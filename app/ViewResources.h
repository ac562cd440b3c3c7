// What the authoring views take from the bundle: pictures by name and the fonts they name by
// family. One door, so the views never care where a picture comes from, and tests can hand in
// pictures of known sizes.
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

    // A text of the bundle filled with one whole number: `format` is the text's key and its
    // default, a printf format with one %i (and %% for a percent sign).
    static QString formatted(const char* format, int value);

    // A font of that family and weight sized in pixels; fontconfig stands in a similar installed
    // family when the named one is absent. A size below 1 gives 1.
    static QFont font(const QString& family, bool bold, int pixelSize);
};
