// A movie converter whose facts and answers the test decides. Answers come on threads of the
// fake, as the real converter's do, and the fake joins them before it goes.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QFile>
#include <QImage>
#include <QString>

#include "Error.h"
#include "MovieConverter.h"
#include "MovieConverterDelegate.h"

namespace test {

struct MovieFacts {
    int videoStreams = 1;
    int audioStreams = 1;
    int width = 720;
    int height = 480;
    double dar = 0.5625;
    double par = 32.0 / 27.0;
    double fps = 30000.0 / 1001.0;
    QString videoCodec = "mpeg2video";
    QString audioCodec = "ac3";
    double duration = 3.0;
};

// What a fake does when a job starts.
enum class Answer {
    Succeed, // answer at once (a thumbnail or a title is written first)
    Fail,    // answer at once with the fake's error for that job
    Hold,    // wait for the test (answerHeld) or, for a conversion, for cancelConversion
};

class FakeMovieConverter : public MovieConverter {
public:
    explicit FakeMovieConverter(MovieConverterDelegate& delegate_, MovieFacts facts_ = {})
        : delegate(delegate_), facts(std::move(facts_)) {}
    ~FakeMovieConverter() override {
        std::vector<std::thread> running;
        {
            std::lock_guard guard(lock);
            running.swap(threads);
        }
        for (std::thread& thread : running)
            thread.join();
    }

    static Error error(const QString& reason, int code = 1) {
        return Error{"Converter", code, {{Error::kReasonKey, reason}}};
    }

    // ---- Set by the test before the jobs start ----
    Answer readAnswer = Answer::Succeed;
    Answer thumbnailAnswer = Answer::Succeed;
    Answer conversionAnswer = Answer::Succeed;
    Error readError = error("cannot read");
    Error thumbnailError = error("cannot make a still");
    Error conversionError = error("cannot convert");
    Error cancelError = error("cancelled", 5);
    bool writeStill = true;             // a successful thumbnail writes a PNG first
    std::function<void()> onStartMatch; // on the caller's thread, as a conversion starts

    // Answers the held job of that kind (an error when given).
    void answerHeld(const std::optional<Error>& withError = std::nullopt) {
        std::function<void(const Error*)> job;
        {
            std::lock_guard guard(lock);
            job = std::move(held);
            held = nullptr;
        }
        if (!job) return;
        later([job, withError] { job(withError ? &*withError : nullptr); });
    }
    bool holding() const {
        std::lock_guard guard(lock);
        return bool(held);
    }

    // ---- What the test reads back ----
    QString readPath() const {
        std::lock_guard guard(lock);
        return readPath_;
    }
    QString thumbnailPath() const {
        std::lock_guard guard(lock);
        return thumbnailPath_;
    }
    std::map<QString, QString> overrides() const {
        std::lock_guard guard(lock);
        return overrides_;
    }
    int videoBitrate() const {
        std::lock_guard guard(lock);
        return bitrate;
    }
    QStringList matches() const { // "preset|folder|name" of each startMatch
        std::lock_guard guard(lock);
        return matches_;
    }
    int cancelCount() const {
        std::lock_guard guard(lock);
        return cancels;
    }
    void setProgress(double value) {
        std::lock_guard guard(lock);
        progress = value;
    }

    // ---- MovieConverter ----
    void startRead(const QString& path) override {
        {
            std::lock_guard guard(lock);
            readPath_ = path;
        }
        start(readAnswer, readError, [this](const Error* e) { delegate.finishedRead(*this, e); });
    }
    int videoStreamCount() const override { return facts.videoStreams; }
    int audioStreamCount() const override { return facts.audioStreams; }
    int videoWidth(int) const override { return facts.width; }
    int videoHeight(int) const override { return facts.height; }
    double videoDAR(int) const override { return facts.dar; }
    double videoPAR(int) const override { return facts.par; }
    double videoFPS(int) const override { return facts.fps; }
    QString videoCodec(int) const override { return facts.videoCodec; }
    QString audioCodec(int) const override { return facts.audioCodec; }
    double getDuration() const override { return facts.duration; }

