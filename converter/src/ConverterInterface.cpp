#include "ConverterInterface.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "ChildProcess.h"
#include "ConversionOverrides.h"
#include "FFmpegArguments.h"
#include "MediaReader.h"
#include "MovieStill.h"

namespace {

constexpr const char* kDefaultFFmpeg = MovieStill::kDefaultFFmpeg;
constexpr std::string_view kProgressKey = "out_time_us=";

ConverterError makeError(int code, const std::string& reason, const std::string& file) {
    ConverterError error;
    error.code = code;
    error.userInfo[kConverterReasonKey] = reason;
    if (!file.empty()) error.userInfo[kConverterFileKey] = file;
    return error;
}

// Microseconds of output written, from one line of ffmpeg's -progress output.
bool progressMicroseconds(std::string_view line, int64_t& microseconds) {
    if (line.substr(0, kProgressKey.size()) != kProgressKey) return false;
    const char* begin = line.data() + kProgressKey.size();
    const char* end = line.data() + line.size();
    auto [next, status] = std::from_chars(begin, end, microseconds);
    return status == std::errc() && next == end && microseconds >= 0;
}

bool nonEmptyFile(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0;
}

void removeFile(const std::string& path) {
    if (!path.empty()) unlink(path.c_str());
}

// The end of ffmpeg's messages, or what its exit says when it wrote none.
std::string failureText(const ChildProcess::Exit& exit, const std::string& messages) {
    if (!messages.empty()) return "ffmpeg: " + messages;
    if (exit.signal) return "ffmpeg was ended by signal " + std::to_string(exit.signal);
    return "ffmpeg ended with status " + std::to_string(exit.exitCode);
}

} // namespace

struct ConverterInterface::State {
    enum class JobKind { Read, Thumbnail, Conversion };
    struct Job {
        JobKind kind = JobKind::Read;
        std::string source;
        std::string target; // the PNG of a still
        ConversionRequest request;
        std::string ffmpeg;
        bool cancelled = false;
    };

    explicit State(ConverterInterface* owner_, ConverterDelegate* delegate_)
        : owner(owner_), delegate(delegate_) {}

    void workerLoop();
    std::optional<ConverterError> runJob(const Job& job);
    std::optional<ConverterError> read(const std::string& path, const std::atomic<bool>* stop);
    std::optional<ConverterError> ensureRead(const std::string& source, MediaInfo& info);
    std::optional<ConverterError> runThumbnail(const Job& job);
    std::optional<ConverterError> runConversion(const Job& job);
    void answer(JobKind kind, const ConverterError* error);

    ConverterInterface* const owner; // for the delegate calls; never used once stopping is set

    // The converter's one lock: everything below that is not atomic.
    std::mutex lock;
    std::condition_variable changed;

    ConverterDelegate* delegate;
    int callbacksRunning = 0;
    std::thread::id workerId;

    // The file and facts of the last read.
    std::string sourcePath;
    std::string infoPath;
    MediaInfo info;
    bool haveInfo = false;
    std::optional<ConverterError> lastReadError;

    // Settings for the next conversion.
    ConversionOverrides overrides;
    bool videoOnly = false;
    double limit = 0.0;
    int videoKbps = 0;
    std::string ffmpeg = kDefaultFFmpeg;

    std::string finalFile;
    std::atomic<double> progress{0.0};

    std::deque<Job> jobs;
    bool jobRunning = false;
    JobKind runningKind = JobKind::Read;
    bool stopping = false;
    std::atomic<bool> cancelRunning{false};
    std::thread worker;

    // The encoder run of startFFMPEG.
    std::thread encoder;
    bool encoderActive = false;
    bool encoderStarted = false;
    std::optional<ConverterError> encoderResult;
    std::atomic<bool> cancelEncoder{false};
};

void ConverterInterface::State::workerLoop() {
    std::unique_lock<std::mutex> guard(lock);
    while (true) {
        changed.wait(guard, [&] { return stopping || !jobs.empty(); });
        if (stopping) {
            jobs.clear(); // dropped unanswered: the owner is going away
            return;
        }
        Job job = std::move(jobs.front());
        jobs.pop_front();
        jobRunning = true;
        runningKind = job.kind;
        cancelRunning = job.cancelled;
        guard.unlock();

        std::optional<ConverterError> error = runJob(job);
        answer(job.kind, error ? &*error : nullptr);

        guard.lock();
        jobRunning = false;
        changed.notify_all();
    }
}

