#include "DVDMaker.h"

#include <atomic>
#include <cmath>
#include <stdexcept>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMetaObject>
#include <QPainter>
#include <QThread>

#include "AppDelegate.h"
#include "BurnSession.h"
#include "BurnerService.h"
#include "ConverterInterface.h"
#include "DiscBurn.h"
#include "FFmpegMovieConverter.h"
#include "MarlDVDFacade.h"
#include "MarlExt.h"
#include "MarlLog.h"
#include "MenuTemplateMulti.h"
#include "MovieMakerRenderer.h"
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

// Production.
constexpr char kMenuFile[] = "MENU.VOB";
constexpr char kTitleName[] = "TITLE-%1";
constexpr char kDVDFolder[] = "DVD";
constexpr char kTemporaryImage[] = "tavlo-tmp.iso";
constexpr char kAspect16x9[] = "16:9";
constexpr char kSizeForm[] = "%1x%2";
constexpr char kPadForm[] = "pad=%1:%2:%3:%4";
constexpr char kStageInitialising[] = "Initialising";
constexpr char kStageCreatingMenu[] = "Creating Menu";
constexpr char kStageConvertingMovieN[] = "Converting Movie %1";
constexpr char kStageConvertingMovie[] = "Converting Movie";
constexpr char kStageCreatingStructure[] = "Creating Structure";
constexpr char kStageCreatingImage[] = "Creating Disk Image";
constexpr char kStageFinishedText[] = "Finished";
constexpr char kMenuLog[] = "Menu = %s";
constexpr char kTitleLog[] = "Title = %s";
constexpr char kFinishedStructureLog[] = "Finished DVD Structure";
constexpr char kStructureErrorLog[] = "Finished DVD Structure With Error %s";
constexpr char kISOErrorLog[] = "Finished ISO With Error %s";
constexpr char kISOFailedLog[] = "ISO Failed to write - %s";
constexpr char kISOSuccessLog[] = "ISO Success - %s";
constexpr char kFixImageLog[] = "FIX IMAGE (%i,%i) ==> (%lu,%lu)";
constexpr char kISODomain[] = "ISO";
constexpr char kISOFailedText[] = "Burn Failed: Unable to create ISO file.";
constexpr char kNoMoviesText[] = "There are no movies to put on the DVD.";
constexpr char kMenuDomain[] = "MENU";
constexpr char kMenuFailedText[] = "Unable to create the DVD menu.";
constexpr char kNoTemplateText[] = "No menu theme is chosen.";
constexpr char kNoPictureText[] = "Movie %1 has no picture to convert.";
constexpr char kFrameworkDomain[] = "Domain";
constexpr char kNoFrameworkText[] = "The DVD framework is not available";
constexpr char kContentRefusedText[] = "The DVD framework refused the content";
constexpr char kMP2[] = "mp2";
constexpr char kBurnDomain[] = "BURN";
constexpr char kBurnFailedText[] = "Unable to burn - %1.";
constexpr char kNoBurnerText[] = "The burner %1 cannot be reached";
constexpr char kCapacityDomain[] = "CAPACITY";
constexpr char kCapacityText[] = "Sorry, the content will not fit on the DVD provided.";
constexpr char kWriteLayoutLog[] = "Exception Cauught in writeLayout - %s";
constexpr char kDeviceStatusLog[] = "Device Status = %s";
constexpr char kAvailableBlocksLog[] = "Available Blocks = %ld";
constexpr char kISOFileSizeLog[] = "ISO FileSize = %ld";
constexpr char kOverwritableLog[] = "Overwritable = %ld";
constexpr char kBurnPreparingText[] = "Preparing for Burn";
constexpr char kBurnOpeningText[] = "Opening Session";
constexpr char kBurnWritingText[] = "Burning";
constexpr char kBurnFinishingText[] = "Finishing";
constexpr char kBurnClosingText[] = "Closing Session";

