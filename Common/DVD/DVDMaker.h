// The production object of one document: it owns the project and one converter per movie, reads
// every added movie, makes its thumbnail in the scratch folder, keeps the capacity estimate, and
// tells the document of each step by notifications on the main thread.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "DVDProject.h"
#include "Error.h"
#include "MovieConverter.h"
#include "MovieConverterDelegate.h"
#include "SizeCalc.h"

class NotificationCenter;
class Settings;

// Lives on the main thread: the movie list, the converter list, the duration total and the
// capacity are read and changed there only. The converters answer on threads of their own; their
// read and thumbnail answers are handed to the main thread before anything is looked up.
class DVDMaker : public MovieConverterDelegate {
public:
    using ConverterFactory = std::function<std::shared_ptr<MovieConverter>(MovieConverterDelegate&)>;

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

    // ---- Converter answers (converter threads) ----
    void finishedRead(MovieConverter& converter, const Error* error) override;
    void finishedThumbnail(MovieConverter& converter, const Error* error) override;
    void finishedConversion(MovieConverter& converter, const Error* error) override;

private:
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
};