void ConverterInterface::State::answer(JobKind kind, const ConverterError* error) {
    ConverterDelegate* target = nullptr;
    {
        std::lock_guard<std::mutex> guard(lock);
        if (stopping || !delegate) return;
        target = delegate;
        ++callbacksRunning;
    }
    switch (kind) {
    case JobKind::Read:
        target->finishedRead(*owner, error);
        break;
    case JobKind::Thumbnail:
        target->finishedThumbnail(*owner, error);
        break;
    case JobKind::Conversion:
        target->finishedConversion(*owner, error);
        break;
    }
    std::lock_guard<std::mutex> guard(lock);
    --callbacksRunning;
    changed.notify_all();
}

std::optional<ConverterError> ConverterInterface::State::runJob(const Job& job) {
    switch (job.kind) {
    case JobKind::Read:
        return read(job.source, &cancelRunning);
    case JobKind::Thumbnail:
        return runThumbnail(job);
    case JobKind::Conversion:
        return runConversion(job);
    }
    return std::nullopt;
}

std::optional<ConverterError> ConverterInterface::State::read(const std::string& path,
                                                              const std::atomic<bool>* stop) {
    MediaInfo facts;
    std::string message;
    bool ok = MediaReader::read(path, stop, facts, message);
    std::lock_guard<std::mutex> guard(lock);
    info = facts;
    infoPath = path;
    haveInfo = ok;
    if (ok)
        lastReadError.reset();
    else
        lastReadError = makeError(kConverterReadFailed, message, path);
    return lastReadError;
}

std::optional<ConverterError> ConverterInterface::State::ensureRead(const std::string& source,
                                                                    MediaInfo& facts) {
    if (source.empty()) return makeError(kConverterBadRequest, "No movie file was read before this job", "");
    {
        std::lock_guard<std::mutex> guard(lock);
        if (haveInfo && infoPath == source) {
            facts = info;
            return std::nullopt;
        }
    }
    if (auto error = read(source, &cancelRunning)) return error;
    std::lock_guard<std::mutex> guard(lock);
    facts = info;
    return std::nullopt;
}

std::optional<ConverterError> ConverterInterface::State::runThumbnail(const Job& job) {
    MediaInfo facts;
    if (auto error = ensureRead(job.source, facts)) return error;
    return MovieStill::fromFacts(facts, job.source, job.target, cancelRunning, job.ffmpeg);
}

std::optional<ConverterError> ConverterInterface::State::runConversion(const Job& job) {
    const std::string& source = job.request.source;
    auto cancelled = [&] {
        return makeError(kConverterCancelled, "Conversion of '" + source + "' cancelled", source);
    };
    progress = 0.0;
    if (cancelRunning) return cancelled();
    MediaInfo facts;
    if (auto error = ensureRead(source, facts)) return error;
    ConversionPlan plan;
    std::string message;
    if (!FFmpegArguments::conversion(facts, job.request, plan, message)) {
        int code = facts.video.empty() ? kConverterNoVideo : kConverterBadRequest;
        return makeError(code, message, source);
    }
    if (!plan.streamed) {
        removeFile(plan.finalPath);
        removeFile(plan.writePath);
    }
    if (cancelRunning) return cancelled();

    ChildProcess child;
    if (!child.spawn(job.ffmpeg, plan.arguments, message))
        return makeError(kConverterToolFailed,
                         "Cannot convert '" + source + "': ffmpeg (" + job.ffmpeg +
                             ") could not be started: " + message,
                         source);
    const double expected = plan.expectedSeconds;
    ChildProcess::Exit exit = child.run(cancelRunning, [&](std::string_view line) {
        int64_t microseconds = 0;
        if (expected > 0.0 && progressMicroseconds(line, microseconds))
            progress = std::clamp(microseconds / 1e6 / expected, 0.0, 1.0);
    });
    auto discard = [&] {
        if (!plan.streamed) removeFile(plan.writePath);
    };
    if (exit.stopped) {
        discard();
        return cancelled();
    }
    // The reader of a frame pipe closes it once it has the frames it wants: for a stream into
    // a pipe that is the normal end, not a failure.
    const std::string messages = child.messages();
    const bool readerLeft =
        plan.streamed && (exit.signal == SIGPIPE || messages.find("Broken pipe") != std::string::npos);
    if ((!exit.exited || exit.exitCode != 0) && !readerLeft) {
        discard();
        return makeError(kConverterToolFailed,
                         "Cannot convert '" + source + "': " + failureText(exit, messages), source);
    }
    if (!plan.streamed) {
        if (!nonEmptyFile(plan.writePath)) {
            discard();
            return makeError(kConverterOutputFailed,
                             "Cannot convert '" + source + "': ffmpeg wrote no output", source);
        }
        if (rename(plan.writePath.c_str(), plan.finalPath.c_str()) != 0) {
            std::string reason = std::strerror(errno);
            discard();
            return makeError(kConverterOutputFailed, "Cannot write '" + plan.finalPath + "': " + reason,
                             source);
        }
    }
    std::lock_guard<std::mutex> guard(lock);
    finalFile = plan.finalPath;
    progress = 1.0;
    return std::nullopt;
}

