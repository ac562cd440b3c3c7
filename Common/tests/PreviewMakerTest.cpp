#include "PreviewMaker.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>
#include <QVideoFrame>
#include <QVideoSink>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "AppDelegate.h"
#include "DVDProject.h"
#include "GuiTestApp.h"
#include "LogCapture.h"
#include "MediaTools.h"
#include "MenuTemplateMulti.h"
#include "MovieMaker.h"
#include "QtMediaProbe.h"
#include "Settings.h"

namespace {

std::unique_ptr<DVDProject> makeProject(const QStringList& movies) {
    auto project = std::make_unique<DVDProject>();
    project->setTitle(QString("Holiday"));
    for (const QString& path : movies) {
        auto movie = std::make_shared<DVDMovie>();
        movie->setMovie(path);
        movie->setTitle(QFileInfo(path).baseName());
        project->movies().append(movie);
    }
    return project;
}

TEST(PreviewMakerHash, MoviesThemeSoundtrackTitleDisplayAndVolume) {
    auto project = makeProject({"/m/a.mov", "/m/b.mov"});
    project->setTheme(QString("standard"));
    EXPECT_EQ(PreviewMaker::hashPreview(*project), "Movie::/m/a.movMovie::/m/b.movTheme::standard1(1.00)");

    // Titles are not part of it.
    project->setTitle(QString("Another title"));
    project->movieAt(0)->setTitle(QString("Renamed"));
    EXPECT_EQ(PreviewMaker::hashPreview(*project), "Movie::/m/a.movMovie::/m/b.movTheme::standard1(1.00)");

    project->setMenuAudio(QString("/a/song.mp3"));
    project->setMenuAudioVolume(0.5);
    project->setBShowMovieTitles(false);
    project->setTheme(std::nullopt);
    EXPECT_EQ(PreviewMaker::hashPreview(*project), "Movie::/m/a.movMovie::/m/b.movAudio::/a/song.mp30(0.50)");
}

// What the fake renderers of a test do, and what they saw.
struct RenderDesk {
    std::mutex lock;
    std::condition_variable changed;
    bool holdAtStart = false; // each run waits for `released` before it begins
    bool released = false;
    std::atomic<bool> runUntilCancelled{false};
    std::atomic<bool> succeed{true};
    std::atomic<bool> writeFile{true};
    int started = 0;
    int ended = 0;
    int cancelsSeen = 0;
    QStringList names;
    std::vector<int> ratios;
    std::vector<const MenuTemplateMulti*> templates;
    std::vector<const DVDProject*> projects;
    std::vector<bool> ntsc;
    std::vector<double> lengths;

    void release() {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
    int startedCount() {
        std::lock_guard guard(lock);
        return started;
    }
    int endedCount() {
        std::lock_guard guard(lock);
        return ended;
    }
};

class FakeRenderer : public MovieMaker {
public:
    explicit FakeRenderer(std::shared_ptr<RenderDesk> desk_) : desk(std::move(desk_)) {}

    bool makeMovie(const QString& path, const DVDProject& project) override {
        bool untilCancelled = false;
        {
            std::unique_lock guard(desk->lock);
            untilCancelled = desk->runUntilCancelled;
            ++desk->started;
            desk->names << path;
            desk->ratios.push_back(mtemplate() ? mtemplate()->getRatio() : -1);
            desk->templates.push_back(mtemplate());
            desk->projects.push_back(&project);
            desk->ntsc.push_back(bNTSC());
            desk->lengths.push_back(menuLength());
            desk->changed.notify_all();
            if (desk->holdAtStart) desk->changed.wait(guard, [&] { return desk->released; });
        }
        stop = false; // as the real renderer, a run clears the cancel at its start
        if (desk->writeFile) {
            QFile file(path);
            if (file.open(QIODevice::WriteOnly)) file.write("preview movie");
        }
        for (int waited = 0; untilCancelled && !stop && waited < 20000; waited += 5)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard guard(desk->lock);
        ++desk->ended;
        if (stop) ++desk->cancelsSeen;
        desk->changed.notify_all();
        return desk->succeed && !stop;
    }
    void cancel() override { stop = true; }
    bool cancelled() const override { return stop; }

private:
    std::shared_ptr<RenderDesk> desk;
    std::atomic<bool> stop{false};
};

// Delays held by the test, which runs the scheduled starts when it wants.
struct Schedule {
    std::vector<std::pair<double, std::function<void()>>> tasks;
    void run(size_t i) { tasks.at(i).second(); }
};

class PreviewMakerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGuiApplication();
        settings = std::make_unique<Settings>(test::newFolder("settings") + "/preview.ini");
        menu = std::make_unique<MenuTemplateMulti>(MenuTemplate::kDefaultTemplateFile);
        menu->setRatio(0);
        maker = std::make_unique<PreviewMaker>([desk = desk] { return std::make_unique<FakeRenderer>(desk); },
                                               [this](double seconds, std::function<void()> task) {
                                                   schedule.tasks.emplace_back(seconds, std::move(task));
                                               },
                                               settings.get());
    }

