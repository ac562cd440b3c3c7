// What the document asks of its authoring view: the tiles, kept in step with the maker's movies.
#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class MenuTemplateMulti;

class DocumentCanvas {
public:
    virtual ~DocumentCanvas() = default;

    // The sender of the view's notifications ("FilesAdded", "FilesMoved", "RemoveMovie",
    // "TitleChanged").
    virtual const void* notificationSender() const = 0;

    // The page the tiles are laid out on (not owned; the document's template outlives the view).
    virtual void setTemplate(MenuTemplateMulti* mtemplate) = 0;
    // Opening a project: no tiles, then `count` tiles without thumbnails, and the DVD title (set
    // without "TitleChanged").
    virtual void removeAllMovies() = 0;
    virtual void setCount(int count) = 0;
    virtual void setTitle(const QString& title) = 0;
    // The DVD title as the title field shows it now.
    virtual QString getTitle() const = 0;
    // A new tile without thumbnail.
    virtual void insertMovieAt(int index) = 0;
    virtual void removeMovie(int index) = 0;
    virtual void moveMovies(const QList<int>& indexes, int target) = 0;
    // The tile shows its title and waits for the thumbnail.
    virtual void setLoading(int index, const QString& title) = 0;
    virtual void setLoaded(int index, const QImage& thumb, const QSize& thumbSize) = 0;
    // Hides the instructions picture for good.
    virtual void removeOverlay() = 0;
    // The page changed (theme, titles): the tiles go to their new places and the view redraws.
    virtual void resetFrames() = 0;
    // Off while a burn runs.
    virtual void setEnabled(bool enabled) = 0;
};
