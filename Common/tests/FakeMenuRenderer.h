// A motion-menu renderer whose run the test decides: it writes a small file, fails, or holds until
// it is cancelled. Its thumbnail rectangles are the test's, or else those of the template's layout.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include <QFile>

#include "DVDProject.h"
#include "FakeMovieConverter.h"
#include "MenuRenderer.h"
#include "MenuTemplateMulti.h"

namespace test {

class FakeMenuRenderer : public MenuRenderer {
public:
    // What every renderer made by the factory below shares with the test.
    struct Record {
        std::mutex lock;
        std::condition_variable changed;
        Answer answer = Answer::Succeed;
        std::vector<Rect> thumbRects;              // empty: from the template's layout
        std::function<void()> onMakeMovie;         // called as the run starts, on the production thread
        std::function<void(const QString&)> write; // makes the menu file; a small file when empty
        int made = 0;
        int runs = 0;
        int cancels = 0;
        bool running = false;
        bool ntsc = false;
        double menuLength = 0;
        QString path;
        double progress = 0;
        bool released = false;

        // Lets a held run end well.
        void release() {
            std::lock_guard guard(lock);
            released = true;
            changed.notify_all();
        }
        void setProgress(double value) {
            std::lock_guard guard(lock);
            progress = value;
        }
    };

    explicit FakeMenuRenderer(std::shared_ptr<Record> record_) : record(std::move(record_)) {
        std::lock_guard guard(record->lock);
        ++record->made;
    }

    static std::function<std::unique_ptr<MenuRenderer>()> factory(const std::shared_ptr<Record>& record) {
        return [record] { return std::make_unique<FakeMenuRenderer>(record); };
    }

    void setBNTSC(bool ntsc) override {
        std::lock_guard guard(record->lock);
        record->ntsc = ntsc;
    }
    void setMenuLength(double seconds) override {
        std::lock_guard guard(record->lock);
        record->menuLength = seconds;
    }
    void setMtemplate(const std::shared_ptr<MenuTemplateMulti>& menuTemplate_) override {
        menuTemplate = menuTemplate_;
    }
    bool makeMovie(const QString& path, const DVDProject& project) override {
        std::function<void()> hook;
        {
            std::lock_guard guard(record->lock);
            ++record->runs;
            record->path = path;
            record->running = true;
            hook = record->onMakeMovie;
        }
        if (hook) hook();
        const bool ntsc = [&] {
            std::lock_guard guard(record->lock);
            return record->ntsc;
        }();
        // Thumbnails as the real renderer places them: the layout's, mapped to the frame, snapped even.
        const Rect frame{0, 0, 720, ntsc ? 480.0 : 576.0};
        if (menuTemplate) {
            menuTemplate->setMovieCount(project.movieCount());
            const Rect base = rectFromSize(menuTemplate->getBaseSize());
            for (int i = 0; i < project.movieCount(); ++i)
                layoutRects.push_back(
                    roundRect(moveRect(menuTemplate->getMovieThumbRect(i), base, frame), 2));
        }

        std::unique_lock guard(record->lock);
        bool made = false;
        if (record->answer == Answer::Hold) {
            record->changed.notify_all();
            record->changed.wait(guard, [&] { return cancelled || record->released; });
        }
        if (record->answer == Answer::Succeed || (record->answer == Answer::Hold && record->released)) {
            if (record->write) {
                auto write = record->write;
                guard.unlock();
                write(path);
                guard.lock();
            } else {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(2048, '\0'));
            }
            made = true;
            record->progress = 1.0;
        }
        record->running = false;
        record->changed.notify_all();
        return made && !cancelled;
    }
    double getProgress() const override {
        std::lock_guard guard(record->lock);
        return record->progress;
    }
    void cancel() override {
        std::lock_guard guard(record->lock);
        ++record->cancels;
        cancelled = true;
        record->changed.notify_all();
    }
    Rect getThumbRect(int index) const override {
        std::lock_guard guard(record->lock);
        const std::vector<Rect>& rects = record->thumbRects.empty() ? layoutRects : record->thumbRects;
        return index >= 0 && size_t(index) < rects.size() ? rects[size_t(index)] : Rect{};
    }

private:
    std::shared_ptr<Record> record;
    std::shared_ptr<MenuTemplateMulti> menuTemplate;
    std::vector<Rect> layoutRects;
    bool cancelled = false; // under record->lock
};

} // namespace test