    bool ask(const DVDProject& project, bool force = false) {
        return maker->updatePreview(&project, menu.get(), {0, 0, 860, 484}, force);
    }

    // The render's last step follows the renderer's return: the finished flag is waited for.
    bool finishes(const DVDProject& project, bool force = true) {
        return test::processEventsUntil([&] { return ask(project, force); });
    }

    // The render of the last scheduled start, run until its renderer returns.
    void renderLast() {
        const int ended = desk->endedCount();
        schedule.run(schedule.tasks.size() - 1);
        ASSERT_TRUE(test::processEventsUntil([&] { return desk->endedCount() == ended + 1; }));
    }

    static QString menuFile(int number) {
        return QDir(AppDelegate::scratchPath())
            .filePath(QString::asprintf(PreviewMaker::kPreviewMenuName, number));
    }

    std::shared_ptr<RenderDesk> desk = std::make_shared<RenderDesk>();
    Schedule schedule;
    std::unique_ptr<Settings> settings;
    std::unique_ptr<MenuTemplateMulti> menu;
    std::unique_ptr<PreviewMaker> maker;
    std::unique_ptr<DVDProject> one = makeProject({"/m/a.mov"});
    std::unique_ptr<DVDProject> two = makeProject({"/m/a.mov", "/m/b.mov"});
};

TEST_F(PreviewMakerTest, WhatStartsARenderAndAfterWhichDelay) {
    EXPECT_FALSE(maker->updatePreview(nullptr, menu.get(), {0, 0, 860, 484}, true));
    EXPECT_FALSE(ask(*makeProject({}), true));
    EXPECT_TRUE(schedule.tasks.empty());

    settings->setBool(false, settings::kBackgroundPreviews);
    EXPECT_FALSE(ask(*one));
    EXPECT_TRUE(schedule.tasks.empty()) << "background previews are off";
    EXPECT_FALSE(ask(*one, true));
    ASSERT_EQ(schedule.tasks.size(), 1u);
    EXPECT_EQ(schedule.tasks[0].first, PreviewMaker::kForcedDelay);

    settings->removeObjectForKey(settings::kBackgroundPreviews); // absent counts as on
    EXPECT_FALSE(ask(*two));
    ASSERT_EQ(schedule.tasks.size(), 2u);
    EXPECT_EQ(schedule.tasks[1].first, PreviewMaker::kQuietDelay);
}

