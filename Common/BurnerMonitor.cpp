#include "BurnerMonitor.h"

#include "BurnerService.h"
#include "MarlLog.h"
#include "NotificationCenter.h"

namespace {

constexpr char kNoBurners[] = "No burners found";

QVariantMap userInfoFor(const BurnerDevice& device) {
    QVariantMap info = device.info();
    info.insert(BurnerMonitor::kDeviceKey, QVariant::fromValue(device));
    return info;
}

} // namespace

BurnerMonitor::BurnerMonitor(std::shared_ptr<BurnerService> service_, NotificationCenter& center_)
    : service(std::move(service_)), center(center_) {}

BurnerMonitor::~BurnerMonitor() {
    {
        std::lock_guard guard(stopLock);
        stopping = true;
    }
    stopSignal.notify_all();
    if (worker.joinable()) worker.join();
}

void BurnerMonitor::start(std::chrono::milliseconds interval) {
    if (worker.joinable()) return;
    worker = std::thread([this, interval] { run(interval); });
}

void BurnerMonitor::run(std::chrono::milliseconds interval) {
    std::unique_lock guard(stopLock);
    while (!stopping) {
        guard.unlock();
        rescan();
        guard.lock();
        stopSignal.wait_for(guard, interval, [this] { return stopping; });
    }
}

void BurnerMonitor::rescan() {
    std::lock_guard guard(scanLock);
    const QList<BurnerDevice> present = service ? service->scanDrives() : QList<BurnerDevice>();
    for (const BurnerDevice& device : present) {
        if (!known.contains(device))
            center.postOnMain(kDeviceAppearedNotification, this, userInfoFor(device));
    }
    for (const BurnerDevice& device : known) {
        if (!present.contains(device))
            center.postOnMain(kDeviceDisappearedNotification, this, userInfoFor(device));
    }
    if (present.isEmpty() && (!scannedOnce || !known.isEmpty())) appLog("%s", kNoBurners);
    known = present;
    scannedOnce = true;
}
