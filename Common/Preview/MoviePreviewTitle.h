// A MoviePreview as the preview player and its controller see it: one title's preview file.
#pragma once

#include <memory>

#include "MoviePreview.h"
#include "TitlePreview.h"

class MoviePreviewTitle : public TitlePreview {
public:
    // A preview on the real probe and converter unless given.
    explicit MoviePreviewTitle(std::unique_ptr<MoviePreview> preview_ = {})
        : preview(preview_ ? std::move(preview_) : std::make_unique<MoviePreview>()) {}

    void setMovieFile(const QString& path) override { preview->setMovieFile(path); }
    QString movieFile() const override { return preview->movieFile(); }
    Size movieSize() const override { return preview->movieSize(); }
    bool isMovieReady() override { return preview->isMovieReady(); }
    bool isMovieError() const override { return preview->isMovieError(); }

    MoviePreview& moviePreview() { return *preview; }

private:
    // Destroying it stops a conversion in progress.
    std::unique_ptr<MoviePreview> preview;
};
