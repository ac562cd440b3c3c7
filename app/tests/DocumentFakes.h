// Recording stand-ins for the document's parts and the alert service.
#pragma once

#include <memory>
#include <stdexcept>
#include <vector>

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include "DVDMovie.h"
#include "DiscBurn.h"
#include "DVDProject.h"
#include "DialogService.h"
#include "DocumentBrowser.h"
#include "DocumentCanvas.h"
#include "DocumentMaker.h"
#include "DocumentPreview.h"
#include "MarlExt.h"
#include "SoundtrackPlayer.h"

namespace test {

template <typename List> void applyMove(List& list, const QList<int>& indexes, int target) {
    try {
        moveIndexes(list, indexes, target);
    } catch (const std::out_of_range&) {
    }
}

class FakeDocumentMaker : public DocumentMaker {
public:
    const void* notificationSender() const override { return this; }
    DVDProject& project() override { return (*held); }
    void setProject(std::unique_ptr<DVDProject> project) override {
        held = std::move(project);
        calls << QString("setProject %1").arg((*held).movies().size());
    }
    void addMovie(const QUrl& url, const QString& title, int index) override {
        auto movie = std::make_shared<DVDMovie>();
        movie->setTitle(title);
        movie->setMovie(url.toLocalFile());
        movie->setMovieURL(url);
        (*held).movies().insert(std::clamp(index, 0, int((*held).movies().size())), movie);
        calls << QString("add %1 %2").arg(title).arg(index);
    }
    void removeMovie(int index) override {
        if (index >= 0 && index < (*held).movies().size()) (*held).movies().removeAt(index);
        calls << QString("remove %1").arg(index);
    }
    void moveMovies(const QList<int>& indexes, int target) override {
        applyMove((*held).movies(), indexes, target);
    }
    void setMtemplate(std::shared_ptr<MenuTemplateMulti> mtemplate_) override {
        mtemplate = std::move(mtemplate_);
    }
    std::shared_ptr<MenuTemplateMulti> mtemplate;
    void setIsoBurnFile(const QString& path) override { isoBurnFile = path; }
    QString isoBurnFile;
    double getMovieRatio(int) const override { return ratio; }
    bool isSingleLayer() const override { return single; }
    double getCapacity() const override { return capacity; }
    quint64 sizeEstimate() const override { return estimate; }
    double totalLengthSeconds() const override { return seconds; }
    void setFullBurn(bool fullBurn_) override { fullBurn = fullBurn_; }
    void startMakeDVD(std::shared_ptr<DiscBurn> burn_) override {
        burn = std::move(burn_);
        calls << QString("start %1").arg(burn ? "disc" : "image");
        finished = false;
    }
    QString getStageAndProgress(double* progress_) const override {
        *progress_ = progress;
        return stage;
    }
    bool isFinished() const override { return finished; }
    void cancel() override { calls << "cancel"; }
    quint64 estimate = 0;
    double seconds = 0.0;
    bool fullBurn = false;
    std::shared_ptr<DiscBurn> burn;
    QString stage;
    double progress = 0.0;
    bool finished = true;

    QStringList paths() const {
        QStringList list;
        for (const auto& movie : (*held).movies())
            list << movie->movie().value_or(QString());
        return list;
    }

