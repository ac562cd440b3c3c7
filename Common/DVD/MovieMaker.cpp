#include "MovieMaker.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include "AppDelegate.h"
#include "DVDProject.h"
#include "MarlLog.h"
#include "MenuTemplateMulti.h"

namespace {

using Clock = std::chrono::steady_clock;

// Both kinds of frame pipe count on this.
std::atomic<int> pipeCounter{1};

constexpr int kPollMs = 50;
constexpr int kOpenRetryMs = 10;
constexpr int kNTSCRate = 30; // frames a second of the thumbnail streams and the frame count
constexpr int kPALRate = 25;
// The rate the encoder reads the composed frames at: the converter's "30" is 30000/1001, so the
// frames keep the length of the menu in the DVD's own rate.
constexpr const char* kNTSCInputRate = "30000/1001";
constexpr const char* kPALInputRate = "25";
constexpr const char* kNTSCFps = "30";
constexpr const char* kPALFps = "25";
constexpr const char* kNTSCTarget = "ntsc-dvd";
constexpr const char* kPALTarget = "pal-dvd";

QByteArray nativePath(const QString& path) {
    return QFile::encodeName(path);
}

std::string nativeString(const QString& path) {
    return nativePath(path).toStdString();
}

QString pipePath(const QString& folder, const char* pattern) {
    return QDir(folder).filePath(QString::asprintf(pattern, pipeCounter.fetch_add(1)));
}

// Any old file at the path removed, then a named pipe there with mode 0777 less the umask.
bool makePipe(const QString& path) {
    const QByteArray native = nativePath(path);
    unlink(native.constData());
    return mkfifo(native.constData(), 0777) == 0;
}

bool nonEmptyFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// Lets a pipe hold at least `bytes` (the kernel rounds up to whole pages), so that a frame goes
// in with one write and comes out with one read instead of in pieces of the default 64 KiB. Past
// the limit an unprivileged process may set, the pipe gets that limit; one that cannot grow keeps
// its size.
void holdBytes(int fd, size_t bytes) {
    if (fd < 0 || bytes == 0 || bytes > size_t(std::numeric_limits<int>::max())) return;
    if (fcntl(fd, F_SETPIPE_SZ, int(bytes)) >= 0 || errno != EPERM) return;
    QFile limitFile(QStringLiteral("/proc/sys/fs/pipe-max-size"));
    if (!limitFile.open(QIODevice::ReadOnly)) return;
    const int limit = limitFile.readAll().trimmed().toInt();
    if (limit > 0 && size_t(limit) < bytes) fcntl(fd, F_SETPIPE_SZ, limit);
}

int elapsedMs(Clock::time_point since) {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - since).count());
}

