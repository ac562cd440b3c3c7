// The preview player's controller behind the document's view of it.
#pragma once

#include <memory>

#include "DocumentPreview.h"
#include "PreviewWindow.h"
#include "PreviewWindowController.h"
#include "RemoteWindow.h"

class PreviewLink : public DocumentPreview {
public:
    explicit PreviewLink(
        std::unique_ptr<PreviewWindowController> controller_ = std::make_unique<PreviewWindowController>())
        : controller(std::move(controller_)) {}

    // The controller posts "hidePreview" with itself as the sender.
    const void* notificationSender() const override { return controller.get(); }
    void addMovie(const QString& path, int index) override { controller->addMovie(path, index); }
    void removeMovieAtIndex(int index) override { controller->removeMovieAtIndex(index); }
    void moveMovies(const QList<int>& indexes, int target) override {
        controller->moveMovies(indexes, target);
    }
    void previewChange() override { controller->previewChange(); }
    void setMaker(PreviewProjectSource* source) override { controller->setMaker(source); }
    void showPreview(QWidget* documentWindow) override { controller->showPreview(documentWindow); }
    void hideWindows() override {
        if (controller->window()) controller->window()->hide();
        if (controller->remotewindow()) controller->remotewindow()->hide();
    }

    PreviewWindowController& previewController() { return *controller; }

private:
    std::unique_ptr<PreviewWindowController> controller;
};
