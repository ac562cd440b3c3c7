// The background renderer of the preview menu movie (PreviewMaker) as the preview player sees it.
#pragma once

#include <memory>

#include "MenuPreviewSource.h"
#include "PreviewMaker.h"

class PreviewMakerMenuSource : public MenuPreviewSource {
public:
    // A renderer with real renderers, delays and settings unless given.
    explicit PreviewMakerMenuSource(std::unique_ptr<PreviewMaker> maker_ = {})
        : maker(maker_ ? std::move(maker_) : std::make_unique<PreviewMaker>()) {}

    bool updatePreview(const DVDProject* project, const MenuTemplateMulti* mtemplate, const Rect& rect,
                       bool force) override {
        return maker->updatePreview(project, mtemplate, rect, force);
    }
    QString previewName() const override { return maker->previewName(); }
    bool isPreviewFailed() const override { return maker->isPreviewFailed(); }

    PreviewMaker& previewMaker() { return *maker; }

private:
    std::unique_ptr<PreviewMaker> maker;
};
