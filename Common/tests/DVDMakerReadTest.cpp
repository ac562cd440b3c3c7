// The maker outside a production: its movie and converter lists, the read and thumbnail answers
// and their notifications, and the capacity estimate.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include "AppDelegate.h"
#include "ConverterError.h"
#include "DVDMaker.h"
#include "FakeMovieConverter.h"
#include "GeometryPrint.h"
#include "LogCapture.h"
#include "MediaFiles.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "QtPrint.h"
#include "Settings.h"
#include "TestApplication.h"

namespace {

using test::Answer;
using test::FakeConverterFactory;
using test::FakeMovieConverter;
using test::MovieFacts;

// Every notification the maker posts, with the thread it reached its observer on.
struct Heard {
    QString name;
    QVariantMap info;
    bool onMainThread = false;
};

class Listener {
public:
    explicit Listener(const DVDMaker& maker) {
        for (const char* name : {notifications::kFinishedMovieRead, notifications::kFinishedThumbnail}) {
            tokens.push_back(
                NotificationCenter::defaultCenter().addObserver(name, &maker, [this](const Notification& n) {
                    heard.push_back({n.name, n.userInfo, QThread::currentThread() == qApp->thread()});
                }));
        }
    }
    bool waitFor(size_t count) {
        return test::processEventsUntil([&] { return heard.size() >= count; });
    }
    // Lets queued work run for a while, to show that nothing more arrives.
    void settle() {
        test::processEventsUntil([] { return false; }, 200);
    }
    std::vector<Heard> heard;

private:
    std::vector<NotificationCenter::Token> tokens;
};

Error errorOf(const QVariantMap& info) {
    return info.value(notifications::kErrorKey).value<Error>();
}

QUrl movieURL(const QString& name) {
    return QUrl::fromLocalFile("/movies/" + name);
}

class DVDMakerReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        (void)test::application();
        settings = std::make_unique<Settings>(folder.filePath("settings.ini"));
    }
    std::unique_ptr<DVDMaker> makeMaker() {
        return std::make_unique<DVDMaker>(fakes.factory(), settings.get());
    }

    QTemporaryDir folder;
    std::unique_ptr<Settings> settings;
    FakeConverterFactory fakes;
};

TEST_F(DVDMakerReadTest, StartsWithTheDefaultProjectAndNoContent) {
    auto maker = makeMaker();
    EXPECT_EQ(maker->getTitle(), "My Great DVD Title");
    EXPECT_EQ(maker->project().movieCount(), 0);
    EXPECT_EQ(maker->getCapacity(), 0.0);
    EXPECT_EQ(maker->totalLengthSeconds(), 0.0);
    EXPECT_TRUE(maker->isSingleLayer());
    EXPECT_EQ(maker->sizeEstimate(), 0u);
    EXPECT_EQ(maker->converterIndex(nullptr), -1);
}

// Each movie's converter reads that movie's file, whatever edits the list goes through.
TEST_F(DVDMakerReadTest, EveryListEditKeepsOneConverterPerMovieInOrder) {
    fakes.prepare = [](FakeMovieConverter& fake) { fake.readAnswer = Answer::Hold; };
    auto maker = makeMaker();
    auto expectPaired = [&](const QStringList& names) {
        ASSERT_EQ(maker->project().movieCount(), names.size());
        ASSERT_EQ(maker->movieCount(), names.size());
        for (int i = 0; i < names.size(); ++i) {
            const auto movie = maker->project().movieAt(i);
            EXPECT_EQ(movie->movie(), "/movies/" + names[i]);
            auto fake = std::dynamic_pointer_cast<FakeMovieConverter>(maker->converterAt(i));
            ASSERT_TRUE(fake);
            EXPECT_EQ(fake->readPath(), "/movies/" + names[i]) << "position " << i;
            EXPECT_EQ(maker->converterIndex(fake.get()), i);
        }
    };

    maker->addMovie(movieURL("a.mov"), "a", 0);
    maker->addMovie(movieURL("c.mov"), "c", 1);
    maker->addMovie(movieURL("b.mov"), "b", 1);
    maker->addMovie(movieURL("d.mov"), "d", 99); // held to the end
    expectPaired({"a.mov", "b.mov", "c.mov", "d.mov"});
    EXPECT_EQ(maker->project().movieAt(1)->title(), "b");
    EXPECT_EQ(maker->project().movieAt(1)->movieURL(), movieURL("b.mov"));

    maker->moveMovies({3}, 1);
    expectPaired({"a.mov", "d.mov", "b.mov", "c.mov"});
    maker->moveMovies({0, 1}, 4);
    expectPaired({"b.mov", "c.mov", "a.mov", "d.mov"});
    maker->moveMovies({7}, 0); // outside the list: nothing moves
    expectPaired({"b.mov", "c.mov", "a.mov", "d.mov"});

    maker->removeMovie(1);
    expectPaired({"b.mov", "a.mov", "d.mov"});
    maker->removeMovie(5);
    expectPaired({"b.mov", "a.mov", "d.mov"});

    auto project = std::make_unique<DVDProject>();
    for (const QString name : {"x.mov", "y.mov"}) {
        auto movie = std::make_shared<DVDMovie>();
        movie->setMovie("/movies/" + name);
        project->movies().push_back(movie);
    }
    maker->setProject(std::move(project));
    expectPaired({"x.mov", "y.mov"});
    EXPECT_EQ(fakes.count(), 6u);
    EXPECT_FALSE(fakes.at(0)) << "the replaced project's converters are gone";
}