constexpr int kMaxTitles = DVDProject::kMaxMovies;
constexpr double kMaxMenuSeconds = 20.0;
constexpr double kFrameWidth = 720.0;
constexpr double kWide = 1.7777777777777777; // 16:9
constexpr double kSnapDistance = 10.0;       // a picture this close to the frame fills it
constexpr int kSmallestPad = 10;             // narrower pads are left out
constexpr double kButtonMargin = 10.0;       // a button reaches this far around its thumbnail
constexpr double kHighlightMargin = 15.0;    // and the highlight this far around the buttons
constexpr double kPALFrameRate = 25.0;
constexpr int kBlockSize = 2048;
constexpr int kMenuVTS = 1;
constexpr int kVolumeNameLength = 32; // characters of the DVD title
constexpr auto kPollInterval = std::chrono::milliseconds(200);
constexpr auto kBurnPollInterval = std::chrono::milliseconds(1000);

// Display aspect values (height over width) taken as given; others are not believed.
constexpr double kLowestDAR = 0.2;
constexpr double kHighestDAR = 2.0;

// Display width over height: from the display aspect when it is believable, else from the stored
// picture size.
double ratioOf(const MovieConverter& converter) {
    if (converter.videoStreamCount() == 0) return 1.0;
    const double dar = converter.videoDAR(0);
    const double par = converter.videoPAR(0);
    appLog(kDARLog, dar);
    appLog(kPARLog, par);
    if (dar > kLowestDAR && dar <= kHighestDAR) return 1.0 / dar;
    const int height = converter.videoHeight(0);
    return height > 0 ? double(converter.videoWidth(0)) / height : 1.0;
}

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
    menuRendererFactory = [] { return std::make_unique<MovieMakerRenderer>(); };
    facadeFactory = [](DVDFacade::Delegate& delegate) { return std::make_unique<MarlDVDFacade>(delegate); };
    if (QCoreApplication* application = QCoreApplication::instance())
        mainContext->moveToThread(application->thread());
    project_->setTitle(QString(kDefaultTitle));
}

DVDMaker::~DVDMaker() {
    if (productionThread.joinable()) {
        cancel();
        productionThread.join();
    }
    // The last production's components go while the maker is whole: their threads may still
    // answer it. Then the converters join their threads, so no answer arrives after this point;
    // work already handed to the main thread is dropped with the context.
    releaseProduction();
    movieConverters.clear();
    mainContext.reset();
}

void DVDMaker::releaseProduction() {
    std::unique_ptr<MenuRenderer> renderer;
    std::unique_ptr<DVDFacade> facade;
    std::unique_ptr<BurnSession> session;
    std::vector<std::shared_ptr<MovieConverter>> converters;
    std::shared_ptr<MovieConverter> current;
    {
        std::lock_guard guard(lock);
        renderer = std::move(moviemaker);
        facade = std::move(dvd);
        session = std::move(burnSession);
        converters.swap(productionConverters);
        current = std::move(currentConverter);
    }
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
    return converter ? ratioOf(*converter) : 1.0;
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

// ---- Production ----

namespace {

Error frameworkError(const QString& text) {
    return Error{kFrameworkDomain, 1, {{Error::kFrameworkTextKey, text}}};
}

int audioCodeOf(const MovieConverter& converter) {
    if (converter.audioStreamCount() == 0) return DVDFacade::kAudioNone;
    if (converter.audioCodec(0).contains(kMP2)) return DVDFacade::kAudioMP2;
    return DVDFacade::kAudioAC3;
}

// Held to the DVD frame, so no rectangle reaches past its edges.
Rect clampedToFrame(const Rect& r, double frameHeight) {
    const double x0 = std::clamp(r.x, 0.0, kFrameWidth), x1 = std::clamp(r.maxX(), 0.0, kFrameWidth);
    const double y0 = std::clamp(r.y, 0.0, frameHeight), y1 = std::clamp(r.maxY(), 0.0, frameHeight);
    return {x0, y0, x1 - x0, y1 - y0};
}

Rect unionRect(const Rect& a, const Rect& b) {
    if (isEmptyRect(a)) return b;
    if (isEmptyRect(b)) return a;
    const double x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0};
}

// The first `count` characters (code points, not UTF-16 units or bytes).
QString firstCharacters(const QString& text, int count) {
    const QList<uint> characters = text.toUcs4();
    if (characters.size() <= count) return text;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(characters.constData()), count);
}

