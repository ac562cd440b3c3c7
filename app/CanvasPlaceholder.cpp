#include "CanvasPlaceholder.h"

#include <stdexcept>

#include <QPainter>

#include "MarlExt.h"

CanvasPlaceholder::CanvasPlaceholder(QWidget* parent) : QWidget(parent) {
    setMinimumSize(480, 320);
}

void CanvasPlaceholder::removeAllMovies() {
    tiles.clear();
    update();
}

void CanvasPlaceholder::setCount(int count) {
    tiles.assign(size_t(std::max(count, 0)), Tile{});
    update();
}

void CanvasPlaceholder::setTitle(const QString& title_) {
    title = title_;
    update();
}

void CanvasPlaceholder::insertMovieAt(int index) {
    tiles.insert(tiles.begin() + std::clamp(index, 0, int(tiles.size())), Tile{});
    update();
}

void CanvasPlaceholder::removeMovie(int index) {
    if (valid(index)) tiles.erase(tiles.begin() + index);
    update();
}

void CanvasPlaceholder::moveMovies(const QList<int>& indexes, int target) {
    try {
        moveIndexes(tiles, indexes, target);
    } catch (const std::out_of_range&) {
    }
    update();
}

void CanvasPlaceholder::setLoading(int index, const QString& title_) {
    if (valid(index)) tiles[size_t(index)].title = title_;
    update();
}

void CanvasPlaceholder::setLoaded(int index, const QImage& thumb, const QSize&) {
    if (valid(index)) tiles[size_t(index)].thumb = thumb;
    update();
}

void CanvasPlaceholder::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 40, 46));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setPixelSize(22);
    painter.setFont(font);
    painter.drawText(QRect(0, 10, width(), 40), Qt::AlignCenter,
                     title.isEmpty() ? tr("My Great DVD Title") : title);
    font.setPixelSize(13);
    painter.setFont(font);
    const int columns = 4;
    const int cell = std::max(60, (width() - 20) / columns);
    for (int i = 0; i < int(tiles.size()); ++i) {
        const QRect box(10 + (i % columns) * cell, 60 + (i / columns) * (cell * 3 / 4), cell - 10,
                        cell * 3 / 4 - 10);
        const QRect picture = box.adjusted(4, 4, -4, -20);
        if (tiles[size_t(i)].thumb.isNull())
            painter.fillRect(picture, QColor(70, 70, 80));
        else
            painter.drawImage(picture, tiles[size_t(i)].thumb);
        painter.drawText(QRect(box.left(), box.bottom() - 18, box.width(), 18), Qt::AlignCenter,
                         tiles[size_t(i)].title.isEmpty() ? tr("Loading…") : tiles[size_t(i)].title);
    }
}