// A pipe end, closed with its owner.
class PipeEnd {
public:
    PipeEnd() = default;
    explicit PipeEnd(int fd_) : fd(fd_) {}
    PipeEnd(PipeEnd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    PipeEnd& operator=(PipeEnd&& other) noexcept {
        if (this != &other) {
            reset();
            fd = std::exchange(other.fd, -1);
        }
        return *this;
    }
    PipeEnd(const PipeEnd&) = delete;
    PipeEnd& operator=(const PipeEnd&) = delete;
    ~PipeEnd() { reset(); }

    void reset() {
        if (fd >= 0) close(fd);
        fd = -1;
    }
    int get() const { return fd; }
    bool isOpen() const { return fd >= 0; }

private:
    int fd = -1;
};

// Keeps SIGPIPE off the calling thread while it lives, whatever the process does with the
// signal: a write to a pipe whose reader has gone then fails with EPIPE, and the signal that
// write raised is taken back before the thread's mask is restored.
class BrokenPipeGuard {
public:
    BrokenPipeGuard() {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    }
    ~BrokenPipeGuard() {
        if (!alreadyPending) {
            sigset_t pending;
            sigpending(&pending);
            if (sigismember(&pending, SIGPIPE) == 1) {
                sigset_t pipeSignal;
                sigemptyset(&pipeSignal);
                sigaddset(&pipeSignal, SIGPIPE);
                const timespec now{0, 0};
                while (sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
                }
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    BrokenPipeGuard(const BrokenPipeGuard&) = delete;
    BrokenPipeGuard& operator=(const BrokenPipeGuard&) = delete;

private:
    sigset_t previous;
    bool alreadyPending = false;
};

// One movie's thumbnail stream during the frame loop.
struct ThumbnailStream {
    PipeEnd pipe;
    ConverterInterface* converter = nullptr; // the stream's writer; owned by the renderer
    bool ended = false;
};

// Reads up to `size` bytes, waiting until they have come or the stream has ended: its writer
// closed the pipe, its conversion ended without ever opening it, or no byte came for the stall
// limit. Answers the bytes read; a cancel ends the wait early.
size_t readThumbnail(ThumbnailStream& stream, uint8_t* buffer, size_t size,
                     const std::atomic<bool>& cancelled) {
    size_t got = 0;
    auto lastByte = Clock::now();
    while (got < size && !stream.ended && !cancelled) {
        pollfd entry{stream.pipe.get(), POLLIN, 0};
        const int ready = poll(&entry, 1, kPollMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            stream.ended = true;
            break;
        }
        if (ready == 0) {
            // A writer that came and went shows as a hang-up, so silence with the conversion over
            // means the converter never opened the pipe.
            if (!stream.converter->isBusy() || elapsedMs(lastByte) > MovieMaker::kStallLimitMs)
                stream.ended = true;
            continue;
        }
        if (entry.revents & POLLIN) {
            const ssize_t count = read(stream.pipe.get(), buffer + got, size - got);
            if (count > 0) {
                got += size_t(count);
                lastByte = Clock::now();
            } else if (count == 0 || (errno != EAGAIN && errno != EINTR)) {
                stream.ended = true;
            }
            continue;
        }
        stream.ended = true; // hang-up or error without data
    }
    return got;
}

enum class WriteResult { Written, Cancelled, Failed };

// Writes all bytes into the encoder pipe, waiting while it is full; fails when the encoder has
// ended or left the pipe, or took nothing for the stall limit.
WriteResult writeFrame(int fd, const uint8_t* data, size_t size, const ConverterInterface& encoder,
                       const std::atomic<bool>& cancelled) {
    size_t done = 0;
    auto lastByte = Clock::now();
    while (done < size) {
        if (cancelled) return WriteResult::Cancelled;
        pollfd entry{fd, POLLOUT, 0};
        const int ready = poll(&entry, 1, kPollMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return WriteResult::Failed;
        }
        if (ready == 0) {
            if (!encoder.isFFMPEGRunning() || elapsedMs(lastByte) > MovieMaker::kStallLimitMs)
                return WriteResult::Failed;
            continue;
        }
        if (!(entry.revents & POLLOUT)) return WriteResult::Failed; // the reader has gone
        const ssize_t count = write(fd, data + done, size - done);
        if (count > 0) {
            done += size_t(count);
            lastByte = Clock::now();
        } else if (count < 0 && errno != EAGAIN && errno != EINTR) {
            return WriteResult::Failed; // EPIPE: the encoder closed its input
        }
    }
    return WriteResult::Written;
}

// Opens the encoder pipe for writing once the encoder has opened it for reading. Gives up when
// the encoder has ended, the run is cancelled or the stall limit passes.
PipeEnd openEncoderPipe(const QString& path, const ConverterInterface& encoder,
                        const std::atomic<bool>& cancelled) {
    const QByteArray native = nativePath(path);
    const auto start = Clock::now();
    while (!cancelled) {
        const int fd = open(native.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) return PipeEnd(fd);
        if (errno != ENXIO && errno != EINTR) break; // ENXIO: no reader yet
        if (!encoder.isFFMPEGRunning() || elapsedMs(start) > MovieMaker::kStallLimitMs) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryMs));
    }
    return PipeEnd();
}

} // namespace

MovieMaker::MovieMaker() = default;

MovieMaker::~MovieMaker() {
    // The converters call back into this object until they are gone.
    discardConverters();
}

void MovieMaker::discardConverters() {
    std::vector<std::unique_ptr<ConverterInterface>> movies;
    std::unique_ptr<ConverterInterface> menu;
    {
        std::lock_guard guard(lock);
        movies.swap(movieConverters);
        menu.swap(menuConverter);
    }
    // Destroying a converter stops its children and joins its threads: outside the lock, so that
    // a cancel meanwhile is not held up.
}

void MovieMaker::setDestinationPreview(const Rect& rect) {
    nDesetination = kDestinationPreview;
    customRect = rect;
}

void MovieMaker::setConverterFactory(ConverterFactory value) {
    factory = value ? std::move(value) : ConverterFactory(makeStandardConverter);
}

void MovieMaker::cancel() {
    bCancelled = true;
    std::lock_guard guard(lock);
    if (menuConverter) menuConverter->cancelConversion();
    for (auto& converter : movieConverters)
        converter->cancelConversion();
}

Rect MovieMaker::getThumbRect(int i) const {
    if (i < 0 || i >= kMaxThumbs) return {};
    std::lock_guard guard(lock);
    return thumbRects[size_t(i)];
}

int MovieMaker::nextPipeNumber() {
    return pipeCounter.load();
}

std::string MovieMaker::makeSizeString(const Size& size) {
    return std::to_string(int(truncate32(size.width))) + "x" + std::to_string(int(truncate32(size.height)));
}

std::optional<std::string> MovieMaker::cropOverride(const Size& source, const Size& thumb) {
    const Size crop = croppingForMovie(source.width, source.height, thumb.width, thumb.height);
    if (crop.width == source.width && crop.height == source.height) return std::nullopt;
    return "crop=" + std::to_string(int(truncate32(crop.width))) + ":" +
           std::to_string(int(truncate32(crop.height)));
}

std::vector<std::string> MovieMaker::encoderArguments(const EncoderJob& job) {
    const bool dvd = job.destination == kDestinationDVD;
    // No input rate would make ffmpeg read the pipe at 25 frames a second, which stretches an
    // NTSC menu by a fifth.
    std::vector<std::string> args{"-f",         "rawvideo",
                                  "-pix_fmt",   "rgb24",
                                  "-s",         makeSizeString(job.frame),
                                  "-framerate", job.ntsc ? kNTSCInputRate : kPALInputRate,
                                  "-i",         job.pipe};
    auto add = [&](std::initializer_list<std::string> items) { args.insert(args.end(), items); };
    if (job.audio) {
        const double length = dvd ? job.menuLength + 2.0 : job.menuLength;
        add({"-i", *job.audio, "-t", std::to_string(int(truncate32(length))), "-vol",
             std::to_string(int(truncate32(job.volume * 256.0)))});
    }
    add({"-y", "-aspect", "16:9"});
    const std::initializer_list<std::string> x264{
        "-b:v",  "1200k", "-coder", "0",           "-flags",
        "-loop", "-cmp",  "256",    "-partitions", "-parti8x8-parti4x4-partp8x8-partb8x8"};
    const std::initializer_list<std::string> codec{"-vcodec", "libx264", "-pix_fmt", "yuv420p16be"};
    if (dvd) {
        add({"-target", job.ntsc ? kNTSCTarget : kPALTarget});
    } else if (job.audio) {
        add(x264);
        add(codec);
    } else {
        add(codec);
        add(x264);
    }
    if (!dvd)
        add({"-me_method",  "dia", "-subq",         "0",  "-me_range",  "16",   "-g",          "250",
             "-keyint_min", "25",  "-sc_threshold", "0",  "-i_qfactor", "0.71", "-b_strategy", "0",
             "-qcomp",      "0.6", "-qmin",         "10", "-qmax",      "51",   "-qdiff",      "4",
             "-bf",         "0",   "-refs",         "1",  "-trellis",   "0",    "-wpredp",     "0"});
    args.push_back(job.output);
    return args;
}

std::vector<uint8_t> MovieMaker::createBaseData(const QImage& image) {
    const int width = int(truncate32(image.deviceIndependentSize().width()));
    const int height = int(truncate32(image.deviceIndependentSize().height()));
    if (width <= 0 || height <= 0) return {};
    QImage bitmap = image;
    float sx = float(bitmap.width()) / float(width);
    float sy = float(bitmap.height()) / float(height);
    appLog(kBaseDataLog, width, height, static_cast<unsigned long>(bitmap.width()),
           static_cast<unsigned long>(bitmap.height()));
    if (sx > 1.0f || sy > 1.0f) {
        // A high-resolution image: one pixel a point first.
        QImage redrawn(width, height, QImage::Format_ARGB32_Premultiplied);
        redrawn.fill(Qt::black);
        QPainter painter(&redrawn);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, width, height), image);
        painter.end();
        bitmap = redrawn;
        sx = float(bitmap.width()) / float(width);
        sy = float(bitmap.height()) / float(height);
        appLog(kBaseData2Log, width, height, static_cast<unsigned long>(bitmap.width()),
               static_cast<unsigned long>(bitmap.height()));
    }
    // Qt pads each row to four bytes: copy row by row.
    bitmap = bitmap.convertToFormat(QImage::Format_RGB888);
    std::vector<uint8_t> bytes(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y) {
        const int row = std::min(int(float(y) * sy), bitmap.height() - 1);
        const uchar* line = bitmap.constScanLine(row);
        uint8_t* out = bytes.data() + size_t(y) * size_t(width) * 3;
        if (sx == 1.0f) {
            std::memcpy(out, line, size_t(width) * 3);
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const int column = std::min(int(float(x) * sx), bitmap.width() - 1);
            std::memcpy(out + size_t(x) * 3, line + size_t(column) * 3, 3);
        }
    }
    return bytes;
}