QByteArray utf8(const QString& text) {
    return text.toUtf8();
}

} // namespace

struct DVDMaker::Run {
    // Taken on the main thread at the start.
    std::shared_ptr<DVDProject> project;
    std::vector<std::shared_ptr<MovieConverter>> converters;
    std::shared_ptr<DiscBurn> burn;
    std::shared_ptr<MenuTemplateMulti> menuTemplate;
    bool fullBurn = false;
    QString isoBurnFile;
    int layers = 1;
    double totalSeconds = 0;

    // Decided by the run.
    bool ntsc = true;
    double frameHeight = 480;
    QString scratch;
    QString menuPath;
    QString dvdFolder;
    QString imagePath;
    std::vector<QString> titles;
};

int DVDMaker::titleVideoBitrate(double seconds, int layers) {
    if (!(seconds > 0)) return 0;
    const double disc = layers > 1 ? kDualLayerSeconds : kSingleLayerSeconds;
    const double kbps = ConverterInterface::kDefaultVideoKbps * disc / (seconds + kMaxMenuSeconds);
    return int(std::clamp(kbps, double(ConverterInterface::kMinVideoKbps),
                          double(ConverterInterface::kMaxVideoKbps)));
}

QImage DVDMaker::fixRetinaImage(const QImage& image) {
    const QSizeF points = image.deviceIndependentSize();
    const int w = int(points.width()), h = int(points.height());
    appLog(kFixImageLog, w, h, (unsigned long)image.width(), (unsigned long)image.height());
    if (w <= 0 || h <= 0 || (image.width() <= w && image.height() <= h)) return image;
    QImage flat(w, h, QImage::Format_RGBA8888);
    flat.fill(Qt::transparent);
    QPainter painter(&flat);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QRectF(0, 0, w, h), image);
    painter.end();
    return flat;
}

bool DVDMaker::startMakeDVD(std::shared_ptr<DiscBurn> burn) {
    // A cancelled production may still be winding down (a VIDEO_TS write runs to its end).
    if (bRunning) return false;
    if (productionThread.joinable()) productionThread.join();

    if (movieConverters.empty()) {
        {
            std::lock_guard guard(lock);
            stage = kStageFinished;
        }
        postNotificationName(
            notifications::kFinishedMakeDVD,
            {{notifications::kErrorKey, QVariant::fromValue(Error::withReason(kEmptyDomain, kNoMoviesText))},
             {notifications::kDvdBlocksKey, qint64(0)},
             {notifications::kIsoBlocksKey, qint64(0)}});
        return false;
    }

    auto run = std::make_shared<Run>();
    // The production works on a copy, so the document's edits never reach a running production.
    run->project = project_->copy();
    for (const Slot& slot : movieConverters)
        run->converters.push_back(slot.converter);
    run->burn = std::move(burn);
    run->menuTemplate = mtemplate;
    run->fullBurn = bFullBurn;
    run->isoBurnFile = isoBurnFile;
    run->layers = nDVDs;
    for (const auto& converter : run->converters)
        run->totalSeconds += std::max(0.0, converter->getDuration());

    releaseProduction(); // the last production's components, outside the lock
    {
        std::lock_guard guard(lock);
        stage = kStageStarted;
        bCancelled = false;
        productionConverters = run->converters;
        nCurrentConversion = 0;
    }
    bRunning = true;
    productionThread = std::thread([this, run] { makeDVDCall(*run); });
    return true;
}