TEST_F(DVDMakerReadTest, CapacityAgainstOneOrTwoLayers) {
    struct Case {
        std::vector<double> durations;
        bool noDualLayer;
        double capacity;
        bool singleLayer;
    };
    const Case cases[] = {
        {{5000, 5000}, false, 10000 / 16276.59574468085, false},
        {{5000, 5000}, true, 10000 / 9000.0, true},
        {{9000}, false, 1.0, true},
        {{4500}, false, 0.5, true},
    };
    for (const Case& c : cases) {
        settings->setBool(c.noDualLayer, settings::kNoDualLayer);
        fakes.facts.clear();
        for (double seconds : c.durations) {
            MovieFacts facts;
            facts.duration = seconds;
            fakes.facts.push_back(facts);
        }
        FakeConverterFactory fresh;
        fresh.facts = fakes.facts;
        fresh.prepare = [](FakeMovieConverter& fake) { fake.thumbnailAnswer = Answer::Hold; };
        DVDMaker maker(fresh.factory(), settings.get());
        Listener listener(maker);
        for (size_t i = 0; i < c.durations.size(); ++i)
            maker.addMovie(movieURL(QString("m%1.mov").arg(i)), "m", int(i));
        ASSERT_TRUE(listener.waitFor(c.durations.size()));

        EXPECT_NEAR(maker.getCapacity(), c.capacity, 1e-12) << c.durations.size() << " movies";
        EXPECT_EQ(maker.isSingleLayer(), c.singleLayer);
        const double gib = c.singleLayer ? 4.7 : 8.5;
        EXPECT_EQ(maker.sizeEstimate(), quint64(c.capacity * gib * 1073741824.0));
    }
    EXPECT_NEAR(10000 / 16276.59574468085, 0.614, 0.001);
}

TEST_F(DVDMakerReadTest, ReadResultsBecomeTheirNotifications) {
    const Error converterError = FakeMovieConverter::error("The file cannot be read", 1);
    struct Case {
        const char* what;
        MovieFacts facts;
        bool failRead;
        QString domain;
        QString reason;
    };
    MovieFacts noVideo;
    noVideo.videoStreams = 0;
    MovieFacts undecodable;
    undecodable.videoCodec = "none (xvid)";
    MovieFacts intermediate;
    intermediate.videoCodec = "none (icod)";
    const Case cases[] = {
        {"converter error", MovieFacts{}, true, "Converter", "The file cannot be read"},
        {"no video", noVideo, false, "EMPTY", "File does not contain any video"},
        {"no decoder", undecodable, false, "FAILED", "Cannot load file with codec none (xvid)"},
        {"intermediate codec", intermediate, false, "FAILED",
         "Cannot load file with Apple Intermediate Codec"},
    };
    for (const Case& c : cases) {
        FakeConverterFactory fresh;
        fresh.facts = {c.facts};
        fresh.prepare = [&](FakeMovieConverter& fake) {
            if (c.failRead) {
                fake.readAnswer = Answer::Fail;
                fake.readError = converterError;
            }
        };
        DVDMaker maker(fresh.factory(), settings.get());
        Listener listener(maker);
        maker.addMovie(movieURL("a.mov"), "a", 0);
        ASSERT_TRUE(listener.waitFor(1)) << c.what;
        listener.settle();

        ASSERT_EQ(listener.heard.size(), 1u) << c.what << ": no thumbnail after a failed read";
        const Heard& read = listener.heard[0];
        EXPECT_EQ(read.name, notifications::kFinishedMovieRead);
        EXPECT_EQ(read.info.value(notifications::kIndexKey).toInt(), 0);
        const Error error = errorOf(read.info);
        EXPECT_EQ(error.domain, c.domain) << c.what;
        EXPECT_EQ(error.code, 1) << c.what;
        EXPECT_EQ(error.reason(), c.reason) << c.what;
        if (c.failRead) {
            EXPECT_EQ(error.userInfo, converterError.userInfo) << "passed on unchanged";
        }
        EXPECT_EQ(maker.totalLengthSeconds(), 0.0) << c.what;
        EXPECT_TRUE(fresh.at(0)->thumbnailPath().isEmpty());
    }
}