namespace {

// Calls copyRow(frame offset, thumbnail offset, bytes) for each part of a thumbnail row that
// pasteThumbnail puts into the frame: rows 0 .. h - 2, clipped to the frame and the thumbnail bytes.
template <typename CopyRow>
void forEachPastedRow(size_t frameBytes, const Size& frameSize, size_t thumbBytes, size_t rowBytes,
                      const Rect& r, CopyRow copyRow) {
    const long width = long(truncate32(frameSize.width));
    const long height = long(truncate32(frameSize.height));
    if (!(r.height - 1.0 > 0) || rowBytes == 0 || width <= 0 || height <= 0) return;
    const size_t frameRowBytes = size_t(width) * 3;
    if (frameBytes < frameRowBytes * size_t(height)) return;
    const long top = long(truncate32(frameSize.height - (r.y + r.height)));
    const long left = long(truncate32(r.x)) * 3; // byte of the row the thumbnail starts at
    // The part of each thumbnail row that lands inside the frame row.
    const long from = std::max(0L, -left);
    const long to = std::min(long(rowBytes), long(frameRowBytes) - left);
    if (to <= from) return;
    for (long k = 0; k < r.height - 1.0; ++k) {
        const long row = top + k;
        if (size_t(k + 1) * rowBytes > thumbBytes) break;
        if (row < 0) continue;
        if (row >= height) break;
        copyRow(size_t(row) * frameRowBytes + size_t(left + from), size_t(k) * rowBytes + size_t(from),
                size_t(to - from));
    }
}

// Whether two thumbnail rectangles share any pixel.
bool overlapping(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

} // namespace

void MovieMaker::pasteThumbnail(std::vector<uint8_t>& frame, const Size& frameSize, const uint8_t* thumb,
                                size_t thumbBytes, size_t rowBytes, const Rect& r) {
    forEachPastedRow(frame.size(), frameSize, thumbBytes, rowBytes, r,
                     [&](size_t at, size_t thumbAt, size_t bytes) {
                         std::memcpy(frame.data() + at, thumb + thumbAt, bytes);
                     });
}

ConverterInterface* MovieMaker::addMovieConverter() {
    std::unique_ptr<ConverterInterface> converter = factory(this);
    ConverterInterface* raw = converter.get();
    std::lock_guard guard(lock);
    movieConverters.push_back(std::move(converter));
    if (bCancelled) raw->cancelConversion();
    return raw;
}

void MovieMaker::stopMovieConverters() {
    std::vector<ConverterInterface*> converters;
    {
        std::lock_guard guard(lock);
        for (auto& converter : movieConverters) {
            converter->cancelConversion();
            converters.push_back(converter.get());
        }
    }
    // The converters stay owned by this object until the next run, so the pointers hold.
    const auto start = Clock::now();
    for (ConverterInterface* converter : converters)
        while (converter->isBusy() && elapsedMs(start) < kConverterStopLimitMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryMs));
}

