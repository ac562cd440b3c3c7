// One title's playable preview file: the movie itself when the playback layer opens it and its
// extension is "mov", "m4v" or "mp4", else a conversion of at most its first 20 seconds into the
// scratch folder ("tavlo-preview-%i", the converter's "preview" preset).
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "ConverterFactory.h"
#include "MediaProbe.h"
#include "SizeCalc.h"

// Lives on the main thread: every call is made there, and the converter's answers are handed
// there, each as one update (the size, the error flag, and the playable file last). Destroying a
// preview stops its conversion; nothing of it is called afterwards.
class MoviePreview : public QObject, public ConverterDelegate {
public:
    static constexpr const char* kPreviewName = "tavlo-preview-%i";
    static constexpr const char* kQuickTimeRefusal = "Error with Quicktime and movie %s";
    static constexpr const char* kPreviewGone = "Preview %s is gone: making it again";
    static constexpr double kMaxPreviewSeconds = 20.0;
    // The size reported when the movie cannot be previewed.
    static constexpr Size kErrorSize{1280, 720};
    // Display heights over widths taken from the converter; others keep the stored size.
    static constexpr double kMinDAR = 0.2;
    static constexpr double kMaxDAR = 2.0;

    using ProbeFactory = std::function<std::unique_ptr<MediaProbe>()>;

    // The probe and converters are Qt Multimedia's and the real converter's unless given.
    explicit MoviePreview(ProbeFactory probes = {}, ConverterFactory converters = {},
                          QObject* parent = nullptr);
    ~MoviePreview() override;

    // Starts making the preview of the movie at `path`, dropping any earlier one.
    void setMovieFile(const QString& path);
    // The playable file: empty until the preview is ready (never the source path before that).
    QString movieFile() const { return finalMovieFile; }
    // The movie the preview is made of.
    QString sourceFile() const { return movieFile_; }
    // The picture's display size; kErrorSize after an error, (0, 0) before the read.
    Size movieSize() const { return movieSize_; }
    // Whether the playable file is there and not empty. A preview whose file has gone (a
    // production empties the scratch folder) starts over and answers false meanwhile.
    bool isMovieReady();
    bool isMovieError() const { return bError; }

    // "mov", "m4v" or "mp4" in any letter case.
    static bool isDirectExtension(const QString& path);
    // The display size from a read: (w, h), or (w, dar × w) when kMinDAR <= dar < kMaxDAR.
    static Size displaySize(int width, int height, double dar);
    // The number the next converted preview takes.
    static int nextPreviewNumber();

    void finishedRead(ConverterInterface& converter, const ConverterError* error) override;
    void finishedConversion(ConverterInterface& converter, const ConverterError* error) override;

private:
    struct ReadFacts {
        bool ok = false;
        int videoStreams = 0;
        int width = 0;
        int height = 0;
        double dar = 0;
        double duration = 0;
    };

    void readFinished(const ReadFacts& facts);
    void probeAnswered(bool opens);
    void startConversion();
    void conversionFinished(bool ok, const QString& file);
    void fail();

    ProbeFactory probes;
    ConverterFactory converters;
    std::unique_ptr<MediaProbe> probe;
    std::unique_ptr<ConverterInterface> converter;
    QString movieFile_;
    QString finalMovieFile;
    bool bError = false;
    double menuDuration = kMaxPreviewSeconds;
    Size movieSize_;
    // Raised at every start; an answer handed over for an earlier start is dropped.
    std::atomic<uint64_t> generation{0};
};
