// The motion-menu renderer: the menu page of the chosen theme drawn once, every movie of the
// project playing in its thumbnail cell, encoded into a DVD menu ("MENU.VOB", MPEG-2 in NTSC or
// PAL DVD form) or an H.264 preview movie.
//
// Each movie reaches the renderer as raw RGB24 thumbnail frames through a named pipe, written by
// its converter's "menu" conversion; the renderer pastes one frame of every stream onto a copy of
// the page for each output frame and writes the composed frames through a further named pipe into
// an encoder run of the converter framework.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QString>

#include "ConverterFactory.h"
#include "ConverterInterface.h"
#include "SizeCalc.h"

class DVDProject;
class MenuTemplateMulti;

// One run at a time. A run is synchronous on the calling thread; cancel(), cancelled() and
// getProgress() may be called from any other thread while it runs.
class MovieMaker : public ConverterDelegate {
public:
    // Frame pipes in the scratch folder. Both kinds take their number from one process-wide
    // counter that starts at 1; pipes stay in the folder after a run.
    static constexpr const char* kMoviePipeName = "dvdmovie-%i.rgb";
    static constexpr const char* kMenuPipeName = "dvdmenu-%i.rgb";

    // Log lines.
    static constexpr const char* kMovieFileError = "ERROR creating movie file %s";
    static constexpr const char* kReadFileError = "Unable to read file %s";
    static constexpr const char* kLinkFileError = "ERROR creating link file %s";
    static constexpr const char* kBaseDataLog = "CREATE BASE DATA (%i,%i) ==> (%lu,%lu)";
    static constexpr const char* kBaseData2Log = "CREATE BASE DATA2(%i,%i) ==> (%lu,%lu)";
    static constexpr const char* kNoTemplateError = "Menu movie %s: no menu template";
    static constexpr const char* kTooManyMoviesError = "Menu movie %s: %d movies, at most %d fit";
    static constexpr const char* kEncoderStartError = "Menu movie %s: the encoder could not be started";
    static constexpr const char* kEncoderPipeError = "Menu movie %s: the encoder never opened %s";
    static constexpr const char* kFramesError = "Menu movie %s: the encoder stopped taking frames";
    static constexpr const char* kEncoderError = "Menu movie %s: %s";
    static constexpr const char* kNoOutputError = "Menu movie %s: the encoder wrote no output";

    enum Destination : int32_t {
        kDestinationDVD = 0,
        kDestinationPreview = 1,
    };

    // Thumbnail rectangles kept: more than any menu page holds.
    static constexpr int kMaxThumbs = 64;
    // Page size drawn when the template gives none.
    static constexpr Size kDefaultPageSize{1280, 720};
    static constexpr Size kNTSCFrame{720, 480};
    static constexpr Size kPALFrame{720, 576};

    // Bounds on the waits of a run, so that a converter or encoder that never comes, stalls or
    // hangs cannot keep the run going: the longest time without a byte on a pipe before its
    // partner counts as gone, and how long the encoder may take to finish after the last frame.
    static constexpr int kStallLimitMs = 30000;
    static constexpr int kEncoderEndLimitMs = 60000;
    // How long the run waits for its thumbnail conversions to stop before it returns.
    static constexpr int kConverterStopLimitMs = 5000;

    // What the encoder's argument list is made from.
    struct EncoderJob {
        int32_t destination = kDestinationDVD;
        bool ntsc = true;
        double menuLength = 0;
        Size frame;
        std::string pipe;                 // the encoder pipe's full path
        std::optional<std::string> audio; // the soundtrack, when the project has one
        double volume = 1.0;              // 0 to 1
        std::string output;
    };

    // Menu frame (0, 0, 720, 480), length 25.0 s, NTSC, DVD destination.
    MovieMaker();
    ~MovieMaker() override;
    MovieMaker(const MovieMaker&) = delete;
    MovieMaker& operator=(const MovieMaker&) = delete;

