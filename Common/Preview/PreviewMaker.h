// Keeps the preview menu movie ("PreviewMenu-%i.mov" in the scratch folder) up to date with the
// project: each request condenses the project into a change-detection string; a new string
// cancels the render in progress, deletes the superseded file and, after a quiet period, renders
// a new movie on a background thread from private copies of the project and the template.
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "SizeCalc.h"

class DVDProject;
class MenuTemplateMulti;
class MovieMaker;
class Settings;

// Requests and scheduled starts run on the main thread, each render on a thread of its own; the
// destructor cancels every render and joins its thread.
class PreviewMaker {
public:
    static constexpr const char* kPreviewMenuName = "PreviewMenu-%i.mov";
    // Quiet period before a render starts: when the player waits for it, and otherwise.
    static constexpr double kForcedDelay = 0.5;
    static constexpr double kQuietDelay = 5.0;
    static constexpr double kMenuLength = 20.0;
    static constexpr int kWideRatio = 3;

    // Log lines.
    static constexpr const char* kUpdateLog = "UpdatePreview";
    static constexpr const char* kCancellingLog = "+++++++ Cancelling";
    static constexpr const char* kStartingLog = "+++++++ Starting Preview - %s";
    static constexpr const char* kFinishingLog = "+++++++ Finishing Preview";
    static constexpr const char* kReturningLog = "Returning from Preview";
    static constexpr const char* kBackgroundLog = "+++++++ Starting Background Preview";
    static constexpr const char* kEndingLog = "+++++++ Ending Background Preview";

    // Runs a task on the main thread after that many seconds.
    using Scheduler = std::function<void(double seconds, std::function<void()> task)>;
    using RendererFactory = std::function<std::unique_ptr<MovieMaker>()>;

    // Real renderers, QTimer delays and the process-wide settings unless given; the settings
    // are not owned.
    explicit PreviewMaker(RendererFactory renderers = {}, Scheduler scheduler = {},
                          Settings* settings = nullptr);
    ~PreviewMaker();
    PreviewMaker(const PreviewMaker&) = delete;
    PreviewMaker& operator=(const PreviewMaker&) = delete;

    // The project and template of the document (none: answers false). True only when the movie
    // for the project's present state is finished and its file is there; otherwise a render of
    // that state is under way or is started, and the answer is false. Unforced requests do
    // nothing while the "background_previews" setting is off.
    bool updatePreview(const DVDProject* project, const MenuTemplateMulti* mtemplate, const Rect& rect,
                       bool force);
    // The latest request's movie file.
    QString previewName() const;
    // The latest request's render failed: true until the next request. The player asks this
    // before asking for the movie again, since that next request starts a new render.
    bool isPreviewFailed() const;

    // "Movie::<path>" per movie, "Theme::<identifier>" and "Audio::<path>" when set, then
    // "%i(%.2lf)" of the title display and the volume. Titles are left out.
    static QString hashPreview(const DVDProject& project);
    // The number the next preview menu file takes.
    static int nextPreviewNumber();

private:
    struct Request;
    struct Render {
        std::shared_ptr<Request> request;
        std::thread thread;
    };

    void startBackgroundPreview(const std::shared_ptr<Request>& request);
    void makePreview(const std::shared_ptr<Request>& request);
    // Joins the render threads that have ended and cancels again any superseded render still
    // running (a cancel that came just before its run started is cleared by the run).
    void reapRenders();

    RendererFactory renderers;
    Scheduler scheduler;
    Settings& settings;
    std::unique_ptr<QObject> timerContext; // pending starts die with it

    mutable std::mutex lock;                    // the fields below, and each request's cancelled mark
    std::shared_ptr<Request> currentMovieMaker; // the latest request, with its renderer
    QString menuMovieName;
    std::optional<QString> currentMovieHash;
    bool bFinishedMenu = false;
    bool bPreviewFailed = false;
    Rect menuRect;

    std::vector<Render> renders; // main thread only
};