ConverterInterface::ConverterInterface(ConverterDelegate* delegate)
    : d(std::make_shared<State>(this, delegate)) {}

ConverterInterface::~ConverterInterface() {
    std::thread worker;
    std::thread encoder;
    bool onWorker = false;
    {
        std::unique_lock<std::mutex> guard(d->lock);
        d->stopping = true;
        d->delegate = nullptr;
        d->cancelRunning = true;
        d->cancelEncoder = true;
        d->changed.notify_all();
        onWorker = d->worker.joinable() && std::this_thread::get_id() == d->worker.get_id();
        // A delegate call in progress on the worker ends before the delegate may go.
        if (!onWorker) d->changed.wait(guard, [&] { return d->callbacksRunning == 0; });
        worker = std::move(d->worker);
        encoder = std::move(d->encoder);
    }
    if (encoder.joinable()) encoder.join();
    if (worker.joinable()) {
        // Destroyed from its own callback: the worker holds the state alive and ends as soon as
        // the callback returns, so it is let go instead of joining itself.
        if (onWorker)
            worker.detach();
        else
            worker.join();
    }
}

void ConverterInterface::startRead(const std::string& path) {
    State::Job job;
    job.kind = State::JobKind::Read;
    job.source = path;
    std::lock_guard<std::mutex> guard(d->lock);
    d->sourcePath = path;
    d->jobs.push_back(std::move(job));
    if (!d->worker.joinable()) d->worker = std::thread([state = d] { state->workerLoop(); });
    d->changed.notify_all();
}

bool ConverterInterface::blockingRead(const std::string& path) {
    {
        std::lock_guard<std::mutex> guard(d->lock);
        d->sourcePath = path;
    }
    return !d->read(path, nullptr);
}

std::optional<ConverterError> ConverterInterface::readError() const {
    std::lock_guard<std::mutex> guard(d->lock);
    return d->lastReadError;
}

namespace {

template <typename T, typename Get>
T streamFact(std::mutex& lock, const std::vector<StreamFacts>& streams, int stream, Get get) {
    std::lock_guard<std::mutex> guard(lock);
    if (stream < 0 || static_cast<size_t>(stream) >= streams.size()) return T();
    return get(streams[static_cast<size_t>(stream)]);
}

} // namespace

int ConverterInterface::videoStreamCount() const {
    std::lock_guard<std::mutex> guard(d->lock);
    return static_cast<int>(d->info.video.size());
}

int ConverterInterface::audioStreamCount() const {
    std::lock_guard<std::mutex> guard(d->lock);
    return static_cast<int>(d->info.audio.size());
}

int ConverterInterface::videoWidth(int stream) const {
    return streamFact<int>(d->lock, d->info.video, stream, [](const StreamFacts& s) { return s.width; });
}

int ConverterInterface::videoHeight(int stream) const {
    return streamFact<int>(d->lock, d->info.video, stream, [](const StreamFacts& s) { return s.height; });
}

double ConverterInterface::videoDAR(int stream) const {
    return streamFact<double>(d->lock, d->info.video, stream, [](const StreamFacts& s) { return s.dar; });
}

double ConverterInterface::videoPAR(int stream) const {
    return streamFact<double>(d->lock, d->info.video, stream, [](const StreamFacts& s) { return s.par; });
}

double ConverterInterface::videoFPS(int stream) const {
    return streamFact<double>(d->lock, d->info.video, stream, [](const StreamFacts& s) { return s.fps; });
}

std::string ConverterInterface::videoCodec(int stream) const {
    return streamFact<std::string>(d->lock, d->info.video, stream,
                                   [](const StreamFacts& s) { return s.codec; });
}

std::string ConverterInterface::audioCodec(int stream) const {
    return streamFact<std::string>(d->lock, d->info.audio, stream,
                                   [](const StreamFacts& s) { return s.codec; });
}

double ConverterInterface::getDuration() const {
    std::lock_guard<std::mutex> guard(d->lock);
    return d->info.duration;
}

void ConverterInterface::startThumbnail(const std::string& pngPath) {
    std::lock_guard<std::mutex> guard(d->lock);
    State::Job job;
    job.kind = State::JobKind::Thumbnail;
    job.source = d->sourcePath;
    job.target = pngPath;
    job.ffmpeg = d->ffmpeg;
    d->jobs.push_back(std::move(job));
    if (!d->worker.joinable()) d->worker = std::thread([state = d] { state->workerLoop(); });
    d->changed.notify_all();
}

bool ConverterInterface::setOverride(const std::string& value, const std::string& name) {
    std::lock_guard<std::mutex> guard(d->lock);
    return d->overrides.set(name, value);
}

