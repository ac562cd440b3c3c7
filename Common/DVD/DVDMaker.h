// The production object of one document: it owns the project and one converter per movie, reads
// every added movie, makes its thumbnail in the scratch folder, keeps the capacity estimate, and
// tells the document of each step by notifications on the main thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "DVDFacade.h"
#include "DVDProject.h"
#include "Error.h"
#include "MenuRenderer.h"
#include "MovieConverter.h"
#include "MovieConverterDelegate.h"
#include "SizeCalc.h"

class BurnSession;
struct DiscBurn;
class MenuTemplateMulti;
class NotificationCenter;
class Settings;

// Lives on the main thread: the movie list, the converter list, the duration total and the
// capacity are read and changed there only. The converters answer on threads of their own; their
// read and thumbnail answers are handed to the main thread before anything is looked up.
//
// A production runs on one thread of the maker, on a copy of the movie and converter lists taken
// when it starts. Its stage, completion flags and errors sit behind the maker's lock, which the
// document's polls (getStageAndProgress, isFinished, cancel) take too; the components' progress
// queries and cancels are made while it is held.
class DVDMaker : public MovieConverterDelegate, private DVDFacade::Delegate {
public:
    using ConverterFactory = std::function<std::shared_ptr<MovieConverter>(MovieConverterDelegate&)>;
    using MenuRendererFactory = std::function<std::unique_ptr<MenuRenderer>()>;
    using FacadeFactory = std::function<std::unique_ptr<DVDFacade>(DVDFacade::Delegate&)>;

    // Production stages: 1 started, 2 menu, 3 titles, 4 DVD structure, 5 image, 6 burn, 7 finished.
    enum Stage {
        kStageStarted = 1,
        kStageMenu,
        kStageTitles,
        kStageStructure,
        kStageImage,
        kStageBurn,
        kStageFinished
    };

    static constexpr char kDefaultTitle[] = "My Great DVD Title";
    // Content that fills a disc: 9000 s on one layer, 9000 × 8.5 / 4.7 s on two.
    static constexpr double kSingleLayerSeconds = 9000.0;
    static constexpr double kDualLayerSeconds = 9000.0 * 8.5 / 4.7;
    static constexpr double kSingleLayerGiB = 4.7;
    static constexpr double kDualLayerGiB = 8.5;
    static constexpr double kGiB = 1073741824.0;

    // `converters` makes the converter of each movie (FFmpegMovieConverter when empty); the
    // settings and the center are the process-wide ones unless given.
    explicit DVDMaker(ConverterFactory converters = {}, Settings* settings = nullptr,
                      NotificationCenter* center = nullptr);
    ~DVDMaker() override;
    DVDMaker(const DVDMaker&) = delete;
    DVDMaker& operator=(const DVDMaker&) = delete;

    // ---- The movie list ----
    DVDProject& project() { return *project_; }
    const DVDProject& project() const { return *project_; }
    // Replaces the project and reads each of its movies with a new converter. The duration total
    // stays as it was.
    void setProject(std::unique_ptr<DVDProject> project);
    // Inserts a movie made from the file at `index` (held to the list) and starts reading it.
    void addMovie(const QUrl& url, const QString& title, int index);
    // The shared reorder rule, on the movies and the converters alike. Indexes outside the list
    // change nothing.
    void moveMovies(const QList<int>& indexes, int target);
    // Takes back the duration that movie's read added, then removes the movie and its converter.
    void removeMovie(int index);

    QString getTitle() const;
    int movieCount() const { return int(movieConverters.size()); }

    // ---- Capacity ----
    double totalLengthSeconds() const { return total_seconds; }
    void calculateCapacity();
    double getCapacity() const { return capacity; }
    bool isSingleLayer() const { return nDVDs == 1; }
    // Bytes the content needs: capacity × 4.7 or 8.5 GiB, truncated.
    quint64 sizeEstimate() const;

    // ---- Facts of a movie's converter (stream 0) ----
    // Stored picture size; 0 × 0 outside the list.
    Size getOriginalMovieSize(int index) const;
    // Display width over height; 1.0 without video or outside the list.
    double getMovieRatio(int index) const;
    // The converter's place in the list, −1 when it is not (or no longer) there.
    int converterIndex(const MovieConverter* converter) const;
    std::shared_ptr<MovieConverter> converterAt(int index) const;

    // Posts on the main thread with this maker as sender; returns at once.
    void postNotificationName(const QString& name, const QVariantMap& userInfo = {});

    // ---- Production ----
    // The motion-menu renderer and the framework facade of each production: MovieMaker and MarlDVD
    // unless set.
    void setMenuRendererFactory(MenuRendererFactory factory) { menuRendererFactory = std::move(factory); }
    void setFacadeFactory(FacadeFactory factory) { facadeFactory = std::move(factory); }
    // The document's menu template; the production sets its ratio and title display.
    void setMtemplate(std::shared_ptr<MenuTemplateMulti> menuTemplate) {
        mtemplate = std::move(menuTemplate);
    }
    std::shared_ptr<MenuTemplateMulti> getMtemplate() const { return mtemplate; }
    // Burn the image once it is made, when a burn object is given.
    void setFullBurn(bool fullBurn) { bFullBurn = fullBurn; }
    // Where the image goes instead of the scratch folder; empty for the scratch folder.
    void setIsoBurnFile(const QString& path) { isoBurnFile = path; }
    QString getIsoBurnFile() const { return isoBurnFile; }

