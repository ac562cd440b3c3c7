// What the document asks of its production object: the movie list it keeps in step with the canvas
// and the preview, the facts of a movie, and the capacity. DVDMakerLink puts the real maker behind
// it; tests put a recording fake.
#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QUrl>

class DVDProject;

class DocumentMaker {
public:
    virtual ~DocumentMaker() = default;

    // The sender of the maker's notifications.
    virtual const void* notificationSender() const = 0;
    virtual DVDProject& project() = 0;

    // Takes the project and starts reading each of its movies.
    virtual void setProject(std::unique_ptr<DVDProject> project) = 0;
    virtual void addMovie(const QUrl& url, const QString& title, int index) = 0;
    virtual void removeMovie(int index) = 0;
    virtual void moveMovies(const QList<int>& indexes, int target) = 0;

    // Where the image goes instead of the scratch folder; empty for the scratch folder.
    virtual void setIsoBurnFile(const QString& path) = 0;
    virtual double getMovieRatio(int index) const = 0;
    virtual bool isSingleLayer() const = 0;
    virtual double getCapacity() const = 0;
};
