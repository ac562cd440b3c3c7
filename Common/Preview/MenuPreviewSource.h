// What the preview player asks of the background renderer of its menu movie (PreviewMaker).
#pragma once

#include <QString>

#include "SizeCalc.h"

class DVDProject;
class MenuTemplateMulti;

// Used on the main thread only.
class MenuPreviewSource {
public:
    virtual ~MenuPreviewSource() = default;

    // Brings the menu movie up to date with the project drawn with that template at the size of
    // `rect`; answers true only when the movie of the project's present state is finished. A
    // forced request starts a render after a short delay, an unforced one after a quiet period.
    virtual bool updatePreview(const DVDProject* project, const MenuTemplateMulti* mtemplate,
                               const Rect& rect, bool force) = 0;
    // The file of the latest request's movie.
    virtual QString previewName() const = 0;
    // The latest request's render failed (until the next request).
    virtual bool isPreviewFailed() const = 0;
};
