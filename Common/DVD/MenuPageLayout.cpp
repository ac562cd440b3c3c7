#include "MenuPageLayout.h"

#include <algorithm>
#include <cmath>

void MenuPageLayout::calculateGridRows(int& rows, int& columns) const {
    const int n = movieCount;
    if (n <= 1) {
        rows = columns = 1;
    } else if (n == 2) {
        rows = 2; // two movies stand one above the other
        columns = 1;
    } else if (n <= 4) {
        rows = columns = 2;
    } else if (n <= 6) {
        rows = 3;
        columns = 2;
    } else if (n <= 9) {
        rows = columns = 3;
    } else if (n <= 12) {
        rows = 4;
        columns = 3;
    } else if (n <= 16) {
        rows = columns = 4;
    } else {
        rows = columns = int(truncate32(std::sqrt(double(n)) + 0.999));
    }
}

void MenuPageLayout::calculateRow(int& row, int& column, int index) const {
    int rows, columns;
    calculateGridRows(rows, columns);
    row = index / columns;
    column = index % columns;
}

Rect MenuPageLayout::getMovieRect(int index) const {
    int rows, columns, row, column;
    calculateGridRows(rows, columns);
    calculateRow(row, column, index);

    const double cellWidth = truncate32(usable.width / columns);
    const double cellHeight = truncate32(usable.height / rows);
    Rect cell{column * cellWidth + usable.x, usable.y + usable.height - (row + 1) * cellHeight, cellWidth,
              cellHeight};

    // Too tall for its width: shrink, staying in the vertical middle of its grid slot.
    if (kMaxHeightRatio * cellHeight > cellWidth) {
        cell.height = cellWidth / kMaxHeightRatio;
        cell.y += roundFloat((cellHeight - cellWidth / kMaxHeightRatio) * 0.5, 1);
    }

    double dx = 0;
    const int partial = movieCount % columns;
    if (row == rows - 1 && partial != 0)
        dx = truncate32((usable.width - truncate32(partial * cellWidth)) * 0.5); // centre the last row
    if (nDropRow >= 0 && row == nDropRow) {
        if (column == nDropCol) dx += kDropGap;
        if (column == nDropCol - 1) dx -= kDropGap;
    }
    cell.x += dx;

    // Too wide for its height: narrow it about its centre.
    if (cell.width > kMaxWidthRatio * cell.height) {
        const double inset = (cell.width - kMaxWidthRatio * cell.height) * 0.5;
        cell.x += inset;
        cell.width -= 2 * inset;
    }
    return cell;
}

Rect MenuPageLayout::getTitleRectForBounds(const Rect& bounds) const {
    if (!bShowMovieTitles) return {};
    const Rect cell = getMovieRect(0);
    // A page without usable area has cells of no height: the strip has none either.
    const double height = cell.height > 0 ? bounds.height / cell.height * movieTitleHeight : 0;
    Rect strip = roundRect({bounds.x, bounds.y, bounds.width, height}, 1);
    strip.x += 10;
    strip.width -= 20;
    return strip;
}

Rect MenuPageLayout::getThumbRectForBounds(const Rect& bounds, const Size& thumbSize) const {
    const Rect strip = getTitleRectForBounds(bounds);
    double bottom, available;
    if (isEmptyRect(strip)) {
        bottom = bounds.y + 20;
        available = bounds.height - 30;
    } else {
        bottom = roundFloat(strip.y + strip.height + 10, 1);
        available = roundFloat(bounds.y + bounds.height - 15 - bottom, 1);
    }
    const double aspect = thumbSize.width > 0 && thumbSize.height > 0 ? thumbSize.width / thumbSize.height
                                                                      : kThumbSize.width / kThumbSize.height;
    double width, height;
    if (available * aspect > bounds.width - 80) {
        width = roundFloat(bounds.width - 80, 1);
        height = roundFloat(width / aspect, 1);
    } else {
        width = roundFloat(available * aspect, 1);
        height = available;
    }
    return {bounds.x + roundFloat((bounds.width - width) * 0.5, 1), bottom, width, height};
}

Point MenuPageLayout::getInsertPoint() const {
    if (nDropRow < 0 || nDropCol < 0) return {};
    int rows, columns;
    calculateGridRows(rows, columns);
    auto rightOf = [](const Rect& cell) { return Point{cell.maxX() + kDropGap, cell.midY()}; };

    if (nDropCol == 0) {
        const Rect cell = getMovieRect(nDropRow * columns);
        return {cell.x - kDropGap, cell.midY()};
    }
    if (nDropCol >= columns) return rightOf(getMovieRect(nDropRow * columns + columns - 1));
    const int k = nDropRow * columns + nDropCol;
    if (k < movieCount) {
        const Rect after = getMovieRect(k);
        const Rect before = getMovieRect(k - 1);
        return {after.x + (before.maxX() - after.x) / 2, after.midY()};
    }
    return rightOf(getMovieRect(movieCount - 1));
}

void MenuPageLayout::getJoinButtonsFor(int button, int& up, int& down, int& left, int& right) const {
    int row, column, rows, columns;
    calculateGridRows(rows, columns);
    calculateRow(row, column, button - 1);
    const int n = movieCount;
    up = std::max((row - 1) * columns + column + 1, 1);
    down = std::min((row + 1) * columns + column + 1, n);
    left = std::max(button - 1, 1);
    right = std::min(button + 1, n);
}
