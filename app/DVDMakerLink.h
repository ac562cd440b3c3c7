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
    void setMtemplate(std::shared_ptr<MenuTemplateMulti> mtemplate) override {
        maker->setMtemplate(std::move(mtemplate));
    }
    void setIsoBurnFile(const QString& path) override { maker->setIsoBurnFile(path); }
    double getMovieRatio(int index) const override { return maker->getMovieRatio(index); }
    bool isSingleLayer() const override { return maker->isSingleLayer(); }
    double getCapacity() const override { return maker->getCapacity(); }
    quint64 sizeEstimate() const override { return maker->sizeEstimate(); }
    double totalLengthSeconds() const override { return maker->totalLengthSeconds(); }
    void setFullBurn(bool fullBurn) override { maker->setFullBurn(fullBurn); }
    void startMakeDVD(std::shared_ptr<DiscBurn> burn) override { maker->startMakeDVD(std::move(burn)); }
    QString getStageAndProgress(double* progress) const override {
        return maker->getStageAndProgress(progress);
    }
    bool isFinished() const override { return maker->isFinished(); }
    void cancel() override { maker->cancel(); }

    DVDMaker& dvdMaker() { return *maker; }

private:
    std::unique_ptr<DVDMaker> maker;
};
