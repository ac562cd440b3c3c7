// The launch counter: every launch raises the stored "run-count2" by one.
#pragma once

#include <QtGlobal>

class Settings;

class ReviewManager {
public:
    // Counts this launch: the stored count (0 when absent or not an integer) plus one is stored.
    explicit ReviewManager(Settings& settings);

    // Asked when a burn starts; it has no visible effect.
    void testReview() {}

    // The count as stored; 0 when absent or not an integer.
    static qint64 launchCount(const Settings& settings);
};
