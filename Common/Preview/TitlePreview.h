// What the preview player asks of one title's preview file (MoviePreview): whether it is ready or
// failed, the file to play and the picture's display size.
#pragma once

#include <QString>

#include "SizeCalc.h"

// Used on the main thread only.
class TitlePreview {
public:
    virtual ~TitlePreview() = default;

    // Starts making the preview of the movie at `path`.
    virtual void setMovieFile(const QString& path) = 0;
    // The playable file: empty until the preview is ready.
    virtual QString movieFile() const = 0;
    // The picture's display size.
    virtual Size movieSize() const = 0;
    // Not const: a preview whose file has gone meanwhile starts making itself again.
    virtual bool isMovieReady() = 0;
    virtual bool isMovieError() const = 0;
};