void DVDMaker::setStage(int next) {
    std::lock_guard guard(lock);
    // A cancel has already finished the production for the document; the thread only winds down.
    if (bCancelled && next != kStageFinished) return;
    stage = next;
}

int DVDMaker::getStage() const {
    std::lock_guard guard(lock);
    return stage;
}

bool DVDMaker::isFinished() const {
    return getStage() == kStageFinished;
}

qint64 DVDMaker::getIsoBlocks() const {
    std::lock_guard guard(lock);
    return isoBlocks;
}

qint64 DVDMaker::getDvdBlocks() const {
    std::lock_guard guard(lock);
    return dvdBlocks;
}

void DVDMaker::waitFor(const bool& flag) {
    std::unique_lock guard(lock);
    while (!flag)
        answered.wait_for(guard, kPollInterval);
}

QString DVDMaker::getStageAndProgress(double* progress) const {
    std::lock_guard guard(lock);
    double value = progress ? *progress : 0.0;
    QString text;
    switch (stage) {
    case 0:
    case kStageStarted:
        text = kStageInitialising;
        value = 0.0;
        break;
    case kStageMenu:
        text = kStageCreatingMenu;
        value = moviemaker ? moviemaker->getProgress() : 0.0;
        break;
    case kStageTitles:
        if (nCurrentConversion >= 0 && nCurrentConversion < int(productionConverters.size())) {
            text = QString(kStageConvertingMovieN).arg(nCurrentConversion + 1);
            value = productionConverters[size_t(nCurrentConversion)]->getProgress();
        } else {
            text = kStageConvertingMovie;
            value = 0.0;
        }
        break;
    case kStageStructure:
        text = kStageCreatingStructure;
        value = 1.0;
        break;
    case kStageImage: {
        text = kStageCreatingImage;
        int facadeStage = 0;
        value = 0.0;
        if (dvd) dvd->getWriteStage(facadeStage, value);
        break;
    }
    case kStageBurn:
        text = burnStageText(value);
        break;
    case kStageFinished:
        text = kStageFinishedText;
        value = 1.0;
        break;
    default:
        break;
    }
    if (progress) *progress = value;
    return text;
}

void DVDMaker::cancel() {
    {
        std::lock_guard guard(lock);
        if ((stage == kStageStructure || stage == kStageImage) && dvd) dvd->cancel();
        if (stage == kStageTitles) {
            for (const auto& converter : productionConverters)
                converter->cancelConversion();
        }
        if (stage == kStageMenu && moviemaker) moviemaker->cancel();
        stage = kStageFinished;
        bCancelled = true;
    }
    answered.notify_all();
}

void DVDMaker::finishedConversion(MovieConverter& converter, const Error* error) {
    {
        std::lock_guard guard(lock);
        if (&converter != currentConverter.get()) return; // not the conversion the run waits for
        conversionError = error ? std::optional<Error>(*error) : std::nullopt;
        bFinishedConversion = true;
    }
    answered.notify_all();
}

void DVDMaker::finishedWrite(DVDFacade&, const Error* error) {
    {
        std::lock_guard guard(lock);
        dvdError = error ? std::optional<Error>(*error) : std::nullopt;
        bFinishedDVD = true;
    }
    answered.notify_all();
}

void DVDMaker::finishedISO(DVDFacade&, const Error* error) {
    {
        std::lock_guard guard(lock);
        isoError = error ? std::optional<Error>(*error) : std::nullopt;
        bFinishedISO = true;
    }
    answered.notify_all();
}