    // Starts a production on a new thread (stage 1) and returns at once; it ends with
    // "FinishedMakeDVD" on the main thread. `burn` names the burner, or is null for an image only.
    // A project without movies is refused at once, with "FinishedMakeDVD" carrying the error; a
    // production that is still running refuses a second start. Answers whether it started.
    bool startMakeDVD(std::shared_ptr<DiscBurn> burn = nullptr);
    // The stage's text, and its progress through `progress`: 0 to 1, or −1 when the burn does not
    // know its progress.
    QString getStageAndProgress(double* progress) const;
    bool isFinished() const;
    int getStage() const;
    // Stops the running stage: the production ends soon after with "cancelled".
    void cancel();
    // Block counts of the last production.
    qint64 getIsoBlocks() const;
    qint64 getDvdBlocks() const;
    // Bit rate for the title conversions that lets `seconds` of content (and the menu) fill a disc of
    // `layers` layers; 0 (the converter's default) when nothing is known.
    static int titleVideoBitrate(double seconds, int layers);
    // The image drawn at one pixel per point, as the framework takes it.
    static QImage fixRetinaImage(const QImage& image);

    // ---- Converter answers (converter threads) ----
    void finishedRead(MovieConverter& converter, const Error* error) override;
    void finishedThumbnail(MovieConverter& converter, const Error* error) override;
    void finishedConversion(MovieConverter& converter, const Error* error) override;

private:
    struct Run;

    void finishedWrite(DVDFacade& facade, const Error* error) override;
    void finishedISO(DVDFacade& facade, const Error* error) override;

    // Lets the last production's components go, outside the lock.
    void releaseProduction();
    void setStage(int stage);
    bool cancelled() const { return bCancelled.load(); }
    // Sleeps until `flag` is set by a component's answer (checked every 0.2 s as well).
    void waitFor(const bool& flag);
    void makeDVDCall(Run& run);
    void makeDVD(Run& run);
    bool makeMenu(Run& run);
    bool makeTitles(Run& run);
    bool makeStructure(Run& run);
    bool makeImage(Run& run);
    // Stage 6: burns the image to the burn object's drive.
    void burnImage(Run& run);
    // The burn's state as a stage text (lock held).
    QString burnStageText(double& progress) const;

    // One converter per movie, with what its read added to the total (0 until a read succeeds).
    struct Slot {
        std::shared_ptr<MovieConverter> converter;
        double countedSeconds = 0;
    };

    std::shared_ptr<MovieConverter> newConverter(const std::optional<QString>& path);
    // Runs `work` on the main thread, later; dropped when the maker goes first.
    void onMain(std::function<void()> work);
    void readFinished(const std::weak_ptr<MovieConverter>& converter, const std::optional<Error>& error);
    void thumbnailFinished(const std::weak_ptr<MovieConverter>& converter, const std::optional<Error>& error);

    ConverterFactory converterFactory;
    Settings& settings;
    NotificationCenter& center;
    // Receiver of the work handed to the main thread; gone with the maker, and the work with it.
    std::unique_ptr<QObject> mainContext;

    std::shared_ptr<DVDProject> project_;
    std::vector<Slot> movieConverters; // entry i belongs to the project's movie i
    int nDVDs = 1;
    double capacity = 0;
    double total_seconds = 0;

    // Production settings, set on the main thread before a start.
    MenuRendererFactory menuRendererFactory;
    FacadeFactory facadeFactory;
    std::shared_ptr<MenuTemplateMulti> mtemplate;
    bool bFullBurn = false;
    QString isoBurnFile;

    // The production: the thread, and the state its components and the document share under `lock`.
    std::thread productionThread;
    std::atomic<bool> bRunning{false}; // from a start until "FinishedMakeDVD" is posted
    mutable std::mutex lock;
    std::condition_variable answered; // a component's answer came, or a cancel
    int stage = 0;
    std::atomic<bool> bCancelled{false};
    std::vector<std::shared_ptr<MovieConverter>> productionConverters; // the run's copy of the list
    std::shared_ptr<MovieConverter> currentConverter;
    int nCurrentConversion = 0;
    std::unique_ptr<MenuRenderer> moviemaker;
    std::unique_ptr<DVDFacade> dvd;
    std::unique_ptr<BurnSession> burnSession; // the drive the burn holds
    bool bBurnStarted = false;
    bool bFinishedConversion = false;
    std::optional<Error> conversionError;
    bool bFinishedDVD = false;
    std::optional<Error> dvdError;
    bool bFinishedISO = false;
    std::optional<Error> isoError;
    std::optional<QString> isoFile;
    qint64 isoBlocks = 0;
    qint64 dvdBlocks = 0;
};