TEST_F(PreviewMakerTest, ABurstOfChangesRendersOnceFromTheLastOne) {
    const int number = PreviewMaker::nextPreviewNumber();
    EXPECT_FALSE(ask(*one));
    EXPECT_FALSE(ask(*two)); // two seconds later, say: a new string
    ASSERT_EQ(schedule.tasks.size(), 2u);
    {
        test::LogCapture log;
        schedule.run(0);
        EXPECT_TRUE(log.contains(PreviewMaker::kReturningLog));
    }
    EXPECT_EQ(desk->startedCount(), 0);
    renderLast();
    EXPECT_EQ(desk->startedCount(), 1);
    EXPECT_EQ(desk->names.value(0), menuFile(number + 1));
    EXPECT_EQ(maker->previewName(), menuFile(number + 1));

    // The renderer: PAL, 20 s, a private template copy at 16:9 (the document's stays 4:3).
    EXPECT_FALSE(desk->ntsc.at(0));
    EXPECT_EQ(desk->lengths.at(0), PreviewMaker::kMenuLength);
    EXPECT_EQ(desk->ratios.at(0), PreviewMaker::kWideRatio);
    EXPECT_NE(desk->templates.at(0), menu.get());
    EXPECT_NE(desk->projects.at(0), two.get());
    EXPECT_EQ(menu->getRatio(), 0);

    // The same state again, or one that differs only in titles: finished, nothing new.
    EXPECT_TRUE(finishes(*two, false));
    two->setTitle(QString("Renamed"));
    two->movieAt(1)->setTitle(QString("Renamed too"));
    EXPECT_TRUE(ask(*two, true));
    EXPECT_EQ(schedule.tasks.size(), 2u);
}

TEST_F(PreviewMakerTest, AChangeDuringARenderCancelsItAndDeletesItsFile) {
    const int number = PreviewMaker::nextPreviewNumber();
    desk->runUntilCancelled = true;
    EXPECT_FALSE(ask(*one, true));
    schedule.run(0);
    ASSERT_TRUE(test::processEventsUntil([&] { return desk->startedCount() == 1; }));
    const QString first = desk->names.value(0);
    ASSERT_TRUE(test::processEventsUntil([&] { return QFileInfo::exists(first); }));

    desk->runUntilCancelled = false;
    test::LogCapture log;
    EXPECT_FALSE(ask(*two, true));
    EXPECT_TRUE(log.contains(PreviewMaker::kCancellingLog));
    ASSERT_TRUE(test::processEventsUntil([&] { return desk->endedCount() == 1; }));
    EXPECT_EQ(desk->cancelsSeen, 1);
    ASSERT_TRUE(test::processEventsUntil([&] { return !QFileInfo::exists(first); }));

    renderLast();
    const QString second = desk->names.value(1);
    EXPECT_EQ(first, menuFile(number));
    EXPECT_EQ(second, menuFile(number + 1));
    EXPECT_TRUE(finishes(*two));
    EXPECT_TRUE(QFileInfo::exists(second));
}

TEST_F(PreviewMakerTest, ACancelJustBeforeTheRunStartsStillCounts) {
    desk->holdAtStart = true;
    EXPECT_FALSE(ask(*one, true));
    schedule.run(0);
    // The old render has passed its checks and is about to run when the change comes.
    ASSERT_TRUE(test::processEventsUntil([&] { return desk->startedCount() == 1; }));
    EXPECT_FALSE(ask(*two, true));
    desk->release(); // the run clears the cancel and writes its whole movie
    const QString first = desk->names.value(0);
    ASSERT_TRUE(test::processEventsUntil([&] { return desk->endedCount() == 1; }));
    ASSERT_TRUE(test::processEventsUntil([&] { return !QFileInfo::exists(first); }));
    EXPECT_FALSE(ask(*two, true)) << "the old run does not finish the new request";
    EXPECT_FALSE(maker->isPreviewFailed());

    renderLast();
    EXPECT_TRUE(finishes(*two));
}

TEST_F(PreviewMakerTest, AFailedRenderIsNotFinishedAndIsTriedAgain) {
    struct Case {
        const char* name;
        bool succeed;
        bool writeFile;
    };
    const Case cases[] = {{"the renderer failed", false, true}, {"no file came out", true, false}};
    for (const Case& c : cases) {
        desk->succeed = c.succeed;
        desk->writeFile = c.writeFile;
        auto project = makeProject({QString("/m/%1.mov").arg(c.name)});
        EXPECT_FALSE(ask(*project, true)) << c.name;
        renderLast();
        ASSERT_TRUE(test::processEventsUntil([&] { return maker->isPreviewFailed(); })) << c.name;
        EXPECT_FALSE(QFileInfo::exists(maker->previewName())) << c.name;

        // The player's next request for the same state renders anew.
        const size_t scheduled = schedule.tasks.size();
        EXPECT_FALSE(ask(*project, true)) << c.name;
        EXPECT_FALSE(maker->isPreviewFailed()) << c.name;
        EXPECT_EQ(schedule.tasks.size(), scheduled + 1) << c.name;
        desk->succeed = true;
        desk->writeFile = true;
        renderLast();
        EXPECT_TRUE(finishes(*project)) << c.name;
    }
}

