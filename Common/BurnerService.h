// What the application asks of the system's burners: which drives there are and what medium each
// holds. LibburnService answers for the real drives; tests give a fake.
#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "BurnerDevice.h"

class BurnSession;

struct MediaStatus {
    static constexpr qint64 kBlockSize = 2048;

    qint64 freeBlocks = 0; // 2048-byte blocks that can still be written; 0 on a full medium
    QList<int> burnSpeeds; // write speeds the medium allows, in kB/s; empty when it cannot be written
};

// Held by std::shared_ptr: the devices it lists keep a reference to it. Every call is safe from any
// thread and may block for as long as the drive takes to answer.
class BurnerService : public std::enable_shared_from_this<BurnerService> {
public:
    virtual ~BurnerService() = default;
    // The drives present now, each with its `service` set to this one. Empty when there are none or
    // the drives cannot be reached (the reason is logged).
    virtual QList<BurnerDevice> scanDrives() = 0;
    // The medium in the drive at `address`; nullopt with no medium, or when the drive cannot be
    // reached or does not answer.
    virtual std::optional<MediaStatus> mediaStatus(const QString& address) = 0;
    // Holds the drive at `address` for a burn until the session goes; null with the reason (which
    // names the drive) when it cannot be held. A service that cannot burn answers null.
    virtual std::unique_ptr<BurnSession> openBurn(const QString& address, bool eject, QString& reason);
};
