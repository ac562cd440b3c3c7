// Announces burners as they come and go. The drives have no hot-plug notice of their own, so the
// monitor rescans on a timer, compares the drives by address and posts "device appeared" and
// "device disappeared" on the main thread, with itself as sender and the drive under "device"
// beside what describes it. The first scan announces the drives already present.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <QList>

#include "BurnerDevice.h"

class BurnerService;
class NotificationCenter;

class BurnerMonitor {
public:
    static constexpr char kDeviceAppearedNotification[] = "DRDeviceAppearedNotification";
    static constexpr char kDeviceDisappearedNotification[] = "DRDeviceDisappearedNotification";
    static constexpr char kDeviceKey[] = "device";
    static constexpr std::chrono::milliseconds kScanInterval{3000};

    BurnerMonitor(std::shared_ptr<BurnerService> service, NotificationCenter& center);
    // Stops the scanning thread and waits for it.
    ~BurnerMonitor();
    BurnerMonitor(const BurnerMonitor&) = delete;
    BurnerMonitor& operator=(const BurnerMonitor&) = delete;

    // Starts the scanning thread: a scan at once, then one every `interval`.
    void start(std::chrono::milliseconds interval = kScanInterval);
    // One scan, now, on the calling thread; the notifications follow on the main thread.
    void rescan();

private:
    void run(std::chrono::milliseconds interval);

    std::shared_ptr<BurnerService> service;
    NotificationCenter& center;

    std::mutex scanLock; // one scan at a time; guards `known`
    QList<BurnerDevice> known;
    bool scannedOnce = false;

    std::mutex stopLock;
    std::condition_variable stopSignal;
    bool stopping = false;
    std::thread worker;
};
