// A burner whose medium, write and states the test decides, through a script it keeps.
#pragma once

#include <mutex>

#include <QFile>

#include "BurnSession.h"
#include "BurnerService.h"

namespace test {

struct BurnScript {
    std::mutex lock;
    std::optional<MediaStatus> medium = MediaStatus{2295104, {11080}}; // a blank single-layer disc
    bool refuseStart = false;
    QString refusal = "no disc in the drive";
    bool writeFails = false;
    QString failure = "write error at sector 4711";
    BurnStatus status;      // what status() answers once the write has started; Idle ends it
    bool holdWrite = false; // keep the state until the test sets it to Idle
    // What the test reads back.
    QString writtenImage;
    QByteArray writtenBytes;
    int opened = 0;
    int released = 0;
    int cancels = 0;

    void setState(BurnStatus::State state, qint64 sector = 0, qint64 sectors = 0, const QString& name = {}) {
        std::lock_guard guard(lock);
        status = {state, name, sector, sectors};
    }
};

class FakeBurnSession : public BurnSession {
public:
    FakeBurnSession(QString address_, std::shared_ptr<BurnScript> script_)
        : address_(std::move(address_)), script(std::move(script_)) {}
    ~FakeBurnSession() override {
        std::lock_guard guard(script->lock);
        ++script->released;
    }

    QString address() const override { return address_; }
    std::optional<MediaStatus> mediaStatus() override {
        std::lock_guard guard(script->lock);
        return script->medium;
    }
    QString statusText() override { return "{address = " + address_ + "; medium = fake}"; }
    qint64 overwritableBlocks() override { return 0; }
    bool startWrite(const QString& imagePath, int, QString& reason) override {
        std::lock_guard guard(script->lock);
        if (script->refuseStart) {
            reason = script->refusal;
            return false;
        }
        script->writtenImage = imagePath;
        QFile image(imagePath);
        if (image.open(QIODevice::ReadOnly)) script->writtenBytes = image.readAll();
        started = true;
        if (!script->holdWrite) script->status = {};
        return true;
    }
    BurnStatus status() override {
        std::lock_guard guard(script->lock);
        return started ? script->status : BurnStatus{};
    }
    void cancel() override {
        std::lock_guard guard(script->lock);
        ++script->cancels;
        script->status = {};
    }
    bool wroteWell(QString& reason) override {
        std::lock_guard guard(script->lock);
        if (!script->writeFails) return true;
        reason = script->failure;
        return false;
    }

private:
    QString address_;
    std::shared_ptr<BurnScript> script;
    bool started = false;
};

class FakeBurningService : public BurnerService {
public:
    explicit FakeBurningService(std::shared_ptr<BurnScript> script_) : script(std::move(script_)) {}
    QList<BurnerDevice> scanDrives() override { return {}; }
    std::optional<MediaStatus> mediaStatus(const QString&) override { return std::nullopt; }
    std::unique_ptr<BurnSession> openBurn(const QString& address, bool, QString&) override {
        {
            std::lock_guard guard(script->lock);
            ++script->opened;
        }
        return std::make_unique<FakeBurnSession>(address, script);
    }

private:
    std::shared_ptr<BurnScript> script;
};

} // namespace test
