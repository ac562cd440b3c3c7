// A production from the project to the ISO image, with fake components that record what the
// maker hands them: stages, what each stage passes on, cancels, and which error is reported.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "AppDelegate.h"
#include "ConverterError.h"
#include "DVDMaker.h"
#include "FakeDVDFacade.h"
#include "FakeMenuRenderer.h"
#include "FakeMovieConverter.h"
#include "GeometryPrint.h"
#include "LogCapture.h"
#include "MediaFiles.h"
#include "MenuTemplateMulti.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "ProductionFixture.h"
#include "QtPrint.h"
#include "Settings.h"
#include "TestApplication.h"

namespace {

using test::Answer;
using test::FakeConverterFactory;
using test::FakeDVDFacade;
using test::FakeMenuRenderer;
using test::FakeMovieConverter;
using test::MovieFacts;

MovieFacts wideSilent() { // 16:9 anamorphic NTSC, no audio
    MovieFacts facts;
    facts.audioStreams = 0;
    facts.audioCodec = "";
    return facts;
}

MovieFacts wideMP2() {
    MovieFacts facts;
    facts.audioCodec = "mp2";
    return facts;
}

MovieFacts narrowAC3() { // 4:3 at 720 × 480
    MovieFacts facts;
    facts.dar = 0.75;
    facts.par = 8.0 / 9.0;
    return facts;
}

using DVDMakerProductionTest = test::ProductionTest;
using test::errorOf;

// Three movies through every stage: what each component is given, in which stage, and what the
// document hears at the end.
TEST_F(DVDMakerProductionTest, EveryStageHandsOnWhatTheNextNeeds) {
    settings->setBool(true, settings::kAutoStartDvd);
    auto maker = makeMaker({wideSilent(), wideMP2(), narrowAC3()});
    const QString title =
        QString::fromUtf8("Ünïcødé 🎬 holiday movies from the summer of 2023"); // > 32 characters
    maker->project().setTitle(title);

    // The stage text each component sees when it is first called.
    std::mutex seenLock;
    QStringList seen;
    auto note = [&](const QString& who) {
        double progress = 0;
        const QString stage = maker->getStageAndProgress(&progress);
        std::lock_guard guard(seenLock);
        seen << who + ": " + stage;
    };
    renderer->onMakeMovie = [&] { note("menu"); };
    for (size_t i = 0; i < 3; ++i)
        fake(i)->onStartMatch = [&, i] { note(QString("title %1").arg(i)); };
    facade->onStartWriteDVD = [&] { note("structure"); };

    // Movie 1's thumbnail reaches past the frame's top; the others lie inside.
    renderer->thumbRects = {{4, 420, 200, 112}, {260, 200, 200, 112}, {500, 40, 200, 112}};
    const QVariantMap info = produce(*maker);

    EXPECT_EQ(seen, (QStringList{"menu: Creating Menu", "title 0: Converting Movie 1",
                                 "title 1: Converting Movie 2", "title 2: Converting Movie 3",
                                 "structure: Creating Structure"}));
    double progress = 0;
    EXPECT_EQ(maker->getStageAndProgress(&progress), "Finished");
    EXPECT_EQ(progress, 1.0);
    EXPECT_TRUE(maker->isFinished());

    // Stage 2: an NTSC menu (the first movie is at 29.97) of the first movie's length, at most 20 s.
    EXPECT_TRUE(renderer->ntsc);
    EXPECT_EQ(renderer->menuLength, 3.0);
    EXPECT_EQ(renderer->path, scratch() + "/MENU.VOB");
    EXPECT_EQ(menuTemplate->getRatio(), 3);

    // Stage 3: each movie fitted into a 16:9 frame and converted by its own converter.
    struct Title {
        QString size, pad;
    };
    const Title titles[] = {
        {"720x480", "pad=720:480:0:0"}, {"720x480", "pad=720:480:0:0"}, {"540x480", "pad=960:480:120:0"}};
    for (size_t i = 0; i < 3; ++i) {
        const auto overrides = fake(i)->overrides();
        EXPECT_EQ(overrides.at("size"), titles[i].size) << "movie " << i;
        EXPECT_EQ(overrides.at("pad"), titles[i].pad) << "movie " << i;
        EXPECT_EQ(overrides.at("aspect"), "16:9");
        EXPECT_EQ(fake(i)->matches(), QStringList{QString("ntsc|%1|TITLE-%2").arg(scratch()).arg(i)});
        EXPECT_EQ(fake(i)->videoBitrate(), 8000) << "9 s of content get the highest rate";
    }

    // Stage 4: menu, buttons with their neighbours, highlight and titles.
    ASSERT_EQ(facade->made, 1);
    EXPECT_TRUE(facade->autoStart);
    ASSERT_EQ(facade->menus.size(), 1u);
    const FakeDVDFacade::VOB& menu = facade->menus[0];
    EXPECT_EQ(menu.path, scratch() + "/MENU.VOB");
    EXPECT_EQ(
        (std::vector<int>{menu.vts, menu.format, menu.ratio, menu.size, menu.audioCodec, menu.sampleRate}),
        (std::vector<int>{1, 0, 3, 0, 10, 0}))
        << "no soundtrack: the first movie's code, 10 for no audio";

    // Flipped to a top-left origin, grown by 10 and held to the frame.
    ASSERT_EQ(facade->buttons.size(), 3u);
    EXPECT_EQ(facade->buttons[0].rect, (Rect{0, 0, 214, 70}));
    EXPECT_EQ(facade->buttons[1].rect, (Rect{250, 158, 220, 132}));
    EXPECT_EQ(facade->buttons[2].rect, (Rect{490, 318, 220, 132}));
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(facade->buttons[size_t(j)].vts, 1);
        EXPECT_EQ(facade->buttons[size_t(j)].playVTS, j + 1);
        EXPECT_EQ(facade->buttons[size_t(j)].playIndex, 1);
    }
    menuTemplate->setMovieCount(3);
    ASSERT_EQ(facade->joins.size(), 3u);
    for (int button = 1; button <= 3; ++button) {
        int up, down, left, right;
        menuTemplate->getJoinButtonsFor(button, up, down, left, right);
        const FakeDVDFacade::Joins& joins = facade->joins[size_t(button - 1)];
        EXPECT_EQ((std::vector<int>{joins.vts, joins.button, joins.up, joins.down, joins.left, joins.right}),
                  (std::vector<int>{1, button, up, down, left, right}));
    }
    EXPECT_EQ(facade->highlight.size(), QSize(720, 480));
    // The union of the buttons grown by 15, held to the frame.
    EXPECT_EQ(facade->highlightRect, (Rect{0, 0, 720, 465}));
    for (unsigned entry : {0u, 3u, 4u, 5u, 9u, 10u, 11u})
        EXPECT_TRUE(facade->colours.count(entry)) << "palette entry " << entry;
    EXPECT_EQ(facade->alphas[3], 1.0);
    EXPECT_EQ(facade->alphas[0], 0.0);