TEST_F(DVDMakerReadTest, ASuccessfulReadCountsTheMovieAndMakesItsThumbnail) {
    fakes.prepare = [](FakeMovieConverter& fake) { fake.thumbnailAnswer = Answer::Hold; };
    auto maker = makeMaker();
    Listener listener(*maker);
    maker->addMovie(movieURL("a.mov"), "a", 0);
    ASSERT_TRUE(listener.waitFor(1));
    ASSERT_TRUE(test::processEventsUntil([&] { return fakes.at(0)->holding(); }));

    EXPECT_EQ(listener.heard[0].name, notifications::kFinishedMovieRead);
    EXPECT_EQ(listener.heard[0].info.keys(), QStringList{notifications::kIndexKey});
    EXPECT_EQ(maker->totalLengthSeconds(), 3.0);
    EXPECT_NEAR(maker->getCapacity(), 3.0 / 9000, 1e-12);

    const QString first = fakes.at(0)->thumbnailPath();
    const auto movie = maker->project().movieAt(0);
    EXPECT_EQ(movie->thumbnail(), first);
    EXPECT_FALSE(movie->bLoaded());
    EXPECT_EQ(QFileInfo(first).absolutePath(), QDir(AppDelegate::scratchPath()).absolutePath());
    const QString name = QFileInfo(first).fileName();
    ASSERT_TRUE(name.startsWith("tavlo-thumb-") && name.endsWith(".png")) << name.toStdString();
    const int number = name.mid(12, name.size() - 16).toInt();
    EXPECT_GE(number, 1);

    // The next thumbnail takes the next number, and a stale file of that name is deleted first.
    const QString next = AppDelegate::scratchPath() + QString("/tavlo-thumb-%1.png").arg(number + 1);
    QFile stale(next);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    maker->addMovie(movieURL("b.mov"), "b", 1);
    ASSERT_TRUE(listener.waitFor(2));
    ASSERT_TRUE(test::processEventsUntil([&] { return fakes.at(1)->holding(); }));
    EXPECT_EQ(fakes.at(1)->thumbnailPath(), next);
    EXPECT_FALSE(QFile::exists(next));
    EXPECT_EQ(maker->totalLengthSeconds(), 6.0);
}

TEST_F(DVDMakerReadTest, ThumbnailResults) {
    struct Case {
        const char* what;
        Answer answer;
        bool writeStill;
        bool error;
        bool thumb;
    };
    const Case cases[] = {
        {"made", Answer::Succeed, true, false, true},
        {"converter failed", Answer::Fail, false, true, false},
        {"not readable back", Answer::Succeed, false, false, false},
    };
    for (const Case& c : cases) {
        FakeConverterFactory fresh;
        fresh.prepare = [&](FakeMovieConverter& fake) {
            fake.thumbnailAnswer = c.answer;
            fake.writeStill = c.writeStill;
        };
        DVDMaker maker(fresh.factory(), settings.get());
        Listener listener(maker);
        maker.addMovie(movieURL("a.mov"), "a", 0);
        ASSERT_TRUE(listener.waitFor(2)) << c.what;

        const Heard& thumb = listener.heard[1];
        EXPECT_EQ(thumb.name, notifications::kFinishedThumbnail) << c.what;
        EXPECT_EQ(thumb.info.value(notifications::kIndexKey).toInt(), 0);
        EXPECT_EQ(thumb.info.contains(notifications::kErrorKey), c.error) << c.what;
        if (c.error) {
            EXPECT_EQ(errorOf(thumb.info).reason(), "cannot make a still");
        }
        EXPECT_EQ(thumb.info.contains(notifications::kThumbKey), c.thumb) << c.what;
        if (c.thumb) {
            EXPECT_EQ(thumb.info.value(notifications::kThumbKey).value<QImage>().size(), QSize(64, 36));
        }
        EXPECT_EQ(maker.project().movieAt(0)->bLoaded(), c.thumb) << c.what;
    }
}

