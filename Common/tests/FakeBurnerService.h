// A burner service whose drives and media the test decides.
#pragma once

#include <map>
#include <mutex>

#include "BurnerService.h"

namespace test {

class FakeBurnerService : public BurnerService {
public:
    static BurnerDevice drive(const QString& address, const QString& product = "DVD-RW DRU-820A") {
        return {address, "SONY", product, "1.0a", nullptr};
    }

    void setDrives(const QList<BurnerDevice>& drives_) {
        std::lock_guard guard(lock);
        drives = drives_;
    }
    void setMedium(const QString& address, const std::optional<MediaStatus>& medium) {
        std::lock_guard guard(lock);
        media[address] = medium;
    }

    QList<BurnerDevice> scanDrives() override {
        std::lock_guard guard(lock);
        QList<BurnerDevice> present = drives;
        for (BurnerDevice& device : present)
            device.service = shared_from_this();
        return present;
    }
    std::optional<MediaStatus> mediaStatus(const QString& address) override {
        std::lock_guard guard(lock);
        auto found = media.find(address);
        return found == media.end() ? std::nullopt : found->second;
    }

private:
    std::mutex lock;
    QList<BurnerDevice> drives;
    std::map<QString, std::optional<MediaStatus>> media;
};

} // namespace test