TEST_F(PreviewMakerTest, AFinishedMovieWhoseFileHasGoneIsRenderedAgain) {
    EXPECT_FALSE(ask(*one, true));
    renderLast();
    ASSERT_TRUE(finishes(*one));
    const QString first = maker->previewName();
    ASSERT_TRUE(QFile::remove(first)); // a production emptied the scratch folder
    EXPECT_FALSE(ask(*one, true));
    ASSERT_EQ(schedule.tasks.size(), 2u);
    renderLast();
    EXPECT_TRUE(finishes(*one));
    EXPECT_NE(maker->previewName(), first);
}

TEST_F(PreviewMakerTest, DestroyedMidRenderCancelsAndJoins) {
    desk->runUntilCancelled = true;
    EXPECT_FALSE(ask(*one, true));
    schedule.run(0);
    ASSERT_TRUE(test::processEventsUntil([&] { return desk->startedCount() == 1; }));
    const QString file = desk->names.value(0);
    maker.reset();
    EXPECT_EQ(desk->endedCount(), 1);
    EXPECT_EQ(desk->cancelsSeen, 1);
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(PreviewMakerReal, TwoMoviePreviewMenuIsH264AtThePlayerSizeAndOpens) {
    ensureGuiApplication();
    const QString media = test::newFolder("preview-menu");
    auto project = makeProject(
        {test::makeClip(media, "a.mkv", 640, 480, 2.0), test::makeClip(media, "b.mkv", 1280, 720, 2.0, 30)});
    Settings settings(test::newFolder("settings") + "/real.ini");
    MenuTemplateMulti menu(MenuTemplate::kDefaultTemplateFile);
    menu.setRatio(3);
    PreviewMaker maker({}, {}, &settings);
    // Polled as the player does, every 0.2 s.
    QElapsedTimer sinceAsked;
    bool finished = maker.updatePreview(project.get(), &menu, {54, 62, 860, 484}, true);
    sinceAsked.start();
    ASSERT_TRUE(test::processEventsUntil(
        [&] {
            if (!finished && sinceAsked.elapsed() >= 200) {
                finished = maker.updatePreview(project.get(), &menu, {54, 62, 860, 484}, true);
                sinceAsked.restart();
            }
            return finished;
        },
        120000));
    const QJsonObject probed = test::probe(maker.previewName());
    const QJsonObject video = test::probeStream(probed, "video");
    EXPECT_EQ(video["codec_name"].toString(), "h264");
    EXPECT_EQ(video["width"].toInt(), 860);
    EXPECT_EQ(video["height"].toInt(), 484);
    EXPECT_EQ(video["r_frame_rate"].toString(), "25/1");
    EXPECT_EQ(video["nb_read_frames"].toString().toInt(), 500);
    EXPECT_NEAR(probed["format"].toObject()["duration"].toString().toDouble(), 20.0, 0.2);

    QtMediaProbe probe;
    std::optional<bool> opens;
    probe.probe(maker.previewName(), [&](bool answer) { opens = answer; });
    ASSERT_TRUE(test::processEventsUntil([&] { return opens.has_value(); }));
    EXPECT_TRUE(*opens);

    // The player paints frames as images: the chosen backend must turn the movie's 10-bit
    // pictures into them.
    QMediaPlayer player;
    QVideoSink sink;
    player.setVideoOutput(&sink);
    QImage picture;
    QObject::connect(&sink, &QVideoSink::videoFrameChanged, &sink, [&](const QVideoFrame& frame) {
        if (frame.isValid() && picture.isNull()) picture = frame.toImage();
    });
    player.setSource(QUrl::fromLocalFile(maker.previewName()));
    player.play();
    EXPECT_TRUE(test::processEventsUntil([&] { return !picture.isNull(); }));
    player.stop();
    EXPECT_EQ(picture.size(), QSize(860, 484));
}

} // namespace
