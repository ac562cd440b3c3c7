// The program's production object behind the document's view of it.
#pragma once

#include <memory>

#include "DVDMaker.h"
#include "DocumentMaker.h"

class DVDMakerLink : public DocumentMaker {
public:
    explicit DVDMakerLink(std::unique_ptr<DVDMaker> maker_ = std::make_unique<DVDMaker>())
        : maker(std::move(maker_)) {}

    const void* notificationSender() const override { return maker.get(); }
    DVDProject& project() override { return maker->project(); }
    void setProject(std::unique_ptr<DVDProject> project) override { maker->setProject(std::move(project)); }
    void addMovie(const QUrl& url, const QString& title, int index) override {
        maker->addMovie(url, title, index);
    }
    void removeMovie(int index) override { maker->removeMovie(index); }
    void moveMovies(const QList<int>& indexes, int target) override { maker->moveMovies(indexes, target); }
    void setIsoBurnFile(const QString& path) override { maker->setIsoBurnFile(path); }
    double getMovieRatio(int index) const override { return maker->getMovieRatio(index); }
    bool isSingleLayer() const override { return maker->isSingleLayer(); }
    double getCapacity() const override { return maker->getCapacity(); }

    DVDMaker& dvdMaker() { return *maker; }

private:
    std::unique_ptr<DVDMaker> maker;
};
