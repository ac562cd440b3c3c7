#include "PreviewMaker.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QVariantMap>

#include <atomic>
#include <chrono>

#include "AppDelegate.h"
#include "DVDProject.h"
#include "MarlLog.h"
#include "MenuTemplateMulti.h"
#include "MovieMaker.h"
#include "Settings.h"
#include "myDeleteFile.h"

namespace {

std::atomic<int> previewMenuCounter{1};

constexpr int kRecancelMs = 20;

bool nonEmptyFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

} // namespace

// One request: what its render works on, and its own fate.
struct PreviewMaker::Request {
    QString hash;
    QString name;
    std::unique_ptr<DVDProject> project;
    std::unique_ptr<MenuTemplateMulti> mtemplate;
    std::unique_ptr<MovieMaker> renderer;
    bool cancelled = false;         // under the maker's lock
    std::atomic<bool> ended{false}; // its render thread has done its last step
};

PreviewMaker::PreviewMaker(RendererFactory renderers_, Scheduler scheduler_, Settings* settings_)
    : renderers(renderers_ ? std::move(renderers_)
                           : RendererFactory([] { return std::make_unique<MovieMaker>(); })),
      settings(settings_ ? *settings_ : Settings::standardSettings()),
      timerContext(std::make_unique<QObject>()) {
    if (scheduler_) {
        scheduler = std::move(scheduler_);
    } else {
        QObject* context = timerContext.get();
        scheduler = [context](double seconds, std::function<void()> task) {
            QTimer::singleShot(int(seconds * 1000), context, std::move(task));
        };
    }
}

PreviewMaker::~PreviewMaker() {
    timerContext.reset();
    {
        std::lock_guard guard(lock);
        for (Render& render : renders)
            render.request->cancelled = true;
    }
    // A cancel that reached a renderer just before its run started is cleared by that run, so it
    // is sent again until every render has ended.
    for (Render& render : renders) {
        while (!render.request->ended) {
            render.request->renderer->cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(kRecancelMs));
        }
        render.thread.join();
    }
}

QString PreviewMaker::hashPreview(const DVDProject& project) {
    QString hash;
    for (const auto& movie : project.movies())
        hash += "Movie::" + movie->movie().value_or(QString());
    if (const auto theme = project.theme()) hash += "Theme::" + *theme;
    if (const auto audio = project.menuAudio()) hash += "Audio::" + *audio;
    hash += QString::asprintf("%i(%.2lf)", project.bShowMovieTitles() ? 1 : 0, project.menuAudioVolume());
    return hash;
}

int PreviewMaker::nextPreviewNumber() {
    return previewMenuCounter.load();
}

QString PreviewMaker::previewName() const {
    std::lock_guard guard(lock);
    return menuMovieName;
}

bool PreviewMaker::isPreviewFailed() const {
    std::lock_guard guard(lock);
    return bPreviewFailed;
}

bool PreviewMaker::updatePreview(const DVDProject* project, const MenuTemplateMulti* mtemplate,
                                 const Rect& rect, bool force) {
    if (!project) return false;
    if (!force) {
        const QVariant background = settings.objectForKey(settings::kBackgroundPreviews);
        if (background.isValid() && !background.toBool()) return false;
    }
    if (project->movieCount() == 0) return false;
    const QString hash = hashPreview(*project);
    appLog("%s", kUpdateLog);
    reapRenders();

    auto request = std::make_shared<Request>();
    {
        std::lock_guard guard(lock);
        if (currentMovieHash && *currentMovieHash == hash) {
            // A finished movie whose file has gone (a production empties the scratch folder)
            // counts as a change.
            if (!bFinishedMenu || nonEmptyFile(menuMovieName)) return bFinishedMenu;
        }
        currentMovieHash = hash;
        bFinishedMenu = false;
        bPreviewFailed = false;
        menuRect = rect;
        if (currentMovieMaker) {
            appLog("%s", kCancellingLog);
            currentMovieMaker->cancelled = true;
            currentMovieMaker->renderer->cancel();
            currentMovieMaker.reset();
            myDeleteFile(menuMovieName);
        }

        // Private copies: the render reads nothing the document goes on editing.
        if (mtemplate) {
            request->mtemplate = mtemplate->copy();
            request->mtemplate->setRatio(kWideRatio);
            request->mtemplate->setShowMovieTitles(project->bShowMovieTitles());
        }
        request->renderer = renderers();
        request->renderer->setBNTSC(false);
        request->renderer->setMtemplate(request->mtemplate.get());
        request->renderer->setMenuLength(kMenuLength);
        request->renderer->setDestinationPreview({0, 0, rect.width, rect.height});
        menuMovieName = QDir(AppDelegate::scratchPath())
                            .filePath(QString::asprintf(kPreviewMenuName, previewMenuCounter.fetch_add(1)));
        request->name = menuMovieName;
        request->project = project->copy();
        request->hash = hash;
        currentMovieMaker = request;
    }
    scheduler(force ? kForcedDelay : kQuietDelay, [this, request] { startBackgroundPreview(request); });
    return false;
}

void PreviewMaker::startBackgroundPreview(const std::shared_ptr<Request>& request) {
    const QString record = describeMap(QVariantMap{{"name", request->name}, {"hash", request->hash}});
    appLog(kStartingLog, record.toUtf8().constData());
    reapRenders();
    {
        std::lock_guard guard(lock);
        // A scheduled start is never withdrawn: a request overtaken meanwhile ends here.
        if (currentMovieMaker != request || request->cancelled || currentMovieHash != request->hash) {
            appLog("%s", kReturningLog);
            return;
        }
    }
    renders.push_back({request, std::thread([this, request] { makePreview(request); })});
    appLog("%s", kFinishingLog);
}

void PreviewMaker::makePreview(const std::shared_ptr<Request>& request) {
    bool run = false;
    {
        std::lock_guard guard(lock);
        run = currentMovieMaker == request && !request->cancelled;
    }
    if (run) {
        appLog("%s", kBackgroundLog);
        const bool made = request->renderer->makeMovie(request->name, *request->project);
        appLog("%s", kBackgroundLog);
        std::lock_guard guard(lock);
        // Only a run that succeeded, was never cancelled and still answers the latest request
        // finishes the movie; any other leaves no file behind.
        const bool current = currentMovieMaker == request && !request->cancelled;
        if (made && current && !request->renderer->cancelled() && nonEmptyFile(request->name)) {
            bFinishedMenu = true;
        } else {
            myDeleteFile(request->name);
            if (current) {
                // Forgotten, so that a change or the player's next request renders anew.
                currentMovieHash.reset();
                bPreviewFailed = true;
            }
        }
        appLog("%s", kEndingLog);
    }
    request->ended = true;
}

void PreviewMaker::reapRenders() {
    {
        std::lock_guard guard(lock);
        for (Render& render : renders)
            if (render.request->cancelled && !render.request->ended) render.request->renderer->cancel();
    }
    for (auto it = renders.begin(); it != renders.end();) {
        if (it->request->ended) {
            it->thread.join();
            it = renders.erase(it);
        } else {
            ++it;
        }
    }
}
