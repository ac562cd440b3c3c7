// The authoring canvas behind the document's view of it: the document's list changes go to the
// DVDView's tiles, and the DVDView itself is the sender the document observes.
#pragma once

#include "DVDView.h"
#include "DocumentCanvas.h"

class DVDViewLink : public DocumentCanvas {
public:
    // `view` is not owned; it belongs to the window and outlives the document's use of it.
    explicit DVDViewLink(DVDView* view_) : view(view_) {}

    const void* notificationSender() const override { return view->notificationSender(); }
    void setTemplate(MenuTemplateMulti* mtemplate) override { view->setTemplate(mtemplate); }
    void removeAllMovies() override { view->removeAllMovies(); }
    void setCount(int count) override { view->setCount(count); }
    void setTitle(const QString& title) override { view->setTitle(title); }
    QString getTitle() const override { return view->getTitle(); }
    void insertMovieAt(int index) override { view->insertMovieAt(index); }
    void removeMovie(int index) override { view->removeMovie(index); }
    void moveMovies(const QList<int>& indexes, int target) override {
        view->moveMovies(std::vector<int>(indexes.begin(), indexes.end()), target);
    }
    void setLoading(int index, const QString& title) override { view->setLoading(index, title); }
    void setLoaded(int index, const QImage& thumb, const QSize& thumbSize) override {
        view->setLoaded(index, thumb, Size{double(thumbSize.width()), double(thumbSize.height())});
    }

    void removeOverlay() override { view->removeOverlay(); }
    void resetFrames() override {
        view->resetFrames(true);
        view->update();
    }
    void setEnabled(bool enabled) override { view->setEnabled(enabled); }

    DVDView& dvdView() const { return *view; }

private:
    DVDView* view;
};
