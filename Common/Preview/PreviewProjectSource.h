// What the preview player reads of the document's production object (DVDMaker): the project, its
// DVD title and the menu template. Not owned by the player; the document keeps it alive for as long
// as the player and its controller live.
#pragma once

#include <QString>

class DVDProject;
class MenuTemplateMulti;

class PreviewProjectSource {
public:
    virtual ~PreviewProjectSource() = default;

    virtual const DVDProject& project() const = 0;
    // The document's one template object; null when there is none.
    virtual MenuTemplateMulti* mtemplate() const = 0;
    // The DVD title as the menu shows it.
    virtual QString getTitle() const = 0;
};