bool MovieMaker::makeMovie(const QString& path, const DVDProject& project) {
    bCancelled = false;
    progress = 0.0;
    const QByteArray shownPath = path.toUtf8();
    const Size frame = nDesetination == kDestinationPreview ? customRect.size()
                       : bNTSC_                             ? kNTSCFrame
                                                            : kPALFrame;
    menuSize = rectFromSize(frame);
    discardConverters();
    QFile::remove(path); // whatever is there would pass for this run's output

    const MenuTemplateMulti* shared = mtemplate_.load();
    if (!shared) {
        appLog(kNoTemplateError, shownPath.constData());
        return false;
    }
    runTemplate = shared->copy();
    const int count = project.movieCount();
    if (count > kMaxThumbs) {
        appLog(kTooManyMoviesError, shownPath.constData(), count, kMaxThumbs);
        return false;
    }
    runTemplate->setMovieCount(count);
    const MenuPageLayout layout = runTemplate->pageLayout();
    Size base = runTemplate->getBaseSize();
    if (base.width == 0 || base.height == 0) base = kDefaultPageSize;

    // Whatever way the run ends, the thumbnail conversions stop before it returns.
    struct StopConverters {
        MovieMaker& maker;
        ~StopConverters() { maker.stopMovieConverters(); }
    } stopConverters{*this};

    const QString scratch = AppDelegate::scratchPath();
    std::vector<QString> pipes;
    for (int i = 0; i < count; ++i) {
        if (bCancelled) return false;
        const QString pipe = pipePath(scratch, kMoviePipeName);
        if (!makePipe(pipe)) {
            appLog(kMovieFileError, pipe.toUtf8().constData());
            return false;
        }
        pipes.push_back(pipe);
        ConverterInterface* converter = addMovieConverter();
        const QString moviePath = project.movieAt(i)->movie().value_or(QString());
        converter->blockingRead(nativeString(moviePath));
        if (converter->videoStreamCount() == 0) {
            appLog(kReadFileError, moviePath.toUtf8().constData());
            return false;
        }
        const Size source{double(converter->videoWidth(0)), double(converter->videoHeight(0))};

        const Rect thumb = layout.getThumbRectForBounds(layout.getMovieRect(i), MenuPageLayout::kThumbSize);
        const Rect rect = roundRect(moveRect(thumb, rectFromSize(base), menuSize), 2);
        {
            std::lock_guard guard(lock);
            thumbRects[size_t(i)] = rect;
        }

        converter->setOverride(makeSizeString(rect.size()), ConverterInterface::kOverrideSize);
        converter->setOverride(bNTSC_ ? kNTSCFps : kPALFps, ConverterInterface::kOverrideFPS);
        converter->setVideoOnly(true);
        converter->setLimit(truncate32(menuLength_ + 2.0));
        if (auto crop = cropOverride(source, rect.size()))
            converter->setOverride(*crop, ConverterInterface::kOverrideCrop);
        const QFileInfo pipeInfo(pipe);
        converter->startMatch(ConverterInterface::kPresetMenu, nativeString(pipeInfo.absolutePath()),
                              nativeString(pipeInfo.completeBaseName()));
    }

    const QString encoderPipe = pipePath(scratch, kMenuPipeName);
    if (!makePipe(encoderPipe)) {
        appLog(kLinkFileError, encoderPipe.toUtf8().constData());
        return false;
    }
    ConverterInterface* encoder = nullptr;
    {
        std::unique_ptr<ConverterInterface> made = factory(this);
        encoder = made.get();
        std::lock_guard guard(lock);
        menuConverter = std::move(made);
    }
    EncoderJob job;
    job.destination = nDesetination;
    job.ntsc = bNTSC_;
    job.menuLength = menuLength_;
    job.frame = frame;
    job.pipe = nativeString(encoderPipe);
    if (auto audio = project.menuAudio()) job.audio = nativeString(*audio);
    job.volume = project.menuAudioVolume();
    job.output = nativeString(path);
    if (bCancelled) return false;
    if (!encoder->startFFMPEG(encoderArguments(job))) {
        appLog(kEncoderStartError, shownPath.constData());
        return false;
    }

    const LoopOutcome outcome = writeMovie(encoderPipe, project, pipes);
    if (outcome == LoopOutcome::NotOpened && !bCancelled)
        appLog(kEncoderPipeError, shownPath.constData(), encoderPipe.toUtf8().constData());
    if (outcome == LoopOutcome::EncoderFailed) appLog(kFramesError, shownPath.constData());
    if (outcome != LoopOutcome::Finished) encoder->cancelConversion();
    const bool encoded = finishEncoder(path);
    if (outcome != LoopOutcome::Finished || !encoded || bCancelled) {
        QFile::remove(path);
        return false;
    }
    return true;
}