    void startThumbnail(const QString& pngPath) override {
        {
            std::lock_guard guard(lock);
            thumbnailPath_ = pngPath;
        }
        if (thumbnailAnswer == Answer::Succeed && writeStill) {
            QImage still(64, 36, QImage::Format_RGB32);
            still.fill(Qt::blue);
            still.save(pngPath, "PNG");
        }
        start(thumbnailAnswer, thumbnailError,
              [this](const Error* e) { delegate.finishedThumbnail(*this, e); });
    }

    bool setOverride(const QString& value, const QString& name) override {
        std::lock_guard guard(lock);
        overrides_[name] = value;
        return true;
    }
    void setVideoBitrate(int kbitPerSecond) override {
        std::lock_guard guard(lock);
        bitrate = kbitPerSecond;
    }
    void startMatch(const QString& preset, const QString& folder, const QString& name) override {
        if (onStartMatch) onStartMatch();
        const QString output = folder + '/' + name + ".vob";
        {
            std::lock_guard guard(lock);
            matches_ << preset + '|' + folder + '|' + name;
            finalFile.clear();
        }
        auto answer = [this, output](const Error* e) {
            if (!e) {
                QFile file(output);
                if (file.open(QIODevice::WriteOnly)) file.write(QByteArray(2048, '\0'));
                std::lock_guard guard(lock);
                finalFile = output;
                progress = 1.0;
            }
            delegate.finishedConversion(*this, e);
        };
        start(conversionAnswer, conversionError, answer, true);
    }
    QString getFinalFile() const override {
        std::lock_guard guard(lock);
        return finalFile;
    }
    double getProgress() const override {
        std::lock_guard guard(lock);
        return progress;
    }
    void cancelConversion() override {
        std::function<void(const Error*)> job;
        {
            std::lock_guard guard(lock);
            ++cancels;
            if (holdingConversion) {
                job = std::move(held);
                held = nullptr;
                holdingConversion = false;
            }
        }
        if (job) {
            const Error cancelled = cancelError;
            later([job, cancelled] { job(&cancelled); });
        }
    }

private:
    void start(Answer answer, const Error& failure, std::function<void(const Error*)> job,
               bool conversion = false) {
        if (answer == Answer::Hold) {
            std::lock_guard guard(lock);
            held = std::move(job);
            holdingConversion = conversion;
            return;
        }
        const std::optional<Error> e = answer == Answer::Fail ? std::optional<Error>(failure) : std::nullopt;
        later([job, e] { job(e ? &*e : nullptr); });
    }
    void later(std::function<void()> work) {
        std::lock_guard guard(lock);
        threads.emplace_back(std::move(work));
    }

    MovieConverterDelegate& delegate;
    const MovieFacts facts;
    mutable std::mutex lock;
    std::vector<std::thread> threads;
    std::function<void(const Error*)> held;
    bool holdingConversion = false;
    QString readPath_;
    QString thumbnailPath_;
    std::map<QString, QString> overrides_;
    int bitrate = 0;
    QStringList matches_;
    QString finalFile;
    double progress = 0;
    int cancels = 0;
};

// Makes fakes for a maker and keeps a handle on each, in the order they were made.
class FakeConverterFactory {
public:
    // Facts of the next converters, in order; MovieFacts{} once they run out.
    std::vector<MovieFacts> facts;
    // Called on each new fake before it is handed out, to set its answers.
    std::function<void(FakeMovieConverter&)> prepare;

    std::function<std::shared_ptr<MovieConverter>(MovieConverterDelegate&)> factory() {
        return [this](MovieConverterDelegate& delegate) {
            const size_t n = made.size();
            auto fake =
                std::make_shared<FakeMovieConverter>(delegate, n < facts.size() ? facts[n] : MovieFacts{});
            if (prepare) prepare(*fake);
            made.push_back(fake);
            return fake;
        };
    }
    // The n-th fake made; null when it is gone.
    std::shared_ptr<FakeMovieConverter> at(size_t n) const {
        return n < made.size() ? made[n].lock() : nullptr;
    }
    size_t count() const { return made.size(); }

private:
    std::vector<std::weak_ptr<FakeMovieConverter>> made;
};

} // namespace test
