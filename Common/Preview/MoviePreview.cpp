#include "MoviePreview.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>

#include "AppDelegate.h"
#include "MarlLog.h"
#include "QtMediaProbe.h"

namespace {

// Counts every conversion started by any preview of the process.
std::atomic<int> previewCounter{1};

const char* const kDirectExtensions[] = {"mov", "m4v", "mp4"};

bool nonEmptyFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

} // namespace

MoviePreview::MoviePreview(ProbeFactory probes_, ConverterFactory converters_, QObject* parent)
    : QObject(parent), probes(probes_ ? std::move(probes_) : ProbeFactory([] {
          return std::unique_ptr<MediaProbe>(std::make_unique<QtMediaProbe>());
      })),
      converters(converters_ ? std::move(converters_) : ConverterFactory(makeStandardConverter)) {}

MoviePreview::~MoviePreview() {
    // The converter stops its child and makes no call once it is gone; answers it already handed
    // to the main thread go with this object.
    converter.reset();
    probe.reset();
}

bool MoviePreview::isDirectExtension(const QString& path) {
    const QString extension = QFileInfo(path).suffix().toLower();
    return std::any_of(std::begin(kDirectExtensions), std::end(kDirectExtensions),
                       [&](const char* direct) { return extension == QLatin1String(direct); });
}

Size MoviePreview::displaySize(int width, int height, double dar) {
    if (dar >= kMinDAR && dar < kMaxDAR) return {double(width), dar * width};
    return {double(width), double(height)};
}

int MoviePreview::nextPreviewNumber() {
    return previewCounter.load();
}

void MoviePreview::setMovieFile(const QString& path) {
    converter.reset();
    probe.reset();
    ++generation;
    movieFile_ = path;
    finalMovieFile.clear();
    bError = false;
    movieSize_ = {};
    menuDuration = kMaxPreviewSeconds;
    // Read first in every case: the player needs the display size, which the playback layer
    // does not give (it knows no pixel aspect).
    converter = converters(this);
    converter->startRead(QFile::encodeName(path).toStdString());
}

bool MoviePreview::isMovieReady() {
    if (finalMovieFile.isEmpty()) return false;
    if (nonEmptyFile(finalMovieFile)) return true;
    appLog(kPreviewGone, finalMovieFile.toUtf8().constData());
    setMovieFile(movieFile_);
    return false;
}

void MoviePreview::finishedRead(ConverterInterface& read, const ConverterError* error) {
    ReadFacts facts;
    facts.ok = error == nullptr;
    facts.videoStreams = read.videoStreamCount();
    facts.width = read.videoWidth(0);
    facts.height = read.videoHeight(0);
    facts.dar = read.videoDAR(0);
    facts.duration = read.getDuration();
    const uint64_t start = generation.load();
    QMetaObject::invokeMethod(
        this,
        [this, start, facts] {
            if (start == generation) readFinished(facts);
        },
        Qt::QueuedConnection);
}

void MoviePreview::finishedConversion(ConverterInterface& converted, const ConverterError* error) {
    const bool ok = error == nullptr;
    const QString file = ok ? QFile::decodeName(converted.getFinalFile().c_str()) : QString();
    const uint64_t start = generation.load();
    QMetaObject::invokeMethod(
        this,
        [this, start, ok, file] {
            if (start == generation) conversionFinished(ok, file);
        },
        Qt::QueuedConnection);
}

void MoviePreview::readFinished(const ReadFacts& facts) {
    menuDuration = std::min(kMaxPreviewSeconds, facts.duration);
    if (!(menuDuration > 0)) menuDuration = kMaxPreviewSeconds; // unknown length: the first 20 s
    if (!facts.ok || facts.videoStreams == 0) {
        fail();
        return;
    }
    movieSize_ = displaySize(facts.width, facts.height, facts.dar);
    if (!isDirectExtension(movieFile_)) {
        startConversion();
        return;
    }
    probe = probes();
    const uint64_t start = generation.load();
    probe->probe(movieFile_, [this, start](bool opens) {
        if (start == generation) probeAnswered(opens);
    });
}

void MoviePreview::probeAnswered(bool opens) {
    if (opens) {
        finalMovieFile = movieFile_;
        return;
    }
    appLog(kQuickTimeRefusal, movieFile_.toUtf8().constData());
    startConversion();
}

void MoviePreview::startConversion() {
    converter->setLimit(menuDuration);
    const QString name = QString::asprintf(kPreviewName, previewCounter.fetch_add(1));
    converter->startMatch(ConverterInterface::kPresetPreview,
                          QFile::encodeName(AppDelegate::scratchPath()).toStdString(), name.toStdString());
}

void MoviePreview::conversionFinished(bool ok, const QString& file) {
    if (!ok || file.isEmpty()) {
        bError = true;
        return;
    }
    finalMovieFile = file;
}

void MoviePreview::fail() {
    bError = true;
    movieSize_ = kErrorSize;
}
