// What the document asks of its production object: the movie list it keeps in step with the canvas
// and the preview, the facts of a movie, and the capacity. DVDMakerLink puts the real maker behind
// it; tests put a recording fake.
#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QUrl>
#include <QtGlobal>

struct DiscBurn;
class DVDProject;
class MenuTemplateMulti;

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

    // The document's menu template, shared with the production.
    virtual void setMtemplate(std::shared_ptr<MenuTemplateMulti> mtemplate) = 0;
    // Where the image goes instead of the scratch folder; empty for the scratch folder.
    virtual void setIsoBurnFile(const QString& path) = 0;
    virtual double getMovieRatio(int index) const = 0;
    virtual bool isSingleLayer() const = 0;
    virtual double getCapacity() const = 0;
    // Bytes the content needs, and the length of all its movies.
    virtual quint64 sizeEstimate() const = 0;
    virtual double totalLengthSeconds() const = 0;

    // ---- The production ----
    virtual void setFullBurn(bool fullBurn) = 0;
    // Starts the production (to `burn`'s drive, or an image only when null); it ends with
    // "FinishedMakeDVD" from the notification sender.
    virtual void startMakeDVD(std::shared_ptr<DiscBurn> burn) = 0;
    virtual QString getStageAndProgress(double* progress) const = 0;
    virtual bool isFinished() const = 0;
    virtual void cancel() = 0;
};