    ASSERT_EQ(facade->titles.size(), 3u);
    const int codes[] = {10, 3, 0};
    for (int i = 0; i < 3; ++i) {
        const FakeDVDFacade::VOB& vob = facade->titles[size_t(i)];
        EXPECT_EQ(vob.path, scratch() + QString("/TITLE-%1.vob").arg(i));
        EXPECT_EQ((std::vector<int>{vob.vts, vob.index, vob.format, vob.ratio, vob.size, vob.audioCodec,
                                    vob.sampleRate}),
                  (std::vector<int>{i + 1, 1, 0, 3, 0, codes[i], 0}));
    }
    EXPECT_EQ(facade->volumeName, QString::fromUtf8("Ünïcødé 🎬 holiday movies from th"))
        << "32 characters, not units";
    EXPECT_EQ(facade->dvdFolder, scratch() + "/DVD");
    EXPECT_TRUE(facade->filesAtWrite.contains("MENU.VOB"));
    EXPECT_TRUE(facade->filesAtWrite.contains("TITLE-2.vob"));

    // Stage 5 and the end: the image kept and reported; everything in between gone.
    EXPECT_EQ(facade->isoPath, scratch() + "/tavlo-tmp.iso");
    EXPECT_EQ(facade->isoRoot, scratch() + "/DVD");
    EXPECT_FALSE(info.contains(notifications::kCancelledKey));
    EXPECT_FALSE(info.contains(notifications::kErrorKey));
    EXPECT_EQ(info.value(notifications::kIsoKey).toString(), scratch() + "/tavlo-tmp.iso");
    EXPECT_EQ(info.value(notifications::kIsoBlocksKey).toLongLong(), 10);
    EXPECT_EQ(info.value(notifications::kDvdBlocksKey).toLongLong(), 0);
    EXPECT_EQ(maker->getIsoBlocks(), 10);
    EXPECT_TRUE(QFile::exists(scratch() + "/tavlo-tmp.iso"));
    EXPECT_EQ(QDir(scratch()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{"tavlo-tmp.iso"});
}

TEST_F(DVDMakerProductionTest, SoundtrackMenusAnnounceTheirAudio) {
    auto maker = makeMaker({wideSilent()});
    maker->project().setMenuAudio(QString("/music/song.mp3"));
    produce(*maker);
    ASSERT_EQ(facade->menus.size(), 1u);
    EXPECT_EQ(facade->menus[0].audioCodec, 0) << "the menu encoder writes AC-3 with a soundtrack";
    EXPECT_EQ(facade->titles.at(0).audioCodec, 10);
}

TEST_F(DVDMakerProductionTest, TheTVSystemComesFromTheSettingOrTheFirstMovie) {
    struct Case {
        int dvdType;
        double fps;
        bool ntsc;
    };
    const Case cases[] = {
        {0, 25.0, false}, {0, 30000.0 / 1001.0, true}, {1, 25.0, true}, {2, 30000.0 / 1001.0, false}};
    for (const Case& c : cases) {
        settings->setInteger(c.dvdType, settings::kDvdType);
        MovieFacts first;
        first.fps = c.fps;
        MovieFacts second;
        second.fps = c.ntsc ? 25.0 : 29.97; // only the first movie counts
        fakes = FakeConverterFactory();
        facade = std::make_shared<FakeDVDFacade::Record>();
        auto maker = makeMaker({first, second});
        produce(*maker);
        const QString preset = c.ntsc ? "ntsc" : "pal";
        EXPECT_TRUE(fake(0)->matches().at(0).startsWith(preset + '|'))
            << "dvd_type " << c.dvdType << " at " << c.fps;
        EXPECT_TRUE(fake(1)->matches().at(0).startsWith(preset + '|'));
        EXPECT_EQ(renderer->ntsc, c.ntsc);
        EXPECT_EQ(facade->highlight.height(), c.ntsc ? 480 : 576);
        EXPECT_EQ(facade->titles.at(0).format, c.ntsc ? 0 : 1);
        EXPECT_EQ(facade->menus.at(0).format, c.ntsc ? 0 : 1);
    }
}

TEST_F(DVDMakerProductionTest, PicturesFitTheWideFrame) {
    struct Case {
        const char* what;
        int width, height;
        double dar;
        bool pal;
        QString size, pad;
    };
    const Case cases[] = {
        {"4:3 NTSC", 720, 480, 0.75, false, "540x480", "pad=960:480:120:0"},
        {"16:9 NTSC", 720, 480, 0.5625, false, "720x480", "pad=720:480:0:0"},
        {"square HD", 1920, 1080, 0.5625, false, "720x480", "pad=1920:1080:0:0"},
        {"cinema 2.35", 1920, 816, 0.425, false, "720x362", "pad=1920:1080:0:132"},
        {"4:3 PAL", 720, 576, 0.75, true, "540x576", "pad=960:576:120:0"},
        {"nearly 16:9: snapped, pad dropped", 1280, 729, 729.0 / 1280.0, false, "720x480",
         "pad=1280:729:0:0"},
        {"a little narrower: padded", 1280, 740, 740.0 / 1280.0, false, "700x480", "pad=1314:740:17:0"},
    };
    for (const Case& c : cases) {
        MovieFacts facts;
        facts.width = c.width;
        facts.height = c.height;
        facts.dar = c.dar;
        facts.fps = c.pal ? 25.0 : 29.97;
        fakes = FakeConverterFactory();
        auto maker = makeMaker({facts});
        produce(*maker);
        const auto overrides = fake(0)->overrides();
        EXPECT_EQ(overrides.at("size"), c.size) << c.what;
        EXPECT_EQ(overrides.at("pad"), c.pad) << c.what;
    }
}

TEST_F(DVDMakerProductionTest, TitleRatesFillTheDiscTheProjectNeeds) {
    EXPECT_EQ(DVDMaker::titleVideoBitrate(0, 1), 0);
    EXPECT_EQ(DVDMaker::titleVideoBitrate(60, 1), 8000);
    EXPECT_EQ(DVDMaker::titleVideoBitrate(9000 - 20, 1), 3500);
    EXPECT_EQ(DVDMaker::titleVideoBitrate(16276.59574468085 - 20, 2), 3500);
    EXPECT_EQ(DVDMaker::titleVideoBitrate(4500 - 20, 1), 7000);
    EXPECT_EQ(DVDMaker::titleVideoBitrate(1e9, 1), 500);
}

// A cancel in each stage reaches that stage's component, the production ends at once for the
// document, and later stages never start.
TEST_F(DVDMakerProductionTest, ACancelInEachStageEndsTheRunCancelled) {
    enum Where { AtStart, InMenu, InTitles, InStructure, InImage };
    for (Where where : {AtStart, InMenu, InTitles, InStructure, InImage}) {
        SCOPED_TRACE(int(where));
        fakes = FakeConverterFactory();
        renderer = std::make_shared<FakeMenuRenderer::Record>();
        facade = std::make_shared<FakeDVDFacade::Record>();
        if (where == InMenu || where == AtStart) renderer->answer = Answer::Hold;
        if (where == InStructure) facade->dvdAnswer = Answer::Hold;
        if (where == InImage) facade->isoAnswer = Answer::Hold;
        auto maker = makeMaker({MovieFacts{}, MovieFacts{}});
        if (where == InTitles) fake(0)->conversionAnswer = Answer::Hold;

        const QVariantMap info = produce(*maker, [&] {
            switch (where) {
            case AtStart:
                break;
            case InMenu:
                ASSERT_TRUE(test::processEventsUntil([&] {
                    std::lock_guard guard(renderer->lock);
                    return renderer->running;
                }));
                break;
            case InTitles:
                ASSERT_TRUE(test::processEventsUntil([&] { return fake(0)->holding(); }));
                break;
            case InStructure:
                ASSERT_TRUE(test::processEventsUntil([&] {
                    std::lock_guard guard(facade->lock);
                    return facade->dvdHeld;
                }));
                break;
            case InImage:
                ASSERT_TRUE(test::processEventsUntil([&] {
                    std::lock_guard guard(facade->lock);
                    return facade->isoHeld;
                }));
                break;
            }
            maker->cancel();
            EXPECT_TRUE(maker->isFinished()) << "finished for the document at once";
            double progress = 0;
            EXPECT_EQ(maker->getStageAndProgress(&progress), "Finished");
            if (where == InStructure) facade->releaseDVD(); // a VIDEO_TS write runs to its end
        });

        EXPECT_TRUE(info.value(notifications::kCancelledKey).toBool());
        EXPECT_FALSE(info.contains(notifications::kErrorKey));
        EXPECT_FALSE(info.contains(notifications::kIsoKey));
        EXPECT_TRUE(maker->isFinished());
        EXPECT_EQ(renderer->cancels, where == InMenu ? 1 : 0);
        EXPECT_EQ(fake(0)->cancelCount(), where == InTitles ? 1 : 0);
        EXPECT_EQ(fake(1)->cancelCount(), where == InTitles ? 1 : 0) << "every converter of the list";
        EXPECT_EQ(fake(1)->matches().isEmpty(), where <= InTitles) << "the second title never starts";
        EXPECT_EQ(facade->made, where >= InStructure ? 1 : 0);
        EXPECT_EQ(facade->cancels, where >= InStructure ? 1 : 0);
        EXPECT_TRUE(facade->isoPath.isEmpty() || where == InImage);
        EXPECT_FALSE(QFile::exists(scratch() + "/tavlo-tmp.iso")) << "no partial image is left";
    }
}

// Every failure ends the run with the error it gave, unchanged where a component made it, and
// later stages are left undone.
TEST_F(DVDMakerProductionTest, FailuresEndTheRunWithTheirError) {
    enum Failure { Conversion, Menu, Structure, Refused, Image, EmptyImage };
    struct Case {
        Failure failure;
        QString domain;
        int code;
        QString text;
    };
    const Case cases[] = {
        {Conversion, "Converter", 4, "ffmpeg: Invalid data found"},
        {Menu, "MENU", 1, "Unable to create the DVD menu."},
        {Structure, "Domain", 1, "Disk full writing VTS_01_1.VOB"},
        {Refused, "Domain", 1, "Button does not exist"},
        {Image, "Domain", 2, "mkisofs: Unable to make a DVD-Video image"},
        {EmptyImage, "ISO", 1, "Burn Failed: Unable to create ISO file."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        fakes = FakeConverterFactory();
        renderer = std::make_shared<FakeMenuRenderer::Record>();
        facade = std::make_shared<FakeDVDFacade::Record>();
        if (c.failure == Menu) renderer->answer = Answer::Fail;
        if (c.failure == Structure) facade->dvdAnswer = Answer::Fail;
        if (c.failure == Refused) facade->throwOnButton = true;
        if (c.failure == Image) facade->isoAnswer = Answer::Fail;
        if (c.failure == EmptyImage) facade->isoBytes = 0;
        auto maker = makeMaker({MovieFacts{}, MovieFacts{}});
        if (c.failure == Conversion) {
            fake(0)->conversionAnswer = Answer::Fail;
            fake(0)->conversionError =
                Error{"Converter", 4, {{"reason", "ffmpeg: Invalid data found"}, {"file", "x"}}};
        }

        test::LogCapture log;
        const QVariantMap info = produce(*maker);
        const Error error = errorOf(info);
        EXPECT_EQ(error.domain, c.domain);
        EXPECT_EQ(error.code, c.code);
        EXPECT_EQ(error.description(), c.text);
        if (c.failure == Conversion) {
            EXPECT_EQ(error.userInfo.value("file").toString(), "x") << "passed on unchanged";
        }
        EXPECT_FALSE(info.contains(notifications::kIsoKey));
        EXPECT_FALSE(info.contains(notifications::kCancelledKey));
        EXPECT_FALSE(QFile::exists(scratch() + "/tavlo-tmp.iso")) << "nothing half-written is left";
        EXPECT_TRUE(fake(1)->matches().isEmpty() == (c.failure <= Menu));
        EXPECT_EQ(facade->made, c.failure <= Menu ? 0 : 1);
        EXPECT_EQ(facade->dvdFolder.isEmpty(), c.failure <= Refused && c.failure != Structure);
        EXPECT_EQ(facade->isoPath.isEmpty(), c.failure <= Refused);
        if (c.failure >= Structure) {
            EXPECT_FALSE(QFile::exists(scratch() + "/MENU.VOB")) << "intermediate files go";
            EXPECT_FALSE(QFile::exists(scratch() + "/TITLE-0.vob"));
        }
        if (c.failure == Structure || c.failure == Refused) {
            EXPECT_TRUE(log.contains("Finished DVD Structure With Error " + c.text));
        }
        if (c.failure == Image) {
            EXPECT_TRUE(log.contains("Finished ISO With Error " + c.text));
        }
        if (c.failure == EmptyImage) {
            EXPECT_TRUE(log.contains("ISO Failed to write - fake framework log"));
        }
        EXPECT_EQ(info.value(notifications::kIsoBlocksKey).toLongLong(), 0);
    }
}

// The DVD write's error is the one reported, also after a cancel.
TEST_F(DVDMakerProductionTest, AStructureErrorOutranksACancel) {
    facade->dvdAnswer = Answer::Hold;
    auto maker = makeMaker({MovieFacts{}});
    const QVariantMap info = produce(*maker, [&] {
        ASSERT_TRUE(test::processEventsUntil([&] {
            std::lock_guard guard(facade->lock);
            return facade->dvdHeld;
        }));
        maker->cancel();
        facade->releaseDVD(true);
    });
    EXPECT_TRUE(info.value(notifications::kCancelledKey).toBool());
    EXPECT_EQ(errorOf(info).description(), "Disk full writing VTS_01_1.VOB");
}

TEST_F(DVDMakerProductionTest, AnImageGoesWhereTheUserChose) {
    auto maker = makeMaker({MovieFacts{}});
    const QString chosen = folder.filePath("Holiday.iso");
    maker->setIsoBurnFile(chosen);
    const QVariantMap info = produce(*maker);
    EXPECT_EQ(facade->isoPath, chosen);
    EXPECT_EQ(info.value(notifications::kIsoKey).toString(), chosen);
    EXPECT_TRUE(QFile::exists(chosen));
    EXPECT_FALSE(QFile::exists(scratch() + "/tavlo-tmp.iso"));
}

TEST_F(DVDMakerProductionTest, AProjectWithoutMoviesIsRefused) {
    auto maker = makeMaker({});
    std::optional<QVariantMap> finished;
    auto token = NotificationCenter::defaultCenter().addObserver(
        notifications::kFinishedMakeDVD, maker.get(), [&](const Notification& n) { finished = n.userInfo; });
    EXPECT_FALSE(maker->startMakeDVD());
    EXPECT_TRUE(maker->isFinished());
    ASSERT_TRUE(test::processEventsUntil([&] { return finished.has_value(); }));
    EXPECT_EQ(errorOf(*finished).domain, "EMPTY");
    EXPECT_FALSE(errorOf(*finished).reason().isEmpty());
    EXPECT_EQ(renderer->made, 0);
}

TEST_F(DVDMakerProductionTest, StageTextsAndProgress) {
    renderer->answer = Answer::Hold;
    facade->dvdAnswer = Answer::Hold;
    facade->isoAnswer = Answer::Hold;
    auto maker = makeMaker({MovieFacts{}, MovieFacts{}});
    fake(1)->setProgress(0.4);
    fake(1)->conversionAnswer = Answer::Hold;
    double progress = -5;
    EXPECT_EQ(maker->getStageAndProgress(&progress), "Initialising");
    EXPECT_EQ(progress, 0.0);

    std::optional<QVariantMap> finished;
    auto token = NotificationCenter::defaultCenter().addObserver(
        notifications::kFinishedMakeDVD, maker.get(), [&](const Notification& n) { finished = n.userInfo; });
    ASSERT_TRUE(maker->startMakeDVD());
    EXPECT_FALSE(maker->startMakeDVD()) << "one production at a time";

    auto waitFor = [&](const QString& text) {
        return test::processEventsUntil([&] {
            double ignored = 0;
            return maker->getStageAndProgress(&ignored) == text;
        });
    };
    ASSERT_TRUE(waitFor("Creating Menu"));
    ASSERT_TRUE(test::processEventsUntil([&] {
        std::lock_guard guard(renderer->lock);
        return renderer->running;
    }));
    renderer->setProgress(0.3);
    EXPECT_EQ(maker->getStageAndProgress(&progress), "Creating Menu");
    EXPECT_EQ(progress, 0.3);
    renderer->release();

    ASSERT_TRUE(waitFor("Converting Movie 2"));
    ASSERT_TRUE(test::processEventsUntil([&] { return fake(1)->holding(); }));
    EXPECT_EQ(maker->getStageAndProgress(&progress), "Converting Movie 2");
    EXPECT_EQ(progress, 0.4);
    fake(1)->answerHeld();

    ASSERT_TRUE(waitFor("Creating Structure"));
    EXPECT_EQ(maker->getStageAndProgress(&progress), "Creating Structure");
    EXPECT_EQ(progress, 1.0);
    facade->releaseDVD();

    ASSERT_TRUE(waitFor("Creating Disk Image"));
    EXPECT_EQ(maker->getStageAndProgress(&progress), "Creating Disk Image");
    EXPECT_EQ(progress, 0.25) << "the facade's ISO progress";

    maker->cancel();
    EXPECT_EQ(maker->getStageAndProgress(&progress), "Finished");
    EXPECT_EQ(progress, 1.0);
    ASSERT_TRUE(test::processEventsUntil([&] { return finished.has_value(); }));
    EXPECT_TRUE(finished->value(notifications::kCancelledKey).toBool());
}

// The real converter framework makes the titles: DVD program streams at 16:9 whatever the movie's
// shape, and a conversion that fails passes its error on.
TEST_F(DVDMakerProductionTest, RealConvertersMakeWideDVDTitles) {
    const QString silent = test::makeMedia(
        "silent-4x3.avi", {"-f", "lavfi", "-i", "testsrc=size=640x480:rate=30000/1001:duration=2", "-c:v",
                           "mpeg4", "-q:v", "5"});
    const QString withAudio = test::movieWithAudio(2);
    auto maker = std::make_unique<DVDMaker>(DVDMaker::ConverterFactory{}, settings.get());
    useFakeComponents(*maker);
    addMovies(*maker, {silent, withAudio});

    // The titles are gone once the structure is written; keep copies to judge them.
    const QString kept = folder.filePath("kept");
    QDir().mkpath(kept);
    facade->onStartWriteDVD = [&] {
        for (const QString name : {"TITLE-0.vob", "TITLE-1.vob"})
            QFile::copy(scratch() + '/' + name, kept + '/' + name);
    };
    const QVariantMap info = produce(*maker);
    ASSERT_FALSE(info.contains(notifications::kErrorKey)) << errorOf(info).description().toStdString();

    ASSERT_EQ(facade->titles.size(), 2u);
    EXPECT_EQ(facade->titles[0].audioCodec, 10);
    EXPECT_EQ(facade->titles[1].audioCodec, 3) << "MP2 audio stays MP2";
    EXPECT_EQ(facade->menus.at(0).audioCodec, 10);
    for (const QString name : {"TITLE-0.vob", "TITLE-1.vob"}) {
        const test::ToolRun probe =
            test::runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                      "stream=codec_name,width,height,display_aspect_ratio", "-of", "csv=p=0",
                                      kept + '/' + name});
        EXPECT_TRUE(probe.output.startsWith("mpeg2video,720,480,16:9"))
            << name.toStdString() << ": " << probe.output.toStdString();
        EXPECT_FALSE(QFile::exists(scratch() + '/' + name));
    }

    // A movie that has gone since it was read cannot be converted: its error ends the next run.
    const QString gone = folder.filePath("gone.avi");
    QFile::copy(silent, gone);
    auto second = std::make_unique<DVDMaker>(DVDMaker::ConverterFactory{}, settings.get());
    useFakeComponents(*second);
    addMovies(*second, {gone});
    QFile::remove(gone);
    const int facadesBefore = facade->made;
    const Error error = errorOf(produce(*second));
    EXPECT_EQ(error.domain, kConverterErrorDomain);
    EXPECT_FALSE(error.reason().isEmpty());
    EXPECT_EQ(facade->made, facadesBefore) << "no structure after a failed title";
}

} // namespace