    std::unique_ptr<DVDProject> held = std::make_unique<DVDProject>();
    QStringList calls;
    double ratio = 16.0 / 9.0;
    bool single = true;
    double capacity = 0.0;
};

class FakeCanvas : public DocumentCanvas {
public:
    struct Tile {
        QString title;
        bool loaded = false;
        QSize thumbSize;
        bool operator==(const Tile&) const = default;
    };
    const void* notificationSender() const override { return this; }
    void setTemplate(MenuTemplateMulti* mtemplate_) override { mtemplate = mtemplate_; }
    MenuTemplateMulti* mtemplate = nullptr;
    void removeAllMovies() override { tiles.clear(); }
    void setCount(int count) override { tiles.assign(size_t(count), Tile{}); }
    void setTitle(const QString& title_) override { title = title_; }
    QString getTitle() const override { return title; }
    QString title;
    void insertMovieAt(int index) override {
        tiles.insert(tiles.begin() + std::clamp(index, 0, int(tiles.size())), Tile{});
    }
    void removeMovie(int index) override {
        if (index >= 0 && index < int(tiles.size())) tiles.erase(tiles.begin() + index);
    }
    void moveMovies(const QList<int>& indexes, int target) override { applyMove(tiles, indexes, target); }
    void setLoading(int index, const QString& title) override { tiles.at(size_t(index)).title = title; }
    void setLoaded(int index, const QImage&, const QSize& size) override {
        tiles.at(size_t(index)).loaded = true;
        tiles.at(size_t(index)).thumbSize = size;
    }
    void removeOverlay() override { overlay = false; }
    void resetFrames() override { ++layouts; }
    void setEnabled(bool enabled_) override { enabled = enabled_; }
    bool enabled = true;
    std::vector<Tile> tiles;
    bool overlay = true;
    int layouts = 0;
};

class FakePreview : public DocumentPreview {
public:
    const void* notificationSender() const override { return this; }
    void addMovie(const QString& path, int index) override {
        paths.insert(std::clamp(index, 0, int(paths.size())), path);
    }
    void removeMovieAtIndex(int index) override {
        if (index >= 0 && index < paths.size()) paths.removeAt(index);
    }
    void moveMovies(const QList<int>& indexes, int target) override { applyMove(paths, indexes, target); }
    void previewChange() override { ++changes; }
    void setMaker(PreviewProjectSource* source_) override { source = source_; }
    void showPreview(QWidget* window) override { shownOver = window; }
    void hideWindows() override { ++hides; }
    QStringList paths;
    int changes = 0;
    PreviewProjectSource* source = nullptr;
    QWidget* shownOver = nullptr;
    int hides = 0;
};

class FakeBrowser : public DocumentBrowser {
public:
    const void* notificationSender() const override { return this; }
    QList<QUrl> selectedURLs() const override { return selected; }
    QList<QUrl> selected;
    void setEnabled(bool enabled_) override { enabled = enabled_; }
    bool enabled = true;
};

// A sound that records what was done to it.
class FakeSound : public SoundtrackPlayer {
public:
    struct Log {
        QString name;
        std::vector<double> volumesAtPlay;
        double volume = 1.0;
    };
    explicit FakeSound(std::shared_ptr<Log> log_) : log(std::move(log_)) {}
    void loadFile(const QString&) override {}
    void play() override { log->volumesAtPlay.push_back(log->volume); }
    void stop() override {}
    void setVolume(double volume) override { log->volume = volume; }
    std::shared_ptr<Log> log;
};

// Records every alert and answers each with a chosen button, or leaves it open.
class FakeDialogService : public DialogService {
public:
    FakeDialogService() { DialogService::setShared(this); }
    ~FakeDialogService() override { DialogService::setShared(nullptr); }

    void begin(const DialogRequest& request, Done done) override {
        requests.push_back(request);
        pending.push_back(std::move(done));
    }
    DialogAnswer runModal(const DialogRequest& request) override {
        requests.push_back(request);
        pending.push_back({});
        return modalAnswer;
    }
    // Answers the last open alert.
    void answer(const DialogAnswer& answer) {
        Done done = std::move(pending.back());
        pending.back() = {};
        if (done) done(answer);
    }
    // Dialogs are kept, not shown: a test sets their widgets, then answers with a result.
    void beginDialog(QDialog* dialog, std::function<void(int result)> done) override {
        dialogs.push_back(dialog);
        pendingDialogs.push_back(std::move(done));
    }
    // Answers the last open dialog (QDialog::Accepted or QDialog::Rejected).
    void answerDialog(int result) {
        std::function<void(int)> done = std::move(pendingDialogs.back());
        pendingDialogs.back() = {};
        if (done) done(result);
    }

    std::vector<DialogRequest> requests;
    std::vector<Done> pending;
    DialogAnswer modalAnswer;
    std::vector<QPointer<QDialog>> dialogs;
    std::vector<std::function<void(int)>> pendingDialogs;
};

} // namespace test
