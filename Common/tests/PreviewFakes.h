// Stand-ins for what the preview player drives: the playback layer, the title previews, the menu
// movie's renderer and the document's production object, each recording what it was asked.
#pragma once

#include <QFile>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "DVDProject.h"
#include "MenuPreviewSource.h"
#include "MenuTemplateMulti.h"
#include "PlaybackLayer.h"
#include "PreviewProjectSource.h"
#include "TitlePreview.h"

// Readable strings in test failure messages.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace test {

// Records every call as one word ("open <path>", "loop 1", "play", "rate 4", ...) and lets the
// test deliver the layer's reports.
class FakePlaybackLayer : public PlaybackLayer {
public:
    void setListener(Listener* value) override { listener = value; }
    uint64_t open(const QString& path) override {
        calls << "open " + path;
        source = path;
        looping = false;
        playing = false;
        rate_ = 1.0;
        return ++generation_;
    }
    void unload() override {
        calls << "unload";
        source.reset();
        playing = false;
        ++generation_;
    }
    uint64_t generation() const override { return generation_; }
    void setLooping(bool loop) override {
        calls << QString("loop %1").arg(loop);
        looping = loop;
    }
    void play() override {
        calls << "play";
        playing = true;
    }
    void pause() override {
        calls << "pause";
        playing = false;
    }
    void setRate(double value) override {
        calls << QString("rate %1").arg(value);
        rate_ = value;
    }
    double rate() const override { return rate_; }
    void seekToStart() override { calls << "seek 0"; }

    // The reports, as the real layer gives them, for the current source unless told otherwise.
    void deliverFrame(const QImage& frame) { listener->playbackFrame(generation_, frame); }
    void end(std::optional<uint64_t> of = std::nullopt) { listener->playbackEnded(of.value_or(generation_)); }
    void fail() { listener->playbackFailed(generation_, "cannot decode"); }

    // The calls since the last take.
    QStringList take() {
        QStringList taken = calls;
        calls.clear();
        return taken;
    }

    Listener* listener = nullptr;
    QStringList calls;
    std::optional<QString> source;
    bool looping = false;
    bool playing = false;
    double rate_ = 1.0;
    uint64_t generation_ = 0;
};

class FakeTitlePreview : public TitlePreview {
public:
    void setMovieFile(const QString& path) override { source = path; }
    QString movieFile() const override { return ready ? file : QString(); }
    Size movieSize() const override { return size; }
    bool isMovieReady() override {
        ++readyAsked;
        return ready;
    }
    bool isMovieError() const override { return error; }

    QString source;
    QString file;
    Size size{1280, 720};
    bool ready = false;
    bool error = false;
    int readyAsked = 0;
};

// Answers as PreviewMaker does: never finished for a project without movies.
class FakeMenuPreviewSource : public MenuPreviewSource {
public:
    struct Request {
        bool force = false;
        Rect rect;
        int movies = 0;
    };

    bool updatePreview(const DVDProject* project, const MenuTemplateMulti*, const Rect& rect,
                       bool force) override {
        requests.push_back({force, rect, project ? int(project->movieCount()) : -1});
        return finished && project && (project->movieCount() > 0 || finishedWhenEmpty);
    }
    QString previewName() const override { return name; }
    bool isPreviewFailed() const override { return failed; }

    std::vector<Request> requests;
    bool finished = false;
    bool failed = false;
    bool finishedWhenEmpty = false; // unlike PreviewMaker, which makes nothing for no movies
    QString name;
};

// A project of `count` movies titled "Title 1" ... with the bundle's template.
class FakeProjectSource : public PreviewProjectSource {
public:
    explicit FakeProjectSource(int count, const QString& theme = MenuTemplate::kStandardTemplate,
                               const QString& templateFile = MenuTemplate::kDefaultTemplateFile)
        : menu(std::make_unique<MenuTemplateMulti>(templateFile, theme)) {
        menu->setRatio(3);
        menu->setShowMovieTitles(true);
        setMovieCount(count);
    }
    void setMovieCount(int count) {
        proj.movies().clear();
        for (int i = 0; i < count; ++i) {
            auto movie = std::make_shared<DVDMovie>();
            movie->setTitle(QString("Title %1").arg(i + 1));
            movie->setMovie(QString("/movies/m%1.mov").arg(i + 1));
            proj.movies().push_back(movie);
        }
    }
    const DVDProject& project() const override { return proj; }
    MenuTemplateMulti* mtemplate() const override { return menu.get(); }
    QString getTitle() const override { return "Preview Test"; }

    DVDProject proj;
    std::unique_ptr<MenuTemplateMulti> menu;
};

// A small file with some bytes, standing for a movie the fake layer "plays".
inline QString writeSomeFile(const QTemporaryDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write("movie");
    return path;
}

} // namespace test