void ConverterInterface::setVideoOnly(bool videoOnly) {
    std::lock_guard<std::mutex> guard(d->lock);
    d->videoOnly = videoOnly;
}

void ConverterInterface::setLimit(double seconds) {
    std::lock_guard<std::mutex> guard(d->lock);
    d->limit = seconds > 0.0 ? seconds : 0.0;
}

void ConverterInterface::setVideoBitrate(int kbitPerSecond) {
    std::lock_guard<std::mutex> guard(d->lock);
    d->videoKbps = kbitPerSecond > 0 ? std::clamp(kbitPerSecond, kMinVideoKbps, kMaxVideoKbps) : 0;
}

void ConverterInterface::setFFmpegPath(const std::string& program) {
    std::lock_guard<std::mutex> guard(d->lock);
    d->ffmpeg = program.empty() ? kDefaultFFmpeg : program;
}

void ConverterInterface::startMatch(const std::string& preset, const std::string& folder,
                                    const std::string& name) {
    std::lock_guard<std::mutex> guard(d->lock);
    State::Job job;
    job.kind = State::JobKind::Conversion;
    job.source = d->sourcePath;
    job.ffmpeg = d->ffmpeg;
    job.request.preset = preset;
    job.request.folder = folder;
    job.request.name = name;
    job.request.source = d->sourcePath;
    job.request.overrides = d->overrides;
    job.request.videoOnly = d->videoOnly;
    job.request.limit = d->limit;
    job.request.videoKbps = d->videoKbps;
    d->finalFile.clear();
    d->jobs.push_back(std::move(job));
    if (!d->worker.joinable()) d->worker = std::thread([state = d] { state->workerLoop(); });
    d->changed.notify_all();
}

std::string ConverterInterface::getFinalFile() const {
    std::lock_guard<std::mutex> guard(d->lock);
    return d->finalFile;
}

double ConverterInterface::getProgress() const {
    return d->progress.load();
}

void ConverterInterface::cancelConversion() {
    std::lock_guard<std::mutex> guard(d->lock);
    for (auto& job : d->jobs)
        if (job.kind == State::JobKind::Conversion) job.cancelled = true;
    if (d->jobRunning && d->runningKind == State::JobKind::Conversion) d->cancelRunning = true;
    d->cancelEncoder = true;
}

bool ConverterInterface::startFFMPEG(const std::vector<std::string>& arguments) {
    std::thread finished;
    std::string program;
    {
        std::lock_guard<std::mutex> guard(d->lock);
        if (d->encoderActive || d->stopping) return false;
        finished = std::move(d->encoder);
        program = d->ffmpeg;
    }
    if (finished.joinable()) finished.join(); // the last run has ended; only its thread is left

    auto child = std::make_unique<ChildProcess>();
    std::string message;
    const std::string output = arguments.empty() ? std::string() : arguments.back();
    std::lock_guard<std::mutex> guard(d->lock);
    if (d->encoderActive || d->stopping) return false;
    d->encoderStarted = true;
    if (!child->spawn(program, FFmpegArguments::encoderRun(arguments), message)) {
        d->encoderResult = makeError(kConverterToolFailed,
                                     "Cannot make '" + output + "': ffmpeg (" + program +
                                         ") could not be started: " + message,
                                     output);
        return false;
    }
    d->encoderActive = true;
    d->encoderResult.reset();
    d->cancelEncoder = false;
    d->encoder = std::thread([state = d, child = std::move(child), output] {
        ChildProcess::Exit exit = child->run(state->cancelEncoder, nullptr);
        std::optional<ConverterError> result;
        if (exit.stopped)
            result = makeError(kConverterCancelled, "Making '" + output + "' was cancelled", output);
        else if (!exit.exited || exit.exitCode != 0)
            result =
                makeError(kConverterToolFailed,
                          "Cannot make '" + output + "': " + failureText(exit, child->messages()), output);
        std::lock_guard<std::mutex> guard(state->lock);
        state->encoderResult = result;
        state->encoderActive = false;
        state->changed.notify_all();
    });
    return true;
}

std::optional<ConverterError> ConverterInterface::waitFFMPEG() {
    std::unique_lock<std::mutex> guard(d->lock);
    if (!d->encoderStarted) return makeError(kConverterBadRequest, "No encoder run was started", "");
    d->changed.wait(guard, [&] { return !d->encoderActive; });
    return d->encoderResult;
}

bool ConverterInterface::isFFMPEGRunning() const {
    std::lock_guard<std::mutex> guard(d->lock);
    return d->encoderActive;
}

void ConverterInterface::setCommandLog(CommandLog log) {
    ChildProcess::setSpawnLog(std::move(log));
}

bool ConverterInterface::isBusy() const {
    std::lock_guard<std::mutex> guard(d->lock);
    return d->jobRunning || !d->jobs.empty();
}
