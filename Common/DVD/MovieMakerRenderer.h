// The production's menu renderer in the program: the motion-menu renderer MovieMaker.
#pragma once

#include <memory>

#include "MenuRenderer.h"
#include "MovieMaker.h"

class MovieMakerRenderer : public MenuRenderer {
public:
    MovieMakerRenderer() = default;

    void setBNTSC(bool ntsc) override { maker.setBNTSC(ntsc); }
    void setMenuLength(double seconds) override { maker.setMenuLength(seconds); }
    // The renderer only points at the template; the shared pointer keeps it alive for the runs.
    void setMtemplate(const std::shared_ptr<MenuTemplateMulti>& menuTemplate_) override {
        menuTemplate = menuTemplate_;
        maker.setMtemplate(menuTemplate.get());
    }
    bool makeMovie(const QString& path, const DVDProject& project) override {
        return maker.makeMovie(path, project);
    }
    double getProgress() const override { return maker.getProgress(); }
    void cancel() override { maker.cancel(); }
    Rect getThumbRect(int index) const override { return maker.getThumbRect(index); }

private:
    std::shared_ptr<MenuTemplateMulti> menuTemplate;
    MovieMaker maker;
};
