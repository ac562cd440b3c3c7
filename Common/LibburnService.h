// The burners of this machine through libburn.
#pragma once

#include <QStringList>

#include "BurnerService.h"

// libburn is one process-wide library: every instance shares one lock around all libburn calls,
// the library is started with the first instance and finished with the last. A scan invalidates
// every drive handle and refuses while one is held, so drives are grabbed only inside that lock and
// released before it is left: grab, ask, release. The one exception is a burn, which holds its
// drive for as long as it runs: while one does, a scan answers the drives of the scan before.
class LibburnService : public BurnerService {
public:
    // `pseudoDrives`: libburn "stdio:" addresses listed beside the real drives whenever libburn can
    // open them (a file or a device that stands for a burner: tests, disc images).
    explicit LibburnService(const QStringList& pseudoDrives = {});
    ~LibburnService() override;
    LibburnService(const LibburnService&) = delete;
    LibburnService& operator=(const LibburnService&) = delete;

    QList<BurnerDevice> scanDrives() override;
    std::optional<MediaStatus> mediaStatus(const QString& address) override;
    std::unique_ptr<BurnSession> openBurn(const QString& address, bool eject, QString& reason) override;
    // Drives held by burns in this process now.
    static int drivesHeldForBurns();

private:
    bool started = false;
    QStringList pseudoDrives;
    QList<BurnerDevice> lastDrives; // answered while a burn holds a drive
    QString lastMessages;           // libburn's complaints are logged only when they change, scans repeat
};
