// The arithmetic of the menu page: the grid of movie cells inside the template's usable area, the
// title strip and thumbnail inside a cell, the drop gap and marker while files are dragged over the
// page, and the remote-control neighbours of each title's button. A plain value in page units
// (origin at the bottom left, y up), so a renderer on another thread can hold a consistent copy.
//
// Movies count from 0 in project order and stand in row i / C, column i mod C, rows from the top;
// DVD buttons count from 1 (movie i is button i + 1).
#pragma once

#include "SizeCalc.h"

struct MenuPageLayout {
    // The aspect that every caller lays thumbnails out for: 16:9.
    static constexpr Size kThumbSize{1920, 1080};
    // How far the two cells beside a pending drop move apart, each way.
    static constexpr double kDropGap = 70;
    // A cell is at most this many times as wide as high, and at most 1 / kMaxHeightRatio as high.
    static constexpr double kMaxWidthRatio = 1.8777777777777778;
    static constexpr double kMaxHeightRatio = 1.6;

    Rect usable;                 // "usable" of the variant
    double movieTitleHeight = 0; // "movietext.height" of the variant
    int movieCount = 0;
    int nDropRow = -1; // grid row and column of a pending drop, -1 for none
    int nDropCol = -1;
    bool bShowMovieTitles = false;

    void calculateGridRows(int& rows, int& columns) const;
    void calculateRow(int& row, int& column, int index) const;
    Rect getMovieRect(int index) const;
    // The title strip along the bottom of a cell b (in any scale), zero when titles are hidden.
    Rect getTitleRectForBounds(const Rect& bounds) const;
    // The thumbnail of a thumbSize aspect inside a cell b, centred across, standing above the strip.
    Rect getThumbRectForBounds(const Rect& bounds, const Size& thumbSize) const;
    // Centre of the drop marker, (0, 0) when no drop is pending.
    Point getInsertPoint() const;
    // The buttons reached by up, down, left and right from `button` (from 1), each within 1..n.
    void getJoinButtonsFor(int button, int& up, int& down, int& left, int& right) const;
};
