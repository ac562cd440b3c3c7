// One burn on a drive held for it: the medium asked through the held handle, the image written as
// one data track, its state while it runs and its outcome. Destroying the session releases the
// drive (after stopping a write that still runs).
#pragma once

#include <optional>

#include <QString>

#include "BurnerService.h"

// What the drive is doing, as libburn reports it.
struct BurnStatus {
    enum class State {
        Idle, // nothing runs: the write has ended or never started
        Spawning,
        Grabbing,
        Reading,
        Writing,
        WritingLeadIn,
        WritingLeadOut,
        WritingPreGap,
        ClosingTrack,
        ClosingSession,
        Erasing,
        Formatting,
        ReadingSync,
        WritingSync,
    };
    State state = State::Idle;
    QString stateName;  // libburn's name of the state, e.g. "BURN_DRIVE_ERASING"
    qint64 sector = 0;  // sectors written so far
    qint64 sectors = 0; // sectors to write; 0 when not known
};

// Every call is safe from any thread and goes through the burner service's lock.
class BurnSession {
public:
    virtual ~BurnSession() = default;

    virtual QString address() const = 0;
    // The medium now in the held drive; nullopt with no medium or no answer.
    virtual std::optional<MediaStatus> mediaStatus() = 0;
    // What the drive and its medium say of themselves, one line for the log.
    virtual QString statusText() = 0;
    // Blocks that could be written from the start of an overwriteable medium; 0 for others.
    virtual qint64 overwritableBlocks() = 0;

    // Starts writing the image file as one data track, in the write mode the medium allows, at
    // `speed` kB/s (0: the fastest). Returns at once; false with the reason when it cannot start.
    virtual bool startWrite(const QString& imagePath, int speed, QString& reason) = 0;
    virtual BurnStatus status() = 0;
    // Asks a running write to stop; its end is then seen through status().
    virtual void cancel() = 0;
    // After the write has ended: whether it went well, else libburn's reason.
    virtual bool wroteWell(QString& reason) = 0;
};