bool MovieMaker::finishEncoder(const QString& path) {
    ConverterInterface* encoder = nullptr;
    {
        std::lock_guard guard(lock);
        encoder = menuConverter.get();
    }
    const auto start = Clock::now();
    while (encoder->isFFMPEGRunning()) {
        if (elapsedMs(start) > kEncoderEndLimitMs) {
            encoder->cancelConversion();
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryMs));
    }
    // Ends within the converter's grace time once the run was stopped.
    const std::optional<ConverterError> error = encoder->waitFFMPEG();
    const QByteArray shownPath = path.toUtf8();
    if (error) {
        if (!bCancelled) appLog(kEncoderError, shownPath.constData(), error->reason().c_str());
        return false;
    }
    if (!nonEmptyFile(path)) {
        appLog(kNoOutputError, shownPath.constData());
        return false;
    }
    return true;
}

QImage MovieMaker::drawBaseFrame(const DVDProject& project) const {
    Size base = runTemplate->getBaseSize();
    if (base.width == 0 || base.height == 0) base = kDefaultPageSize;
    QImage page(int(base.width), int(base.height), QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::black);
    {
        QPainter painter(&page);
        runTemplate->drawBackground(painter, base.height, rectFromSize(base),
                                    project.title().value_or(QString()));
        const MenuPageLayout layout = runTemplate->pageLayout();
        for (int i = 0; i < project.movieCount(); ++i) {
            const Rect strip = layout.getTitleRectForBounds(layout.getMovieRect(i));
            if (isEmptyRect(strip)) continue;
            runTemplate->drawThumbTitle(painter, base.height, project.movieAt(i)->title().value_or(QString()),
                                        strip, false);
        }
    }
    QImage frame(int(menuSize.width), int(menuSize.height), QImage::Format_RGB32);
    frame.fill(Qt::black);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.drawImage(QRectF(0, 0, menuSize.width, menuSize.height), page);
    return frame;
}