// A removed movie's converter may still answer; the answer must change nothing, and the total
// loses exactly what each movie added.
TEST_F(DVDMakerReadTest, RemovalsKeepTheTotalTrueAndSilenceLateAnswers) {
    std::vector<MovieFacts> facts(3);
    facts[0].duration = 3;
    facts[1].duration = 700; // its read fails: never counted
    facts[2].duration = 900; // removed before its read ends
    fakes.facts = facts;
    int made = 0;
    fakes.prepare = [&made](FakeMovieConverter& fake) {
        fake.thumbnailAnswer = Answer::Hold;
        if (made == 1) fake.readAnswer = Answer::Fail;
        if (made == 2) fake.readAnswer = Answer::Hold;
        ++made;
    };
    auto maker = makeMaker();
    Listener listener(*maker);
    maker->addMovie(movieURL("a.mov"), "a", 0);
    maker->addMovie(movieURL("b.mov"), "b", 1);
    maker->addMovie(movieURL("c.mov"), "c", 2);
    ASSERT_TRUE(listener.waitFor(2));
    ASSERT_EQ(maker->totalLengthSeconds(), 3.0);

    // Movie c goes while its read is held; the held answer then comes from a converter that the
    // maker no longer lists (the test keeps it alive).
    std::shared_ptr<FakeMovieConverter> late = fakes.at(2);
    maker->removeMovie(2);
    late->answerHeld();
    maker->removeMovie(1);
    listener.settle();
    EXPECT_EQ(listener.heard.size(), 2u);
    EXPECT_EQ(maker->totalLengthSeconds(), 3.0);

    maker->removeMovie(0);
    EXPECT_EQ(maker->totalLengthSeconds(), 0.0);
    EXPECT_EQ(maker->getCapacity(), 0.0);
    late.reset();
}

TEST_F(DVDMakerReadTest, ObserversHearOnTheMainThreadFromTheMaker) {
    auto maker = makeMaker();
    Listener listener(*maker);
    maker->addMovie(movieURL("a.mov"), "a", 0);
    ASSERT_TRUE(listener.waitFor(2));
    for (const Heard& heard : listener.heard)
        EXPECT_TRUE(heard.onMainThread) << heard.name.toStdString();

    // Posting hands over to the main loop even on the main thread: nothing is heard in the call.
    bool heardNow = false;
    auto token = NotificationCenter::defaultCenter().addObserver(
        "Probe", maker.get(), [&](const Notification&) { heardNow = true; });
    maker->postNotificationName("Probe", {{"index", 1}});
    EXPECT_FALSE(heardNow);
    EXPECT_TRUE(test::processEventsUntil([&] { return heardNow; }));
}

// A maker that goes while an answer is on its way to the main thread drops the answer.
TEST_F(DVDMakerReadTest, AnswersQueuedForAGoneMakerAreDropped) {
    Listener* listener = nullptr;
    {
        auto maker = makeMaker();
        listener = new Listener(*maker);
        maker->addMovie(movieURL("a.mov"), "a", 0);
        ASSERT_TRUE(
            test::processEventsUntil([&] { return fakes.at(0) && !fakes.at(0)->readPath().isEmpty(); }));
    } // the fake joined its answer thread: the answer is queued, not run
    test::processEventsUntil([] { return false; }, 200);
    EXPECT_TRUE(listener->heard.empty());
    delete listener;
}

