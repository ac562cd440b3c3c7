// What the document asks of its preview controller: the titles, kept in step with the movies.
#pragma once

#include <QList>
#include <QString>

class PreviewProjectSource;
class QWidget;

class DocumentPreview {
public:
    virtual ~DocumentPreview() = default;

    // The sender of "hidePreview".
    virtual const void* notificationSender() const = 0;

    virtual void addMovie(const QString& path, int index) = 0;
    virtual void removeMovieAtIndex(int index) = 0;
    virtual void moveMovies(const QList<int>& indexes, int target) = 0;
    // The project changed in a way the preview shows (theme, titles, soundtrack).
    virtual void previewChange() = 0;
    // The project the player shows (not owned; the document keeps it alive).
    virtual void setMaker(PreviewProjectSource* source) = 0;
    // Opens the player over the document window and hides that window.
    virtual void showPreview(QWidget* documentWindow) = 0;
    // Hides the player and its remote.
    virtual void hideWindows() = 0;
};