MovieMaker::LoopOutcome MovieMaker::writeMovie(const QString& encoderPipe, const DVDProject& project,
                                               const std::vector<QString>& movieFiles) {
    const std::vector<uint8_t> base = createBaseData(drawBaseFrame(project));
    BrokenPipeGuard brokenPipes;

    // Opening without waiting: a writer that never comes is noticed by the reads.
    std::vector<ThumbnailStream> streams(movieFiles.size());
    std::array<Rect, kMaxThumbs> rects;
    {
        std::lock_guard guard(lock);
        rects = thumbRects;
        for (size_t j = 0; j < movieFiles.size(); ++j) {
            streams[j].converter = movieConverters[j].get();
            streams[j].pipe =
                PipeEnd(open(nativePath(movieFiles[j]).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        }
    }
    const PipeEnd output = openEncoderPipe(encoderPipe, *menuConverter, bCancelled);
    if (!output.isOpen()) return LoopOutcome::NotOpened;

    const int rate = bNTSC_ ? kNTSCRate : kPALRate;
    const long frames = long(truncate32(menuLength_ * rate));
    const size_t frameBytes = size_t(menuSize.width) * size_t(menuSize.height) * 3;
    const size_t thumbBytes = size_t(truncate32(rects[0].width * rects[0].height * 3.0));
    const size_t rowBytes = size_t(truncate32(rects[0].width * 3.0));
    std::vector<uint8_t> buffer(frameBytes);
    std::vector<uint8_t> thumb(streams.empty() ? 0 : thumbBytes);
    if (base.size() != frameBytes) return LoopOutcome::EncoderFailed;
    holdBytes(output.get(), frameBytes);
    // Two thumbnail frames, so a converter can write its next frame while this one is read.
    for (ThumbnailStream& stream : streams)
        holdBytes(stream.pipe.get(), 2 * thumbBytes);

    // Every frame is the base frame with the thumbnails of this frame pasted in order. Outside the
    // cells the buffer keeps the base frame from one frame to the next, and each paste covers all
    // its cell covered the frame before; so when no two cells share a pixel, only the cell of a
    // stream that has stopped needs the base frame back, once, instead of a copy of the whole base
    // frame for every frame.
    bool cellsApart = true;
    for (size_t j = 0; j < streams.size(); ++j)
        for (size_t k = j + 1; k < streams.size(); ++k)
            if (overlapping(rects[j], rects[k])) cellsApart = false;
    std::vector<bool> pasted(streams.size(), false); // the cell shows the stream's last frame
    const auto restoreCell = [&](size_t j) {
        forEachPastedRow(frameBytes, menuSize.size(), thumb.size(), rowBytes, rects[j],
                         [&](size_t at, size_t, size_t bytes) {
                             std::memcpy(buffer.data() + at, base.data() + at, bytes);
                         });
        pasted[j] = false;
    };
    std::memcpy(buffer.data(), base.data(), frameBytes);

    LoopOutcome outcome = LoopOutcome::Finished;
    for (long f = 0; f < frames; ++f) {
        if (bCancelled) {
            outcome = LoopOutcome::Cancelled;
            break;
        }
        if (!cellsApart) std::memcpy(buffer.data(), base.data(), frameBytes);
        for (size_t j = 0; j < streams.size() && !bCancelled; ++j) {
            ThumbnailStream& stream = streams[j];
            // A short last read leaves the rest of the buffer from the frame before.
            if (!stream.pipe.isOpen() || stream.ended ||
                readThumbnail(stream, thumb.data(), thumb.size(), bCancelled) == 0) {
                if (pasted[j] && cellsApart) restoreCell(j);
                continue;
            }
            pasteThumbnail(buffer, menuSize.size(), thumb.data(), thumb.size(), rowBytes, rects[j]);
            pasted[j] = true;
        }
        if (bCancelled) {
            outcome = LoopOutcome::Cancelled;
            break;
        }
        progress = double(f) / double(frames);
        const WriteResult written =
            writeFrame(output.get(), buffer.data(), frameBytes, *menuConverter, bCancelled);
        if (written != WriteResult::Written) {
            outcome = written == WriteResult::Cancelled ? LoopOutcome::Cancelled : LoopOutcome::EncoderFailed;
            break;
        }
    }
    progress = 1.0;
    return outcome;
}