TEST_F(DVDMakerReadTest, MovieRatioAndSize) {
    struct Case {
        MovieFacts facts;
        double ratio;
    };
    MovieFacts wide; // DAR 0.5625
    MovieFacts unknown;
    unknown.dar = 0;
    unknown.width = 640;
    unknown.height = 480;
    MovieFacts absurd;
    absurd.dar = 2.5;
    absurd.width = 1920;
    absurd.height = 1080;
    MovieFacts silentOnly;
    silentOnly.videoStreams = 0;
    const Case cases[] = {
        {wide, 1 / 0.5625}, {unknown, 640.0 / 480}, {absurd, 1920.0 / 1080}, {silentOnly, 1.0}};
    for (const Case& c : cases)
        fakes.facts.push_back(c.facts);
    fakes.prepare = [](FakeMovieConverter& fake) { fake.readAnswer = Answer::Hold; };
    auto maker = makeMaker();
    for (size_t i = 0; i < std::size(cases); ++i)
        maker->addMovie(movieURL("m.mov"), "m", int(i));

    test::LogCapture log;
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(maker->getMovieRatio(int(i)), cases[i].ratio, 1e-9) << "case " << i;
    EXPECT_TRUE(log.contains("DAR is 0.562500"));
    EXPECT_TRUE(log.contains("PAR is 1.185185"));
    EXPECT_NEAR(maker->getMovieRatio(0), 1.7778, 1e-4);
    EXPECT_EQ(maker->getMovieRatio(9), 1.0);
    EXPECT_EQ(maker->getOriginalMovieSize(1), (Size{640, 480}));
    EXPECT_EQ(maker->getOriginalMovieSize(9), (Size{0, 0}));
}

// The converter framework itself, on files made here: a movie, a tone, and files that are not
// media at all.
TEST_F(DVDMakerReadTest, RealConverterReadsMoviesAndRefusesTheRest) {
    const QString movie = test::movieWithAudio(2);
    const QString tone = test::audioOnly();
    const QString garbage = test::notMedia(folder.path());
    const QString empty = folder.filePath("empty.mp4");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString missing = folder.filePath("missing.mp4");
    QStringList paths{movie, tone, garbage, empty, missing};
    if (geteuid() != 0) { // root reads any file
        const QString locked = folder.filePath("locked.mp4");
        QFile::copy(movie, locked);
        chmod(QFile::encodeName(locked).constData(), 0);
        paths << locked;
    }

    DVDMaker maker(DVDMaker::ConverterFactory{}, settings.get());
    Listener listener(maker);
    for (int i = 0; i < paths.size(); ++i)
        maker.addMovie(QUrl::fromLocalFile(paths[i]), "m", i);
    // One read with its thumbnail, the others failed.
    ASSERT_TRUE(listener.waitFor(size_t(paths.size()) + 1));

    std::map<int, QVariantMap> reads, thumbs;
    for (const Heard& heard : listener.heard)
        (heard.name == notifications::kFinishedMovieRead ? reads
                                                         : thumbs)[heard.info.value("index").toInt()] =
            heard.info;
    ASSERT_EQ(reads.size(), size_t(paths.size()));
    EXPECT_FALSE(reads[0].contains(notifications::kErrorKey));
    EXPECT_EQ(errorOf(reads[1]).domain, "EMPTY");
    for (int i = 2; i < paths.size(); ++i) {
        const Error error = errorOf(reads[i]);
        EXPECT_EQ(error.domain, kConverterErrorDomain) << paths[i].toStdString();
        EXPECT_EQ(error.code, kConverterReadFailed) << paths[i].toStdString();
        EXPECT_FALSE(error.reason().isEmpty());
    }
    ASSERT_EQ(thumbs.size(), 1u);
    ASSERT_TRUE(thumbs.count(0));
    const QImage thumb = thumbs[0].value(notifications::kThumbKey).value<QImage>();
    EXPECT_FALSE(thumb.isNull());
    EXPECT_NEAR(double(thumb.width()) / thumb.height(), 1.5, 0.02) << "720 × 480 in square pixels";
    const QString thumbPath = maker.project().movieAt(0)->thumbnail().value_or("");
    const test::ToolRun probe = test::runTool(
        "ffprobe", {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0", thumbPath});
    EXPECT_EQ(probe.output.trimmed(), "png");
    EXPECT_TRUE(maker.project().movieAt(0)->bLoaded());
    EXPECT_NEAR(maker.totalLengthSeconds(), 2.0, 0.1);
}

} // namespace