void DVDMaker::makeDVDCall(Run& run) {
    {
        std::lock_guard guard(lock);
        isoFile.reset();
        conversionError.reset();
        isoError.reset();
        dvdError.reset();
        isoBlocks = 0;
        dvdBlocks = 0;
    }
    makeDVD(run);

    QVariantMap info;
    {
        std::lock_guard guard(lock);
        if (bCancelled) {
            info.insert(notifications::kCancelledKey, true);
        } else if (conversionError) {
            info.insert(notifications::kErrorKey, QVariant::fromValue(*conversionError));
        } else if (isoError) {
            appLog(kISOErrorLog, utf8(isoError->description()).constData());
            info.insert(notifications::kErrorKey, QVariant::fromValue(*isoError));
        }
        if (dvdError) {
            appLog(kStructureErrorLog, utf8(dvdError->description()).constData());
            info.insert(notifications::kErrorKey, QVariant::fromValue(*dvdError));
        } else if (isoFile) {
            info.insert(notifications::kIsoKey, *isoFile);
        }
        info.insert(notifications::kDvdBlocksKey, dvdBlocks);
        info.insert(notifications::kIsoBlocksKey, isoBlocks);
        currentConverter.reset();
    }
    setStage(kStageFinished);
    bRunning = false;
    postNotificationName(notifications::kFinishedMakeDVD, info);
}

void DVDMaker::makeDVD(Run& run) {
    const MovieConverter& first = *run.converters.front();
    const qint64 dvdType = settings.integerForKey(settings::kDvdType);
    run.ntsc = dvdType == 1 || (dvdType != 2 && first.videoFPS(0) > kPALFrameRate);
    run.frameHeight = run.ntsc ? 480 : 576;

    run.scratch = AppDelegate::scratchPath();
    QDir(run.scratch).removeRecursively();
    QDir().mkpath(run.scratch);
    run.menuPath = run.scratch + '/' + kMenuFile;
    run.dvdFolder = run.scratch + '/' + kDVDFolder;

    if (!makeMenu(run)) return;
    if (!makeTitles(run)) return;
    if (!makeStructure(run)) return;
    if (!makeImage(run)) return;

    if (run.burn && run.fullBurn) {
        burnImage(run);
        return;
    }
    std::lock_guard guard(lock);
    if (!bCancelled) stage = kStageFinished;
    isoFile = run.imagePath; // the image is kept
}

bool DVDMaker::makeMenu(Run& run) {
    setStage(kStageMenu);
    if (cancelled()) return false;
    auto fail = [this](const QString& reason) {
        std::lock_guard guard(lock);
        conversionError = Error::withReason(kMenuDomain, reason);
        return false;
    };
    if (!run.menuTemplate) return fail(kNoTemplateText);
    std::unique_ptr<MenuRenderer> renderer = menuRendererFactory ? menuRendererFactory() : nullptr;
    if (!renderer) return fail(kMenuFailedText);
    MenuRenderer* menu = renderer.get();
    {
        std::lock_guard guard(lock);
        moviemaker = std::move(renderer);
    }
    // The cancel may have come while there was no renderer to reach.
    if (cancelled()) return false;

    menu->setBNTSC(run.ntsc);
    run.menuTemplate->setRatio(DVDFacade::kRatio16x9);
    run.menuTemplate->setShowMovieTitles(run.project->bShowMovieTitles());
    menu->setMtemplate(run.menuTemplate);
    menu->setMenuLength(std::min(run.converters.front()->getDuration(), kMaxMenuSeconds));
    const bool made = menu->makeMovie(run.menuPath, *run.project);
    if (cancelled()) return false;
    if (!made || QFileInfo(run.menuPath).size() <= 0) return fail(kMenuFailedText);
    return true;
}

