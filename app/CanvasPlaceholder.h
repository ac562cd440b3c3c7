// Stands in for the authoring canvas until it is built: one labelled box per movie tile, so the
// document's movie list can be seen and kept in step.
#pragma once

#include <vector>

#include <QWidget>

#include "DocumentCanvas.h"

class CanvasPlaceholder : public QWidget, public DocumentCanvas {
    Q_OBJECT

public:
    explicit CanvasPlaceholder(QWidget* parent = nullptr);

    const void* notificationSender() const override { return this; }
    void removeAllMovies() override;
    void setCount(int count) override;
    void setTitle(const QString& title) override;
    void insertMovieAt(int index) override;
    void removeMovie(int index) override;
    void moveMovies(const QList<int>& indexes, int target) override;
    void setLoading(int index, const QString& title) override;
    void setLoaded(int index, const QImage& thumb, const QSize& thumbSize) override;

    int tileCount() const { return int(tiles.size()); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Tile {
        QString title;
        QImage thumb;
    };
    bool valid(int index) const { return index >= 0 && index < int(tiles.size()); }
    std::vector<Tile> tiles;
    QString title;
};