    void setBNTSC(bool ntsc) { bNTSC_ = ntsc; }
    bool bNTSC() const { return bNTSC_; }
    void setMenuLength(double seconds) { menuLength_ = seconds; }
    double menuLength() const { return menuLength_; }
    // The template to lay out and draw with; not owned, and it must outlive every run. Each run
    // takes a private copy of it at its start, so the caller's object is only read, under its lock.
    void setMtemplate(const MenuTemplateMulti* menu) { mtemplate_ = menu; }
    const MenuTemplateMulti* mtemplate() const { return mtemplate_; }
    // The preview destination, with this rectangle's size as the output frame.
    void setDestinationPreview(const Rect& rect);
    // How the run makes its converters; the real converter unless set.
    void setConverterFactory(ConverterFactory factory);

    // One run into `path`: true when every frame was written and the encoder made a non-empty
    // file there; false after a failure (logged) or a cancel, with no file left at `path`.
    virtual bool makeMovie(const QString& path, const DVDProject& project);
    double getProgress() const { return progress.load(); }
    // Stops the running run before its next frame or movie; stays in effect until the next run
    // starts.
    virtual void cancel();
    virtual bool cancelled() const { return bCancelled.load(); }
    // Thumbnail rectangle of movie i from the last run, in output-frame pixels, origin at the
    // bottom left; zero for an index out of range.
    Rect getThumbRect(int i) const;

    // The number the next frame pipe takes.
    static int nextPipeNumber();
    // "%dx%d" of the size, each truncated.
    static std::string makeSizeString(const Size& size);
    // The converter's "crop" override for a source shown in a thumbnail of that size, none when
    // the source already has the thumbnail's shape.
    static std::optional<std::string> cropOverride(const Size& source, const Size& thumb);
    // The encoder's argument list, output last.
    static std::vector<std::string> encoderArguments(const EncoderJob& job);
    // An image as RGB24 bytes, 3 a pixel, rows from the top, no row padding.
    static std::vector<uint8_t> createBaseData(const QImage& image);
    // Rows 0 .. h - 2 of a thumbnail (rowBytes each, from `thumb`) copied into an RGB24 frame at
    // r (frame pixels, origin at the bottom left); whatever falls outside the frame or the
    // thumbnail bytes is left out.
    static void pasteThumbnail(std::vector<uint8_t>& frame, const Size& frameSize, const uint8_t* thumb,
                               size_t thumbBytes, size_t rowBytes, const Rect& r);

    // The renderer is the delegate of its converters and acts on no callback.
    void finishedRead(ConverterInterface&, const ConverterError*) override {}
    void finishedConversion(ConverterInterface&, const ConverterError*) override {}

private:
    enum class LoopOutcome { Finished, Cancelled, NotOpened, EncoderFailed };

    LoopOutcome writeMovie(const QString& encoderPipe, const DVDProject& project,
                           const std::vector<QString>& movieFiles);
    QImage drawBaseFrame(const DVDProject& project) const;
    bool finishEncoder(const QString& path);
    void stopMovieConverters();
    ConverterInterface* addMovieConverter();
    void discardConverters();

    mutable std::mutex lock; // guards the converters and thumbRects
    std::vector<std::unique_ptr<ConverterInterface>> movieConverters;
    std::unique_ptr<ConverterInterface> menuConverter;
    Rect menuSize{0, 0, kNTSCFrame.width, kNTSCFrame.height};
    std::array<Rect, kMaxThumbs> thumbRects{};
    double menuLength_ = 25.0;
    std::atomic<const MenuTemplateMulti*> mtemplate_{nullptr};
    bool bNTSC_ = true;
    std::atomic<double> progress{0.0};
    int32_t nDesetination = kDestinationDVD;
    Rect customRect;
    std::atomic<bool> bCancelled{false};

    ConverterFactory factory = makeStandardConverter;
    std::unique_ptr<MenuTemplateMulti> runTemplate; // the run's private copy
};
