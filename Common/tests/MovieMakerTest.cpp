#include "MovieMaker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>

#include <atomic>
#include <thread>

#include "AppDelegate.h"
#include "DVDProject.h"
#include "GuiTestApp.h"
#include "LogCapture.h"
#include "MediaTools.h"
#include "MenuTemplateMulti.h"

namespace {

using Arguments = std::vector<std::string>;

// A run that ends on a failure or a cancel must not sit out the stall limit.
constexpr qint64 kPromptMs = MovieMaker::kStallLimitMs / 3;

TEST(MovieMakerArguments, EncoderListsPerDestinationAndSoundtrack) {
    const Arguments input{"-f", "rawvideo", "-pix_fmt", "rgb24", "-s"};
    const Arguments x264{"-b:v",  "1200k", "-coder", "0",           "-flags",
                         "-loop", "-cmp",  "256",    "-partitions", "-parti8x8-parti4x4-partp8x8-partb8x8"};
    const Arguments codec{"-vcodec", "libx264", "-pix_fmt", "yuv420p16be"};
    const Arguments tail{
        "-me_method",  "dia", "-subq",         "0",  "-me_range",  "16",   "-g",          "250",
        "-keyint_min", "25",  "-sc_threshold", "0",  "-i_qfactor", "0.71", "-b_strategy", "0",
        "-qcomp",      "0.6", "-qmin",         "10", "-qmax",      "51",   "-qdiff",      "4",
        "-bf",         "0",   "-refs",         "1",  "-trellis",   "0",    "-wpredp",     "0"};
    auto join = [](std::initializer_list<Arguments> parts) {
        Arguments all;
        for (const Arguments& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Case {
        const char* name;
        MovieMaker::EncoderJob job;
        Arguments expected;
    };
    auto job = [](int32_t destination, bool ntsc, Size frame, std::optional<std::string> audio,
                  double volume) {
        MovieMaker::EncoderJob j;
        j.destination = destination;
        j.ntsc = ntsc;
        j.menuLength = 20.0;
        j.frame = frame;
        j.pipe = "/s/dvdmenu-4.rgb";
        j.audio = std::move(audio);
        j.volume = volume;
        j.output = "/s/MENU.VOB";
        return j;
    };
    const Case cases[] = {
        {"NTSC DVD with a soundtrack at half volume",
         job(MovieMaker::kDestinationDVD, true, {720, 480}, "/a/song.mp3", 0.5),
         join({input,
               {"720x480", "-framerate", "30000/1001", "-i", "/s/dvdmenu-4.rgb", "-i", "/a/song.mp3", "-t",
                "22", "-vol", "128", "-y", "-aspect", "16:9", "-target", "ntsc-dvd", "/s/MENU.VOB"}})},
        {"PAL DVD without a soundtrack",
         job(MovieMaker::kDestinationDVD, false, {720, 576}, std::nullopt, 0.5),
         join({input,
               {"720x576", "-framerate", "25", "-i", "/s/dvdmenu-4.rgb", "-y", "-aspect", "16:9", "-target",
                "pal-dvd", "/s/MENU.VOB"}})},
        {"preview with a soundtrack at full volume",
         job(MovieMaker::kDestinationPreview, false, {860, 484}, "/a/song.mp3", 1.0),
         join({input,
               {"860x484", "-framerate", "25", "-i", "/s/dvdmenu-4.rgb", "-i", "/a/song.mp3", "-t", "20",
                "-vol", "256", "-y", "-aspect", "16:9"},
               x264,
               codec,
               tail,
               {"/s/MENU.VOB"}})},
        {"preview without a soundtrack",
         job(MovieMaker::kDestinationPreview, false, {860, 484}, std::nullopt, 1.0),
         join({input,
               {"860x484", "-framerate", "25", "-i", "/s/dvdmenu-4.rgb", "-y", "-aspect", "16:9"},
               codec,
               x264,
               tail,
               {"/s/MENU.VOB"}})},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovieMaker::encoderArguments(c.job), c.expected) << c.name;
}

TEST(MovieMakerArguments, CropOnlyWhenTheShapeDiffers) {
    struct Case {
        Size source;
        std::optional<std::string> crop;
    };
    const Case cases[] = {
        {{1280, 720}, std::nullopt},
        {{640, 480}, "crop=640:360"},
        {{720, 480}, "crop=720:405"},
        {{720, 1280}, "crop=720:405"}, // portrait: full width kept
    };
    for (const Case& c : cases)
        EXPECT_EQ(MovieMaker::cropOverride(c.source, {256, 144}), c.crop)
            << c.source.width << "x" << c.source.height;
    EXPECT_EQ(MovieMaker::makeSizeString({256.9, 144.2}), "256x144");
}

TEST(MovieMakerFrames, BaseDataIsPackedRgbRowsFromTheTop) {
    ensureGuiApplication();
    // Five pixels a row: 15 bytes, which Qt pads to 16 in its own rows.
    QImage image(5, 3, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 20, 7));
    const std::vector<uint8_t> bytes = MovieMaker::createBaseData(image);
    ASSERT_EQ(bytes.size(), 45u);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const size_t at = size_t(y * 5 + x) * 3;
            EXPECT_EQ(bytes[at], x * 10);
            EXPECT_EQ(bytes[at + 1], y * 20);
            EXPECT_EQ(bytes[at + 2], 7);
        }
}

TEST(MovieMakerFrames, PasteLeavesTheLastRowAndClipsToTheFrame) {
    const Size frame{8, 6};
    const std::vector<uint8_t> thumb(4 * 3 * 3, 9); // 4 x 3 pixels
    struct Case {
        const char* name;
        Rect rect;
        std::vector<std::string> rows; // the frame afterwards, top row first: '#' pasted
    };
    const Case cases[] = {
        {"inside", {2, 1, 4, 3}, {"........", "........", "..####..", "..####..", "........", "........"}},
        {"over the left and top edges",
         {-2, 4, 4, 3},
         {"##......", "........", "........", "........", "........", "........"}},
        {"over the right and bottom edges",
         {6, -1, 4, 3},
         {"........", "........", "........", "........", "......##", "......##"}},
        {"outside", {20, 1, 4, 3}, {"........", "........", "........", "........", "........", "........"}},
        {"one row high",
         {2, 1, 4, 1},
         {"........", "........", "........", "........", "........", "........"}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(8 * 6 * 3, 0);
        MovieMaker::pasteThumbnail(buffer, frame, thumb.data(), thumb.size(), 4 * 3, c.rect);
        std::vector<std::string> rows;
        for (int y = 0; y < 6; ++y) {
            std::string row;
            for (int x = 0; x < 8; ++x)
                row += buffer[size_t(y * 8 + x) * 3] == 9 ? '#' : '.';
            rows.push_back(row);
        }
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

// Runs of the renderer with the stand-in ffmpeg writing solid frames, or with the real one.
class MovieMakerRun : public ::testing::Test {
protected:
    void SetUp() override {
        ensureGuiApplication();
        menu = std::make_unique<MenuTemplateMulti>(MenuTemplate::kDefaultTemplateFile);
        menu->setRatio(3);
        menu->setShowMovieTitles(true);
        media = test::newFolder("movies");
        out = test::newFolder("menus");
    }

    // A short clip named for the stand-in's behaviour.
    QString clip(const QString& name, int width = 320, int height = 240) {
        return test::makeClip(media, name, width, height, 0.2);
    }

    std::unique_ptr<DVDProject> project(const QStringList& movies) {
        auto made = std::make_unique<DVDProject>();
        made->setTitle(QString("Holiday"));
        for (int i = 0; i < movies.size(); ++i) {
            auto movie = std::make_shared<DVDMovie>();
            movie->setMovie(movies[i]);
            movie->setTitle(QString("Movie %1").arg(i + 1));
            made->movies().append(movie);
        }
        return made;
    }

    std::unique_ptr<MovieMaker> renderer(bool fake, bool ntsc, double seconds) {
        auto made = std::make_unique<MovieMaker>();
        if (fake) made->setConverterFactory(ffmpeg.factory());
        made->setBNTSC(ntsc);
        made->setMenuLength(seconds);
        made->setMtemplate(menu.get());
        return made;
    }

    static bool isFifo(const QString& path) {
        struct stat info;
        return stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
    }

    static QString scratchFile(const char* pattern, int number) {
        return QDir(AppDelegate::scratchPath()).filePath(QString::asprintf(pattern, number));
    }

    test::FakeFFmpeg ffmpeg;
    std::unique_ptr<MenuTemplateMulti> menu;
    QString media;
    QString out;
};

TEST_F(MovieMakerRun, FramePipesShareOneCounterAndStayAfterTheRun) {
    const QStringList sources{clip("solid-10-3.avi", 640, 480), clip("solid-20-3.avi", 720, 480),
                              clip("solid-30-3.avi", 1280, 720)};
    const int first = MovieMaker::nextPipeNumber();
    auto maker = renderer(true, true, 1.0);
    ASSERT_TRUE(maker->makeMovie(out + "/copy-1.out", *project(sources)));
    ASSERT_TRUE(maker->makeMovie(out + "/copy-2.out", *project(sources.mid(0, 2))));

    const mode_t mask = umask(0);
    umask(mask);
    for (int n : {first, first + 1, first + 2, first + 4, first + 5}) {
        const QString pipe = scratchFile(MovieMaker::kMoviePipeName, n);
        EXPECT_TRUE(isFifo(pipe)) << pipe.toStdString();
        struct stat info;
        ASSERT_EQ(stat(QFile::encodeName(pipe).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0777 & ~mask);
    }
    EXPECT_TRUE(isFifo(scratchFile(MovieMaker::kMenuPipeName, first + 3)));
    EXPECT_TRUE(isFifo(scratchFile(MovieMaker::kMenuPipeName, first + 6)));
    EXPECT_EQ(MovieMaker::nextPipeNumber(), first + 7);

    // Each thumbnail stream: the thumbnail's size at the NTSC rate, no audio, the menu plus two
    // seconds, and a crop to the thumbnail's shape only where the source lacks it.
    for (int i = 0; i < 3; ++i) {
        const QStringList call =
            ffmpeg.callWithOutput(QString::asprintf(MovieMaker::kMoviePipeName, first + i));
        ASSERT_FALSE(call.isEmpty());
        const Rect thumb = maker->getThumbRect(i);
        EXPECT_EQ(int(thumb.x) % 2 + int(thumb.y) % 2 + int(thumb.width) % 2 + int(thumb.height) % 2, 0);
        const QString graph = call[call.indexOf("-vf") + 1];
        EXPECT_TRUE(graph.contains(QString("scale=%1:%2").arg(thumb.width).arg(thumb.height)))
            << graph.toStdString();
        EXPECT_TRUE(graph.contains("fps=30000/1001")) << graph.toStdString();
        EXPECT_TRUE(call.contains("-an"));
        EXPECT_EQ(call[call.indexOf("-t") + 1], "3.000");
        const Size source = i == 0 ? Size{640, 480} : i == 1 ? Size{720, 480} : Size{1280, 720};
        const auto crop = MovieMaker::cropOverride(source, thumb.size());
        if (crop)
            EXPECT_TRUE(graph.startsWith(QString::fromStdString(*crop))) << graph.toStdString();
        else
            EXPECT_FALSE(graph.contains("crop")) << graph.toStdString();
    }
}

// The composed frames, as the stand-in encoder copied them, against what each stream gave.
TEST_F(MovieMakerRun, ThumbnailsArePastedOntoThePageUntilTheirStreamsEnd) {
    // 15 frames: the first stream ends after 3, the second after 10, the third never opens.
    auto maker = renderer(true, true, 0.5);
    const QString output = out + "/copy-paste.out";
    const auto movies = project({clip("solid-40-3.avi"), clip("solid-200-10.avi"), clip("fail-0-0.avi")});
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(maker->makeMovie(output, *movies));
    EXPECT_LT(clock.elapsed(), kPromptMs) << "a conversion that never opens its pipe is not waited out";
    const QByteArray bytes = test::readAll(output);
    const int width = 720, height = 480;
    const qsizetype frameBytes = width * height * 3;
    ASSERT_EQ(bytes.size(), 15 * frameBytes);

    // Every stream has ended by the last frame: that one is the page alone.
    const QByteArray page = bytes.mid(14 * frameBytes, frameBytes);
    EXPECT_GT(page.count(page[0]), 0);
    EXPECT_NE(page.count(page[0]), frameBytes) << "the page has content";
    struct Stream {
        uint8_t value;
        int frames;
    };
    const Stream streams[] = {{40, 3}, {200, 10}, {0, 0}};
    for (int f = 0; f < 15; ++f) {
        QByteArray expected = page;
        for (int j = 0; j < 3; ++j) {
            if (f >= streams[j].frames) continue;
            const Rect r = maker->getThumbRect(j);
            const int top = height - int(r.y + r.height);
            for (int k = 0; k < int(r.height) - 1; ++k)
                for (int x = int(r.x); x < int(r.x + r.width); ++x)
                    for (int c = 0; c < 3; ++c)
                        expected[((top + k) * width + x) * 3 + c] = char(streams[j].value);
        }
        const QByteArray actual = bytes.mid(f * frameBytes, frameBytes);
        qsizetype wrong = 0;
        for (qsizetype i = 0; i < frameBytes; ++i)
            wrong += actual[i] != expected[i];
        EXPECT_EQ(wrong, 0) << "frame " << f;
    }
    // The row under each pasted thumbnail keeps the page.
    const Rect r = maker->getThumbRect(0);
    const int lastRow = height - int(r.y + r.height) + int(r.height) - 1;
    EXPECT_EQ(bytes.mid(qsizetype(lastRow * width + int(r.x)) * 3, 3),
              page.mid(qsizetype(lastRow * width + int(r.x)) * 3, 3));
}

// The page of a run: its single frame, with the streams never opened.
TEST_F(MovieMakerRun, MovieTitlesAreDrawnOnlyInShownStrips) {
    auto page = [&](bool shown, bool titled) {
        menu->setShowMovieTitles(shown);
        auto maker = renderer(true, false, 1.0 / 25.0);
        auto movies = project({clip("fail-0-0.avi"), clip("fail-0-0.avi")});
        if (!titled)
            for (auto& movie : movies->movies())
                movie->setTitle(QString());
        const QString output = out + QString("/copy-page-%1%2.out").arg(shown).arg(titled);
        EXPECT_TRUE(maker->makeMovie(output, *movies));
        return test::readAll(output);
    };
    const QByteArray hidden = page(false, true);
    EXPECT_EQ(hidden.size(), 720 * 576 * 3);
    EXPECT_EQ(hidden, page(true, false)) << "hidden titles leave the page as untitled movies do";
    EXPECT_NE(hidden, page(true, true));
}

TEST_F(MovieMakerRun, BrokenEncodersFailTheRunPromptly) {
    struct Case {
        const char* output;
        bool missingProgram;
    };
    const Case cases[] = {
        {"fail-menu.out", false},      // ends before it opens its input
        {"failafter-menu.out", false}, // takes every frame, then fails
        {"empty-menu.out", false},     // succeeds without writing anything
        {"copy-menu.out", true},       // the program cannot be started at all
    };
    const QString movie = clip("solid-10-0.avi");
    for (const Case& c : cases) {
        auto maker = renderer(true, true, 0.5);
        if (c.missingProgram)
            maker->setConverterFactory([](ConverterDelegate* delegate) {
                auto converter = std::make_unique<ConverterInterface>(delegate);
                converter->setFFmpegPath("/nonexistent/ffmpeg");
                return converter;
            });
        const QString output = out + "/" + c.output;
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(maker->makeMovie(output, *project({movie}))) << c.output;
        EXPECT_LT(clock.elapsed(), kPromptMs) << c.output;
        EXPECT_FALSE(QFileInfo::exists(output)) << c.output;
        EXPECT_TRUE(test::childProcesses().isEmpty()) << c.output;
    }
}

TEST_F(MovieMakerRun, CancelEndsTheRunAndLeavesNothingRunning) {
    struct Case {
        const char* name;
        const char* movie;
        const char* output;
        bool waitForFrames;
    };
    const Case cases[] = {
        {"while frames are written", "slow-90-0.avi", "copy-a.out", true},
        {"while a thumbnail stream never opens", "hang-90-0.avi", "copy-b.out", false},
        {"while the encoder never opens its input", "solid-90-0.avi", "hang-c.out", false},
    };
    for (const Case& c : cases) {
        auto maker = renderer(true, true, 20.0);
        const QString output = out + "/" + c.output;
        const auto movies = project({clip(c.movie), clip(c.movie)});
        const qsizetype runsBefore = ffmpeg.calls().size();
        std::atomic<bool> result{true};
        QElapsedTimer clock;
        std::thread run([&] { result = maker->makeMovie(output, *movies); });
        // Cancel once the run waits: on its frames, or once the stand-ins (two thumbnail streams
        // and the encoder) have all started.
        EXPECT_TRUE(test::processEventsUntil(
            [&] {
                return c.waitForFrames ? maker->getProgress() > 0.0 : ffmpeg.calls().size() == runsBefore + 3;
            },
            20000))
            << c.name;
        clock.start();
        maker->cancel();
        run.join();
        EXPECT_LT(clock.elapsed(), kPromptMs) << c.name;
        EXPECT_FALSE(result) << c.name;
        EXPECT_TRUE(maker->cancelled()) << c.name;
        EXPECT_FALSE(QFileInfo::exists(output)) << c.name;
        EXPECT_TRUE(test::childProcesses().isEmpty())
            << c.name << ": " << test::childProcesses().join(", ").toStdString();
        if (c.waitForFrames) {
            EXPECT_EQ(maker->getProgress(), 1.0) << c.name;
        }
    }
    // The next run starts afresh.
    auto maker = renderer(true, true, 0.5);
    EXPECT_TRUE(maker->makeMovie(out + "/copy-after.out", *project({clip("solid-5-3.avi")})));
    EXPECT_FALSE(maker->cancelled());
}

TEST_F(MovieMakerRun, UnreadableMoviesAndPipeFailuresEndTheRunWithTheirLogLine) {
    const QString tone = test::makeTone(media, "tone.wav", 0.5);
    const QString junk = media + "/junk.avi";
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a movie at all");
    file.close();
    for (const QString& movie : {tone, junk}) {
        test::LogCapture log;
        auto maker = renderer(true, true, 0.5);
        const QString output = out + "/copy-unreadable.out";
        EXPECT_FALSE(maker->makeMovie(output, *project({clip("solid-1-1.avi"), movie})));
        EXPECT_TRUE(log.contains(QString::asprintf(MovieMaker::kReadFileError, movie.toUtf8().constData())))
            << log.lines().join("\n").toStdString();
        EXPECT_FALSE(QFileInfo::exists(output));
        EXPECT_EQ(maker->getProgress(), 0.0);
        EXPECT_TRUE(test::childProcesses().isEmpty());
    }

    // A folder in the way of a pipe: the movie pipe, then the encoder pipe.
    for (int offset : {0, 1}) {
        const int number = MovieMaker::nextPipeNumber() + offset;
        const char* pattern = offset == 0 ? MovieMaker::kMoviePipeName : MovieMaker::kMenuPipeName;
        const QString blocked = scratchFile(pattern, number);
        ASSERT_TRUE(QDir().mkpath(blocked + "/inside"));
        test::LogCapture log;
        auto maker = renderer(true, true, 0.5);
        EXPECT_FALSE(maker->makeMovie(out + "/copy-blocked.out", *project({clip("solid-1-1.avi")})));
        const char* line = offset == 0 ? MovieMaker::kMovieFileError : MovieMaker::kLinkFileError;
        EXPECT_TRUE(log.contains(QString::asprintf(line, blocked.toUtf8().constData())))
            << log.lines().join("\n").toStdString();
        EXPECT_FALSE(QFileInfo::exists(out + "/copy-blocked.out"));
        QDir(blocked).removeRecursively();
    }
    EXPECT_TRUE(test::childProcesses().isEmpty());
}

// Nav packs: the private stream 2 start code that carries PCI and DSI.
qsizetype navPacks(const QByteArray& vob) {
    return vob.count(QByteArray("\x00\x00\x01\xbf", 4));
}

TEST_F(MovieMakerRun, RealDvdMenusHaveTheirFrameCountAndLength) {
    struct Case {
        const char* name;
        bool ntsc;
        int movies;
        bool soundtrack;
        int width, height, frames;
    };
    const Case cases[] = {
        {"NTSC with a soundtrack", true, 2, true, 720, 480, 600},
        {"PAL without a soundtrack", false, 3, false, 720, 576, 500},
    };
    const QStringList sources{test::makeClip(media, "a.mkv", 640, 480, 2.0),
                              test::makeClip(media, "b.mkv", 1280, 720, 2.0, 30),
                              test::makeClip(media, "c.mkv", 720, 576, 2.0)};
    const QString song = test::makeTone(media, "song.mp3", 3.0);
    for (const Case& c : cases) {
        auto maker = renderer(false, c.ntsc, 20.0);
        auto made = project(sources.mid(0, c.movies));
        if (c.soundtrack) {
            made->setMenuAudio(song);
            made->setMenuAudioVolume(0.5);
        }
        const QString output = out + "/MENU-" + QString::number(c.ntsc) + ".VOB";
        ASSERT_TRUE(maker->makeMovie(output, *made)) << c.name;
        const QJsonObject probed = test::probe(output);
        const QJsonObject video = test::probeStream(probed, "video");
        EXPECT_EQ(video["codec_name"].toString(), "mpeg2video") << c.name;
        EXPECT_EQ(video["width"].toInt(), c.width) << c.name;
        EXPECT_EQ(video["height"].toInt(), c.height) << c.name;
        EXPECT_EQ(video["nb_read_frames"].toString().toInt(), c.frames) << c.name;
        const double seconds = c.frames / (c.ntsc ? 30000.0 / 1001.0 : 25.0);
        EXPECT_NEAR(probed["format"].toObject()["duration"].toString().toDouble(), seconds, 0.6) << c.name;
        EXPECT_EQ(test::probeStream(probed, "audio")["codec_name"].toString(), c.soundtrack ? "ac3" : "")
            << c.name;
        EXPECT_GT(navPacks(test::readAll(output)), 0) << c.name;
        for (int i = 0; i < c.movies; ++i) {
            const Rect r = maker->getThumbRect(i);
            EXPECT_GT(r.width, 0);
            EXPECT_LE(r.maxX(), c.width);
            EXPECT_LE(r.maxY(), c.height);
        }
    }
    EXPECT_TRUE(test::childProcesses().isEmpty());
}

TEST_F(MovieMakerRun, RealPreviewRunIsH264AtThePreviewSize) {
    auto maker = renderer(false, false, 2.0);
    maker->setDestinationPreview({0, 0, 860, 484});
    const QString output = out + "/PreviewMenu.mov";
    ASSERT_TRUE(maker->makeMovie(output, *project({test::makeClip(media, "p.mkv", 640, 480, 1.0)})));
    const QJsonObject video = test::probeStream(test::probe(output), "video");
    EXPECT_EQ(video["codec_name"].toString(), "h264");
    EXPECT_EQ(video["width"].toInt(), 860);
    EXPECT_EQ(video["height"].toInt(), 484);
    EXPECT_EQ(video["nb_read_frames"].toString().toInt(), 50);
}

} // namespace
