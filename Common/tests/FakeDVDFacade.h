// A framework facade that records what the production hands it and answers its two writes as the
// test decides: at once, with an error, or held (the ISO write until a cancel, the DVD write until
// the test lets it go, since a VIDEO_TS write is never interrupted).
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>

#include "DVDFacade.h"
#include "Error.h"
#include "FakeMovieConverter.h"

namespace test {

class FakeDVDFacade : public DVDFacade {
public:
    struct VOB {
        QString path;
        int vts, index, format, ratio, size, audioCodec, sampleRate;
    };
    struct Button {
        Rect rect;
        int vts, playVTS, playIndex;
    };
    struct Joins {
        int vts, button, up, down, left, right;
    };
    // What every facade made by the factory below shares with the test.
    struct Record {
        std::mutex lock;
        std::condition_variable changed;
        Answer dvdAnswer = Answer::Succeed;
        Answer isoAnswer = Answer::Succeed;
        Error dvdError{"Domain", 1, {{Error::kFrameworkTextKey, "Disk full writing VTS_01_1.VOB"}}};
        Error isoError{
            "Domain", 2, {{Error::kFrameworkTextKey, "mkisofs: Unable to make a DVD-Video image"}}};
        qint64 isoBytes = 10 * 2048 + 100; // what a good ISO write leaves
        bool throwOnButton = false;
        std::function<void()> onStartWriteDVD; // on the production thread, before the answer
        // Replaces the fake's own writing of the ISO image (a real mkisofs, say); answers the error.
        std::function<std::optional<Error>(const QString& iso, const QString& root)> writeISO;

        int made = 0;
        bool autoStart = false;
        std::vector<VOB> menus, titles;
        std::vector<Button> buttons;
        std::vector<Joins> joins;
        QImage highlight;
        Rect highlightRect;
        ColourTable colours;
        std::array<double, 16> alphas{};
        QString volumeName;
        QString dvdFolder;
        QString isoPath, isoRoot;
        QStringList filesAtWrite; // the DVD folder's parent when the DVD write started
        int cancels = 0;
        bool dvdHeld = false;
        bool isoHeld = false;

        // Lets a held DVD write end, with the record's error when `fail`.
        void releaseDVD(bool fail = false) {
            std::lock_guard guard(lock);
            releaseFail = fail;
            released = true;
            changed.notify_all();
        }

        bool released = false;
        bool releaseFail = false;
    };

    FakeDVDFacade(Delegate& delegate_, std::shared_ptr<Record> record_)
        : delegate(delegate_), record(std::move(record_)) {
        std::lock_guard guard(record->lock);
        ++record->made;
    }
    ~FakeDVDFacade() override {
        for (std::thread* thread : {&dvdThread, &isoThread})
            if (thread->joinable()) thread->join();
    }

    static std::function<std::unique_ptr<DVDFacade>(Delegate&)>
    factory(const std::shared_ptr<Record>& record) {
        return [record](Delegate& delegate) { return std::make_unique<FakeDVDFacade>(delegate, record); };
    }

    void setAutoStart(bool autoStart) override {
        std::lock_guard guard(record->lock);
        record->autoStart = autoStart;
    }
    void addMenuVOB(const QString& path, int vts, int format, int ratio, int size, int audioCodec,
                    int sampleRate) override {
        std::lock_guard guard(record->lock);
        record->menus.push_back({path, vts, 0, format, ratio, size, audioCodec, sampleRate});
    }
    void addTitleVOB(const QString& path, int vts, int index, int format, int ratio, int size, int audioCodec,
                     int sampleRate) override {
        std::lock_guard guard(record->lock);
        record->titles.push_back({path, vts, index, format, ratio, size, audioCodec, sampleRate});
    }
    int addMenuButton(const Rect& rect, int vts, int playVTS, int playIndex) override {
        std::lock_guard guard(record->lock);
        if (record->throwOnButton) throw std::runtime_error("Button does not exist");
        record->buttons.push_back({rect, vts, playVTS, playIndex});
        return int(record->buttons.size());
    }
    void setButtonJoins(int vts, int button, int up, int down, int left, int right) override {
        std::lock_guard guard(record->lock);
        record->joins.push_back({vts, button, up, down, left, right});
    }
    void addMenuSubPicture(const QImage& image, const Rect& rect, int, const ColourTable& colours,
                           const std::array<double, 16>& alphas) override {
        std::lock_guard guard(record->lock);
        record->highlight = image;
        record->highlightRect = rect;
        record->colours = colours;
        record->alphas = alphas;
    }
    void setVolumeName(const QString& name) override {
        std::lock_guard guard(record->lock);
        record->volumeName = name;
    }

    void startWriteDVD(const QString& folder) override {
        std::function<void()> hook;
        {
            std::lock_guard guard(record->lock);
            record->dvdFolder = folder;
            record->filesAtWrite = QDir(folder + "/..").entryList(QDir::Files);
            hook = record->onStartWriteDVD;
        }
        if (hook) hook();
        dvdThread = std::thread([this] {
            std::unique_lock guard(record->lock);
            bool fail = record->dvdAnswer == Answer::Fail;
            if (record->dvdAnswer == Answer::Hold) {
                record->dvdHeld = true;
                record->changed.notify_all();
                record->changed.wait(guard, [&] { return record->released; });
                fail = record->releaseFail;
            }
            if (!fail) QDir().mkpath(record->dvdFolder + "/VIDEO_TS");
            const Error error = record->dvdError;
            guard.unlock();
            delegate.finishedWrite(*this, fail ? &error : nullptr);
        });
    }
    void startWriteISO(const QString& isoPath, const QString& root) override {
        stage = kStageISO;
        {
            std::lock_guard guard(record->lock);
            record->isoPath = isoPath;
            record->isoRoot = root;
        }
        isoThread = std::thread([this, isoPath, root] {
            std::unique_lock guard(record->lock);
            std::optional<Error> error;
            if (record->isoAnswer == Answer::Hold) {
                QFile(isoPath).open(QIODevice::WriteOnly); // a partial image, as mkisofs leaves one
                record->isoHeld = true;
                record->changed.notify_all();
                record->changed.wait(guard, [&] { return cancelled; });
                error = record->isoError;
            } else if (record->isoAnswer == Answer::Fail) {
                error = record->isoError;
            } else if (record->writeISO) {
                auto write = record->writeISO;
                guard.unlock();
                error = write(isoPath, root);
                guard.lock();
            } else {
                QFile file(isoPath);
                if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(record->isoBytes, 'i'));
            }
            guard.unlock();
            stage = kStageISODone;
            delegate.finishedISO(*this, error ? &*error : nullptr);
        });
    }
    void getWriteStage(int& stage_, double& progress) const override {
        stage_ = stage;
        progress = stage == kStageISODone ? 1.0 : 0.25;
    }
    void cancel() override {
        std::lock_guard guard(record->lock);
        ++record->cancels;
        cancelled = true;
        record->changed.notify_all();
    }
    QString logs() const override { return "fake framework log"; }

private:
    Delegate& delegate;
    std::shared_ptr<Record> record;
    std::atomic<int> stage{0};
    bool cancelled = false; // under record->lock
    std::thread dvdThread;
    std::thread isoThread;
};

} // namespace test
