#include "DVDMaker.h"

#include <atomic>
#include <cmath>
#include <stdexcept>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QMetaObject>
#include <QThread>

#include "AppDelegate.h"
#include "FFmpegMovieConverter.h"
#include "MarlExt.h"
#include "MarlLog.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "Settings.h"

namespace {

constexpr char kEmptyDomain[] = "EMPTY";
constexpr char kNoVideoText[] = "File does not contain any video";
constexpr char kFailedDomain[] = "FAILED";
constexpr char kCodecText[] = "Cannot load file with codec %1";
constexpr char kIntermediateCodecText[] = "Cannot load file with Apple Intermediate Codec";
constexpr char kNoDecoderPrefix[] = "none";
constexpr char kIntermediateCodecPrefix[] = "none (icod)";
constexpr char kThumbnailName[] = "tavlo-thumb-%1.png";
constexpr char kDARLog[] = "DAR is %f";
constexpr char kPARLog[] = "PAR is %f";
constexpr char kMoveRefused[] = "Movies not moved: %s";

// Display aspect values (height over width) taken as given; others are not believed.
constexpr double kLowestDAR = 0.2;
constexpr double kHighestDAR = 2.0;

// Thumbnail names are numbered for the life of the process, so a new thumbnail never takes the
// name of one a view may still show.
std::atomic<int> thumbnailCounter{1};

} // namespace

DVDMaker::DVDMaker(ConverterFactory converters, Settings* settings_, NotificationCenter* center_)
    : converterFactory(std::move(converters)),
      settings(settings_ ? *settings_ : Settings::standardSettings()),
      center(center_ ? *center_ : NotificationCenter::defaultCenter()),
      mainContext(std::make_unique<QObject>()), project_(std::make_shared<DVDProject>()) {
    if (!converterFactory) {
        converterFactory = [](MovieConverterDelegate& delegate) {
            return std::make_shared<FFmpegMovieConverter>(delegate);
        };
    }
    if (QCoreApplication* application = QCoreApplication::instance())
        mainContext->moveToThread(application->thread());
    project_->setTitle(QString(kDefaultTitle));
}

DVDMaker::~DVDMaker() {
    // The converters join their threads here, so no answer arrives after this point; work already
    // handed to the main thread is dropped with the context.
    movieConverters.clear();
    mainContext.reset();
}

// ---- The movie list ----

std::shared_ptr<MovieConverter> DVDMaker::newConverter(const std::optional<QString>& path) {
    std::shared_ptr<MovieConverter> converter = converterFactory(*this);
    converter->startRead(path.value_or(QString()));
    return converter;
}

void DVDMaker::setProject(std::unique_ptr<DVDProject> project) {
    if (!project) return;
    movieConverters.clear();
    project_ = std::move(project);
    for (const auto& movie : project_->movies())
        movieConverters.push_back({newConverter(movie->movie()), 0});
}

void DVDMaker::addMovie(const QUrl& url, const QString& title, int index) {
    auto movie = std::make_shared<DVDMovie>();
    const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
    movie->setMovie(path);
    movie->setMovieURL(url);
    movie->setTitle(title);
    index = std::clamp(index, 0, movieCount());
    project_->movies().insert(index, movie);
    movieConverters.insert(movieConverters.begin() + index, Slot{newConverter(path), 0});
}

void DVDMaker::moveMovies(const QList<int>& indexes, int target) {
    // Both lists are moved on copies and kept only when the move is valid, so they never part.
    QList<std::shared_ptr<DVDMovie>> movies = project_->movies();
    std::vector<Slot> converters = movieConverters;
    try {
        moveIndexes(movies, indexes, target);
        moveIndexes(converters, indexes, target);
    } catch (const std::out_of_range& refused) {
        appLog(kMoveRefused, refused.what());
        return;
    }
    project_->movies() = std::move(movies);
    movieConverters = std::move(converters);
}

void DVDMaker::removeMovie(int index) {
    if (index < 0 || index >= movieCount()) return;
    // Only a successful read added anything; what it added goes, and rounding never takes the
    // total below 0.
    total_seconds = std::max(0.0, total_seconds - movieConverters[size_t(index)].countedSeconds);
    calculateCapacity();
    project_->movies().removeAt(index);
    movieConverters.erase(movieConverters.begin() + index);
}

QString DVDMaker::getTitle() const {
    return project_->title().value_or(QString());
}

// ---- Capacity ----

void DVDMaker::calculateCapacity() {
    const double single = total_seconds / kSingleLayerSeconds;
    if (single > 1.0 && !settings.boolForKey(settings::kNoDualLayer)) {
        nDVDs = 2;
        capacity = total_seconds / kDualLayerSeconds;
    } else {
        nDVDs = 1;
        capacity = single;
    }
}

quint64 DVDMaker::sizeEstimate() const {
    const double bytes = capacity * (isSingleLayer() ? kSingleLayerGiB : kDualLayerGiB) * kGiB;
    return bytes > 0 ? quint64(bytes) : 0;
}

// ---- Facts of a movie's converter ----