bool DVDMaker::makeTitles(Run& run) {
    setStage(kStageTitles);
    if (cancelled()) return false;
    const double H = run.frameHeight;
    const double K = kWide / (kFrameWidth / H); // pixel aspect of a 16:9 DVD frame
    const int bitrate = titleVideoBitrate(run.totalSeconds, run.layers);
    const int count = std::min(int(run.converters.size()), kMaxTitles);
    run.titles.assign(size_t(count), QString());

    for (int i = 0; i < count; ++i) {
        MovieConverter& converter = *run.converters[size_t(i)];
        {
            std::lock_guard guard(lock);
            bFinishedConversion = false;
            conversionError.reset();
            nCurrentConversion = i;
            currentConverter = run.converters[size_t(i)];
        }
        if (cancelled()) return false;

        const double w = converter.videoWidth(0), h = converter.videoHeight(0);
        if (!(w > 0 && h > 0)) {
            std::lock_guard guard(lock);
            conversionError = Error::withReason(kFailedDomain, QString(kNoPictureText).arg(i + 1));
            return false;
        }
        const double r = ratioOf(converter);
        const double p = r / (w / h); // the movie's pixel aspect

        Rect picture = rectToFit(w, h, p, kFrameWidth, H, K);
        if (std::abs(picture.width - kFrameWidth) < kSnapDistance) {
            picture.width = kFrameWidth;
            picture.x = 0;
        }
        if (std::abs(picture.height - H) < kSnapDistance) {
            picture.height = H;
            picture.y = 0;
        }

        int padX = 0, padY = 0;
        if (kWide - w * p / h > 0)
            padX = int(truncate32((h * kWide / p - w) * 0.5));
        else
            padY = int(truncate32((w / (kWide / p) - h) * 0.5));
        if (padX < kSmallestPad) padX = 0;
        if (padY < kSmallestPad) padY = 0;
        const int paddedWidth = int(truncate32(w)) + 2 * padX;
        const int paddedHeight = int(truncate32(h)) + 2 * padY;

        converter.setOverride(
            QString(kSizeForm).arg(int(truncate32(picture.width))).arg(int(truncate32(picture.height))),
            ConverterInterface::kOverrideSize);
        converter.setOverride(QString(kPadForm).arg(paddedWidth).arg(paddedHeight).arg(padX).arg(padY),
                              ConverterInterface::kOverridePad);
        converter.setOverride(kAspect16x9, ConverterInterface::kOverrideAspect);
        converter.setVideoBitrate(bitrate);
        converter.startMatch(run.ntsc ? ConverterInterface::kPresetNTSC : ConverterInterface::kPresetPAL,
                             run.scratch, QString(kTitleName).arg(i));

        waitFor(bFinishedConversion);
        {
            std::lock_guard guard(lock);
            if (conversionError) return false;
        }
        run.titles[size_t(i)] = converter.getFinalFile();
        appLog(kMenuLog, utf8(run.menuPath).constData());
        appLog(kTitleLog, utf8(run.titles[size_t(i)]).constData());
    }
    return true;
}

