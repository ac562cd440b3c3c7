// Stands in for the preview controller until it is built: keeps the titles' paths in step.
#pragma once

#include <stdexcept>

#include <QStringList>

#include "DocumentPreview.h"
#include "MarlExt.h"

class PreviewPlaceholder : public DocumentPreview {
public:
    const void* notificationSender() const override { return this; }
    void addMovie(const QString& path, int index) override {
        paths.insert(std::clamp(index, 0, int(paths.size())), path);
    }
    void removeMovieAtIndex(int index) override {
        if (index >= 0 && index < paths.size()) paths.removeAt(index);
    }
    void moveMovies(const QList<int>& indexes, int target) override {
        try {
            moveIndexes(paths, indexes, target);
        } catch (const std::out_of_range&) {
        }
    }
    void previewChange() override {}

    QStringList paths;
};