std::shared_ptr<MovieConverter> DVDMaker::converterAt(int index) const {
    if (index < 0 || index >= movieCount()) return nullptr;
    return movieConverters[size_t(index)].converter;
}

Size DVDMaker::getOriginalMovieSize(int index) const {
    const std::shared_ptr<MovieConverter> converter = converterAt(index);
    if (!converter) return {};
    return {double(converter->videoWidth(0)), double(converter->videoHeight(0))};
}

double DVDMaker::getMovieRatio(int index) const {
    const std::shared_ptr<MovieConverter> converter = converterAt(index);
    if (!converter || converter->videoStreamCount() == 0) return 1.0;
    const double dar = converter->videoDAR(0);
    const double par = converter->videoPAR(0);
    appLog(kDARLog, dar);
    appLog(kPARLog, par);
    if (dar > kLowestDAR && dar <= kHighestDAR) return 1.0 / dar;
    const int height = converter->videoHeight(0);
    return height > 0 ? double(converter->videoWidth(0)) / height : 1.0;
}

int DVDMaker::converterIndex(const MovieConverter* converter) const {
    if (!converter) return -1;
    for (size_t i = 0; i < movieConverters.size(); ++i) {
        if (movieConverters[i].converter.get() == converter) return int(i);
    }
    return -1;
}

void DVDMaker::postNotificationName(const QString& name, const QVariantMap& userInfo) {
    center.postOnMain(name, this, userInfo);
}

// ---- Converter answers ----

void DVDMaker::onMain(std::function<void()> work) {
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(mainContext.get(), std::move(work), Qt::QueuedConnection);
}

void DVDMaker::finishedRead(MovieConverter& converter, const Error* error) {
    std::weak_ptr<MovieConverter> who = converter.weak_from_this();
    std::optional<Error> copy = error ? std::optional<Error>(*error) : std::nullopt;
    onMain([this, who, copy] { readFinished(who, copy); });
}

void DVDMaker::finishedThumbnail(MovieConverter& converter, const Error* error) {
    std::weak_ptr<MovieConverter> who = converter.weak_from_this();
    std::optional<Error> copy = error ? std::optional<Error>(*error) : std::nullopt;
    onMain([this, who, copy] { thumbnailFinished(who, copy); });
}

void DVDMaker::finishedConversion(MovieConverter&, const Error*) {}

void DVDMaker::readFinished(const std::weak_ptr<MovieConverter>& who, const std::optional<Error>& error) {
    const std::shared_ptr<MovieConverter> converter = who.lock();
    const int index = converterIndex(converter.get());
    if (index < 0) return; // the movie was removed meanwhile

    QVariantMap info{{notifications::kIndexKey, index}};
    const QString codec = converter->videoCodec(0);
    if (error) {
        info.insert(notifications::kErrorKey, QVariant::fromValue(*error));
    } else if (converter->videoStreamCount() == 0) {
        info.insert(notifications::kErrorKey,
                    QVariant::fromValue(Error::withReason(kEmptyDomain, kNoVideoText)));
    } else if (codec.startsWith(kNoDecoderPrefix)) {
        const QString reason = codec.startsWith(kIntermediateCodecPrefix) ? QString(kIntermediateCodecText)
                                                                          : QString(kCodecText).arg(codec);
        info.insert(notifications::kErrorKey, QVariant::fromValue(Error::withReason(kFailedDomain, reason)));
    }
    if (info.contains(notifications::kErrorKey)) {
        postNotificationName(notifications::kFinishedMovieRead, info);
        return;
    }

    const double duration = converter->getDuration();
    const double counted = std::isfinite(duration) && duration > 0 ? duration : 0.0;
    movieConverters[size_t(index)].countedSeconds = counted;
    total_seconds += counted;
    calculateCapacity();
    postNotificationName(notifications::kFinishedMovieRead, info);

    const QString path = AppDelegate::scratchPath() + '/' + QString(kThumbnailName).arg(thumbnailCounter++);
    const std::shared_ptr<DVDMovie> movie = project_->movies().at(index);
    movie->setThumbnail(path);
    movie->setBLoaded(false);
    QFile::remove(path);
    converter->startThumbnail(path);
}

void DVDMaker::thumbnailFinished(const std::weak_ptr<MovieConverter>& who,
                                 const std::optional<Error>& error) {
    const std::shared_ptr<MovieConverter> converter = who.lock();
    const int index = converterIndex(converter.get());
    if (index < 0) return;

    QVariantMap info{{notifications::kIndexKey, index}};
    const std::shared_ptr<DVDMovie> movie = project_->movies().at(index);
    if (error) {
        info.insert(notifications::kErrorKey, QVariant::fromValue(*error));
    } else {
        // A still that cannot be read back comes without "thumb", and the document drops the movie.
        const QImage thumb(movie->thumbnail().value_or(QString()));
        if (!thumb.isNull()) {
            movie->setBLoaded(true);
            info.insert(notifications::kThumbKey, thumb);
        }
    }
    postNotificationName(notifications::kFinishedThumbnail, info);
}