bool DVDMaker::makeStructure(Run& run) {
    std::unique_ptr<DVDFacade> facade = facadeFactory ? facadeFactory(*this) : nullptr;
    if (!facade) {
        std::lock_guard guard(lock);
        dvdError = frameworkError(kNoFrameworkText);
        return false;
    }
    facade->setAutoStart(settings.boolForKey(settings::kAutoStartDvd));
    DVDFacade& author = *facade;
    {
        std::lock_guard guard(lock);
        dvd = std::move(facade);
    }
    setStage(kStageStructure);
    if (cancelled()) return false;

    const double H = run.frameHeight;
    const int format = run.ntsc ? DVDFacade::kFormatNTSC : DVDFacade::kFormatPAL;
    const int count = int(run.titles.size());
    std::optional<Error> refusal; // the framework refuses content by throwing
    try {
        // The menu encoder writes AC-3 whenever there is a soundtrack, whatever the first movie has.
        const int menuAudio =
            run.project->menuAudio() ? DVDFacade::kAudioAC3 : audioCodeOf(*run.converters.front());
        author.addMenuVOB(run.menuPath, kMenuVTS, format, DVDFacade::kRatio16x9, DVDFacade::kSize720,
                          menuAudio, DVDFacade::kSampleRate48k);

        MenuTemplateMulti& page = *run.menuTemplate;
        page.setMovieCount(count);
        MenuRenderer* menu = nullptr;
        {
            std::lock_guard guard(lock);
            menu = moviemaker.get();
        }
        Rect buttons;
        for (int j = 0; j < count; ++j) {
            const Rect thumb = menu->getThumbRect(j);
            const Rect topDown{thumb.x, H - (thumb.y + thumb.height), thumb.width, thumb.height};
            const Rect button = clampedToFrame(insetRect(topDown, -kButtonMargin, -kButtonMargin), H);
            buttons = unionRect(buttons, button);
            const int number = author.addMenuButton(button, kMenuVTS, j + 1, 1);
            int up = 0, down = 0, left = 0, right = 0;
            page.getJoinButtonsFor(number, up, down, left, right);
            author.setButtonJoins(kMenuVTS, number, up, down, left, right);
        }

        DVDFacade::ColourTable colours;
        std::array<double, 16> alphas{};
        const QImage highlight = fixRetinaImage(page.makeHighlightsImage(
            {kFrameWidth, H}, [&colours](unsigned index, const QColor& colour) { colours[index] = colour; },
            alphas));
        author.addMenuSubPicture(highlight,
                                 clampedToFrame(insetRect(buttons, -kHighlightMargin, -kHighlightMargin), H),
                                 kMenuVTS, colours, alphas);

        for (int i = 0; i < count; ++i)
            author.addTitleVOB(run.titles[size_t(i)], i + 1, 1, format, DVDFacade::kRatio16x9,
                               DVDFacade::kSize720, audioCodeOf(*run.converters[size_t(i)]),
                               DVDFacade::kSampleRate48k);
    } catch (const std::exception& refused) {
        refusal = frameworkError(QString::fromUtf8(refused.what()));
    } catch (...) {
        refusal = frameworkError(kContentRefusedText);
    }

    {
        std::lock_guard guard(lock);
        bFinishedDVD = false;
        dvdError = refusal;
    }
    if (!refusal) {
        QDir().mkpath(run.dvdFolder);
        author.setVolumeName(firstCharacters(run.project->title().value_or(QString()), kVolumeNameLength));
        author.startWriteDVD(run.dvdFolder);
        waitFor(bFinishedDVD);
    }

    QFile::remove(run.menuPath);
    for (const QString& title : run.titles)
        if (!title.isEmpty()) QFile::remove(title);
    {
        std::lock_guard guard(lock);
        if (dvdError) return false;
    }
    appLog("%s", kFinishedStructureLog);
    return true;
}

bool DVDMaker::makeImage(Run& run) {
    setStage(kStageImage);
    if (cancelled()) return false;
    DVDFacade* author = nullptr;
    {
        std::lock_guard guard(lock);
        bFinishedISO = false;
        author = dvd.get();
    }
    run.imagePath = run.isoBurnFile.isEmpty() ? run.scratch + '/' + kTemporaryImage : run.isoBurnFile;
    author->startWriteISO(run.imagePath, run.dvdFolder);
    waitFor(bFinishedISO);
    QDir(run.dvdFolder).removeRecursively();

    std::lock_guard guard(lock);
    if (isoError || bCancelled) {
        QFile::remove(run.imagePath); // never left as if it were a good image
        return false;
    }
    const qint64 size = QFileInfo(run.imagePath).size();
    isoBlocks = size / kBlockSize;
    dvdBlocks = 0;
    const QByteArray logs = utf8(author->logs());
    if (size == 0) {
        appLog(kISOFailedLog, logs.constData());
        isoError = Error::withReason(kISODomain, kISOFailedText);
        QFile::remove(run.imagePath);
        return false;
    }
    appLog(kISOSuccessLog, logs.constData());
    return true;
}

void DVDMaker::burnImage(Run& run) {
    setStage(kStageBurn);
    if (cancelled()) {
        QFile::remove(run.imagePath); // made for this burn only
        return;
    }
    const DiscBurn& burn = *run.burn;
    const QString drive = burn.device.address;
    auto refuse = [this](const QString& reason) {
        appLog(kWriteLayoutLog, utf8(reason).constData());
        std::lock_guard guard(lock);
        dvdError = Error::withReason(kBurnDomain, QString(kBurnFailedText).arg(reason));
    };

    QString reason;
    std::unique_ptr<BurnSession> held =
        burn.device.service ? burn.device.service->openBurn(drive, burn.eject, reason) : nullptr;
    if (!held) {
        if (reason.isEmpty()) reason = QString(kNoBurnerText).arg(drive);
        refuse(reason);
        return;
    }
    BurnSession& session = *held;
    {
        std::lock_guard guard(lock);
        burnSession = std::move(held);
        bBurnStarted = false;
    }
    // The drive is released on every way out, once the status polls can no longer reach it.
    struct Release {
        DVDMaker& maker;
        ~Release() {
            std::unique_ptr<BurnSession> going;
            {
                std::lock_guard guard(maker.lock);
                going = std::move(maker.burnSession);
            }
        }
    } release{*this};

    const qint64 freeBlocks = AppDelegate::getDVDSize(session);
    qint64 imageBlocks = 0;
    {
        std::lock_guard guard(lock);
        dvdBlocks = freeBlocks;
        imageBlocks = isoBlocks;
    }
    appLog(kDeviceStatusLog, utf8(session.statusText()).constData());
    appLog(kAvailableBlocksLog, long(freeBlocks));
    appLog(kISOFileSizeLog, long(imageBlocks));
    appLog(kOverwritableLog, long(session.overwritableBlocks()));
    // A medium that says nothing of its free space (0) is given the chance.
    if (freeBlocks > 0 && freeBlocks < imageBlocks) {
        std::lock_guard guard(lock);
        isoError = Error::withReason(kCapacityDomain, kCapacityText);
        return;
    }

    if (!session.startWrite(run.imagePath, burn.speed, reason)) {
        refuse(reason);
        return;
    }
    {
        std::lock_guard guard(lock);
        bBurnStarted = true;
    }
    bool stopAsked = false;
    while (true) {
        if (cancelled() && !stopAsked) {
            session.cancel();
            stopAsked = true;
        }
        if (session.status().state == BurnStatus::State::Idle) break;
        std::unique_lock guard(lock);
        answered.wait_for(guard, kBurnPollInterval, [&] { return bCancelled && !stopAsked; });
    }
    // A write that libburn says went wrong is an error, unless it was stopped on purpose.
    if (!cancelled() && !session.wroteWell(reason)) {
        std::lock_guard guard(lock);
        dvdError = Error::withReason(kBurnDomain, QString(kBurnFailedText).arg(reason));
    }
    QFile::remove(run.imagePath);
    setStage(kStageFinished);
}

QString DVDMaker::burnStageText(double& progress) const {
    progress = -1.0;
    if (!burnSession) return kBurnPreparingText;
    const BurnStatus status = burnSession->status();
    if (status.sectors > 0) progress = std::clamp(double(status.sector) / double(status.sectors), 0.0, 1.0);
    using State = BurnStatus::State;
    switch (status.state) {
    case State::Idle:
        return bBurnStarted ? kBurnFinishingText : kBurnPreparingText;
    case State::Spawning:
    case State::Grabbing:
        return kBurnPreparingText;
    case State::WritingLeadIn:
    case State::WritingPreGap:
        return kBurnOpeningText;
    case State::Writing:
        return kBurnWritingText;
    case State::ClosingTrack:
    case State::WritingLeadOut:
    case State::WritingSync:
        return kBurnFinishingText;
    case State::ClosingSession:
        return kBurnClosingText;
    default:
        return status.stateName;
    }
}
