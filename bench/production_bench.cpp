// The production benchmark's driver (bench/production.sh runs it): one whole production of the
// given movies to an ISO image through DVDMaker, or one motion-menu run through MovieMaker, timed
// from inside, with the ffmpeg command lines the converters logged written out as shell scripts
// that repeat the same work bare.
//
//   production_bench production WORK ISO FRAMES MOVIE...
//   production_bench menu WORK compose|capture|real FRAMES MOVIE...
//
// WORK is the run's own folder (support folder, scratch, settings, scripts); figures go to
// standard output as "@figure name value" lines, the application's log to standard error.
#include <sys/resource.h>
#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>
#include <QTimer>
#include <QUrl>

#include "ApplicationName.h"
#include "ConverterInterface.h"
#include "DVDFacade.h"
#include "DVDMaker.h"
#include "DVDMovie.h"
#include "DVDProject.h"
#include "Error.h"
#include "MarlDVDFacade.h"
#include "MarlLog.h"
#include "MenuTemplateMulti.h"
#include "MovieMaker.h"
#include "NotificationCenter.h"
#include "NotificationNames.h"
#include "Settings.h"

#include "../Common/tests/TestApplication.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPollMs = 200; // the document's poll of a running production
constexpr double kMaxMenuSeconds = 20.0;
constexpr int kNTSCRate = 30;
constexpr int kReadLimitMs = 120000;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double seconds(const timeval& t) {
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

// The framework writes its own log to standard output too: figures are the lines with the mark.
constexpr char kFigureMark[] = "@figure";

void figure(const char* name, double value) {
    std::printf("%s %s %.6f\n", kFigureMark, name, value);
    std::fflush(stdout);
}

[[noreturn]] void die(const QString& text) {
    std::fprintf(stderr, "production_bench: %s\n", text.toUtf8().constData());
    std::exit(1);
}

// ---- The command lines the converters logged ----

std::mutex commandLock;
std::vector<QString> commands;
QtMessageHandler logWriter = nullptr;

// Keeps every "Running" line of the application's log, then writes it as the application does.
void captureCommands(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    static const QString prefix = QString::fromLatin1(kToolCommandLog).section('%', 0, 0);
    if (message.startsWith(prefix)) {
        std::lock_guard guard(commandLock);
        commands.push_back(message.mid(prefix.size()));
    }
    if (logWriter) logWriter(type, context, message);
}

std::vector<QString> takeCommands() {
    std::lock_guard guard(commandLock);
    return std::exchange(commands, {});
}

// The words of a line as shellCommandLine writes it: blanks between words, single quotes around
// some, "'\''" for a quote inside them.
QStringList shellWords(const QString& line) {
    QStringList words;
    QString word;
    bool inWord = false, quoted = false, escaped = false;
    for (QChar c : line) {
        if (escaped) {
            word += c;
            escaped = false;
        } else if (quoted) {
            if (c == '\'')
                quoted = false;
            else
                word += c;
        } else if (c == '\'') {
            quoted = inWord = true;
        } else if (c == '\\') {
            escaped = inWord = true;
        } else if (c == ' ') {
            if (inWord) words << word;
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words << word;
    return words;
}

QString fileURL(const QString& path) {
    return "file:" + path;
}

QString withoutScheme(const QString& url) {
    return url.startsWith("file:") ? url.mid(5) : url;
}

// The value after `option`, or empty.
QString valueOf(const QStringList& words, const QString& option) {
    const qsizetype at = words.indexOf(option);
    return at >= 0 && at + 1 < words.size() ? words[at + 1] : QString();
}

void replaceInput(QStringList& words, const QString& path) {
    const qsizetype at = words.indexOf("-i");
    if (at >= 0 && at + 1 < words.size()) words[at + 1] = fileURL(path);
}

// A script that runs the lines one after another, stopping at the first failure, or all at once
// (side by side) and waits for each; ffmpeg's progress lines and messages go nowhere.
void writeScript(const QString& path, const std::vector<QStringList>& lines, bool sideBySide = false) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) die("cannot write " + path);
    QTextStream out(&file);
    out << "set -e\n";
    for (const QStringList& words : lines) {
        std::vector<std::string> argv;
        for (const QString& w : words)
            argv.push_back(w.toStdString());
        out << shellCommandLine(argv) << " >/dev/null 2>&1" << (sideBySide ? " &\n" : "\n");
    }
    if (sideBySide)
        for (size_t i = 0; i < lines.size(); ++i)
            out << "wait -n\n";
}

// ---- Time on the CPU of one thread of this process ----

// Nanoseconds the thread has run, from the scheduler's own count; nothing once it has gone.
std::optional<double> threadCpuSeconds(long tid) {
    QFile file(QString("/proc/self/task/%1/schedstat").arg(tid));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QList<QByteArray> fields = file.readAll().split(' ');
    bool ok = false;
    const double ns = fields.value(0).toDouble(&ok);
    return ok ? std::optional<double>(ns / 1e9) : std::nullopt;
}

std::set<long> threadIds() {
    std::set<long> ids;
    for (const QString& name : QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        ids.insert(name.toLong());
    return ids;
}

// ---- Setting up the application in the run's folder ----

void isolate(const QString& work) {
    test::isolateUserFolders(work);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

void printUsage() {
    std::fprintf(stderr, "usage: production_bench production WORK ISO FRAMES MOVIE...\n"
                         "       production_bench menu WORK compose|capture|real FRAMES MOVIE...\n");
}

// ---- A production ----

// The real framework facade with the times of its two writes taken, and the written folder kept
// (hard links) for a bare mkisofs on it.
class TimedFacade : public DVDFacade, public DVDFacade::Delegate {
public:
    struct Times {
        Clock::time_point writeStart, writeEnd, isoStart, isoEnd;
        QString volume;
        QString keptFolder;
    };

    TimedFacade(DVDFacade::Delegate& owner_, std::shared_ptr<Times> times_, QString keepIn)
        : owner(owner_), times(std::move(times_)), keep(std::move(keepIn)),
          inner(std::make_unique<MarlDVDFacade>(*this)) {}

    void setAutoStart(bool autoStart) override { inner->setAutoStart(autoStart); }
    void addMenuVOB(const QString& path, int vts, int format, int ratio, int size, int audioCodec,
                    int sampleRate) override {
        inner->addMenuVOB(path, vts, format, ratio, size, audioCodec, sampleRate);
    }
    void addTitleVOB(const QString& path, int vts, int index, int format, int ratio, int size, int audioCodec,
                     int sampleRate) override {
        inner->addTitleVOB(path, vts, index, format, ratio, size, audioCodec, sampleRate);
    }
    int addMenuButton(const Rect& rect, int vts, int playVTS, int playIndex) override {
        return inner->addMenuButton(rect, vts, playVTS, playIndex);
    }
    void setButtonJoins(int vts, int button, int up, int down, int left, int right) override {
        inner->setButtonJoins(vts, button, up, down, left, right);
    }
    void addMenuSubPicture(const QImage& image, const Rect& rect, int vts, const ColourTable& colours,
                           const std::array<double, 16>& alphas) override {
        inner->addMenuSubPicture(image, rect, vts, colours, alphas);
    }
    void setVolumeName(const QString& name) override {
        times->volume = name;
        inner->setVolumeName(name);
    }
    void startWriteDVD(const QString& folder) override {
        times->writeStart = Clock::now();
        inner->startWriteDVD(folder);
    }
    void startWriteISO(const QString& isoPath, const QString& root) override {
        // Hard links: the production removes the folder after the image, the links keep its files.
        QDir(keep).removeRecursively();
        for (const QString& sub : QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QDir().mkpath(keep + '/' + sub);
            for (const QString& name : QDir(root + '/' + sub).entryList(QDir::Files))
                link(QFile::encodeName(root + '/' + sub + '/' + name).constData(),
                     QFile::encodeName(keep + '/' + sub + '/' + name).constData());
        }
        times->keptFolder = keep;
        times->isoStart = Clock::now();
        inner->startWriteISO(isoPath, root);
    }
    void getWriteStage(int& stage, double& progress) const override { inner->getWriteStage(stage, progress); }
    void cancel() override { inner->cancel(); }
    QString logs() const override { return inner->logs(); }

    void finishedWrite(DVDFacade&, const Error* error) override {
        times->writeEnd = Clock::now();
        owner.finishedWrite(*this, error);
    }
    void finishedISO(DVDFacade&, const Error* error) override {
        times->isoEnd = Clock::now();
        owner.finishedISO(*this, error);
    }

private:
    DVDFacade::Delegate& owner;
    std::shared_ptr<Times> times;
    QString keep;
    std::unique_ptr<MarlDVDFacade> inner;
};

int production(const QString& work, const QString& iso, const QString& frames, const QStringList& movies) {
    Settings settings(work + "/settings.ini");
    DVDMaker maker({}, &settings);
    maker.setMtemplate(std::make_shared<MenuTemplateMulti>(MenuTemplate::kDefaultTemplateFile));
    const QString bare = work + "/bare";
    QDir().mkpath(bare);
    auto times = std::make_shared<TimedFacade::Times>();
    maker.setFacadeFactory([times, bare](DVDFacade::Delegate& owner) {
        return std::make_unique<TimedFacade>(owner, times, bare + "/disc-copy");
    });

    // The movies are read and have their thumbnails before the production, as in the document.
    int thumbnails = 0;
    auto thumbToken = NotificationCenter::defaultCenter().addObserver(
        notifications::kFinishedThumbnail, &maker, [&](const Notification& n) {
            if (n.userInfo.contains(notifications::kErrorKey)) die("a movie could not be read");
            ++thumbnails;
        });
    for (int i = 0; i < movies.size(); ++i)
        maker.addMovie(QUrl::fromLocalFile(QFileInfo(movies[i]).absoluteFilePath()),
                       QString("Movie %1").arg(i + 1), i);
    QElapsedTimer reading;
    reading.start();
    while (thumbnails < movies.size()) {
        if (reading.elapsed() > kReadLimitMs) die("the movies were not read in time");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    takeCommands(); // the stills: not part of the production

    std::optional<QVariantMap> finished;
    auto finishToken = NotificationCenter::defaultCenter().addObserver(notifications::kFinishedMakeDVD,
                                                                       &maker, [&](const Notification& n) {
                                                                           finished = n.userInfo;
                                                                           QCoreApplication::quit();
                                                                       });
    maker.setIsoBurnFile(iso);

    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const std::set<long> threadsBefore = threadIds();
    const auto start = Clock::now();
    if (!maker.startMakeDVD(nullptr)) die("the production did not start");
    // The production thread is the first thread the start made.
    long productionThread = 0;
    for (long id : threadIds())
        if (!threadsBefore.count(id)) {
            productionThread = id;
            break;
        }
    double productionCpu = 0;
    std::map<int, Clock::time_point> stageStart;
    std::map<int, double> stageCpu; // the production thread's CPU time when the stage was first seen
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        double progress = 0;
        maker.getStageAndProgress(&progress);
        const int stage = maker.getStage();
        (void)maker.isFinished();
        if (productionThread)
            if (auto cpu = threadCpuSeconds(productionThread)) productionCpu = *cpu;
        if (!stageStart.count(stage)) {
            stageStart[stage] = Clock::now();
            stageCpu[stage] = productionCpu;
        }
    });
    poll.start(kPollMs);
    QCoreApplication::exec();
    poll.stop();
    const double wall = secondsSince(start);
    if (productionThread)
        if (auto cpu = threadCpuSeconds(productionThread)) productionCpu = *cpu;
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);

    if (!finished || finished->contains(notifications::kErrorKey) || !QFileInfo(iso).size())
        die("the production failed: " +
            (finished ? finished->value(notifications::kErrorKey).value<Error>().description()
                      : QString("no end")));

    // The same ffmpeg work bare: the title conversions into files of their own, and the menu
    // encoder fed from FRAMES, the frames a menu run composed (production_bench menu capture).
    std::vector<QStringList> titles, menuEncoder, menuDecoders;
    int titleNumber = 0;
    for (const QString& line : takeCommands()) {
        QStringList words = shellWords(line);
        if (words.size() < 2) continue;
        const QString output = withoutScheme(words.back());
        const QString input = withoutScheme(valueOf(words, "-i"));
        if (output.endsWith(".vob.part")) {
            words.back() = fileURL(bare + QString("/TITLE-%1.vob").arg(titleNumber++));
            titles.push_back(words);
        } else if (QFileInfo(input).fileName().startsWith("dvdmenu-")) {
            replaceInput(words, frames);
            words.back() = fileURL(bare + "/MENU.VOB");
            menuEncoder.push_back(words);
        } else if (QFileInfo(output).fileName().startsWith("dvdmovie-")) {
            // The menu's thumbnail streams: decoded whole, the frames dropped.
            words.back() = fileURL("/dev/null");
            menuDecoders.push_back(words);
        }
    }
    writeScript(work + "/bare-menu-decoders.sh", menuDecoders);
    writeScript(work + "/bare-menu-decoders-side-by-side.sh", menuDecoders, true);
    // The menu stage's processes as the production runs them, all at once, but each through files.
    std::vector<QStringList> menuStage = menuDecoders;
    menuStage.insert(menuStage.end(), menuEncoder.begin(), menuEncoder.end());
    writeScript(work + "/bare-menu-side-by-side.sh", menuStage, true);
    writeScript(work + "/bare-titles.sh", titles);
    writeScript(work + "/bare-menu-encoder.sh", menuEncoder);
    writeScript(work + "/bare-mkisofs.sh", {{"mkisofs", "-dvd-video", "-V", times->volume, "-o",
                                             bare + "/bare.iso", times->keptFolder}});

    figure("wall", wall);
    figure("self_peak_mb", double(self.ru_maxrss) / 1024.0);
    figure("children_peak_mb", double(children.ru_maxrss) / 1024.0);
    figure("process_cpu", seconds(self.ru_utime) + seconds(self.ru_stime) - seconds(before.ru_utime) -
                              seconds(before.ru_stime));
    figure("children_cpu", seconds(children.ru_utime) + seconds(children.ru_stime));
    figure("production_thread_cpu", productionThread ? productionCpu : -1.0);
    figure("dvd_write", std::chrono::duration<double>(times->writeEnd - times->writeStart).count());
    figure("iso_write", std::chrono::duration<double>(times->isoEnd - times->isoStart).count());
    const auto stageSeconds = [&](int from, int to) {
        if (!stageStart.count(from)) return 0.0;
        const auto end = stageStart.count(to) ? stageStart[to] : Clock::now();
        return std::chrono::duration<double>(end - stageStart[from]).count();
    };
    const auto cpuBetween = [&](int from, int to) {
        if (!stageCpu.count(from)) return 0.0;
        return (stageCpu.count(to) ? stageCpu[to] : productionCpu) - stageCpu[from];
    };
    figure("stage_menu", stageSeconds(DVDMaker::kStageMenu, DVDMaker::kStageTitles));
    figure("stage_titles", stageSeconds(DVDMaker::kStageTitles, DVDMaker::kStageStructure));
    figure("menu_thread_cpu", cpuBetween(DVDMaker::kStageMenu, DVDMaker::kStageTitles));
    figure("titles_thread_cpu", cpuBetween(DVDMaker::kStageTitles, DVDMaker::kStageStructure));
    figure("title_commands", double(titles.size()));
    return 0;
}

// ---- A motion-menu run ----

int menu(const QString& work, const QString& mode, const QString& frames, const QStringList& movies) {
    const QString standins = QCoreApplication::applicationDirPath();
    const bool compose = mode == "compose", capture = mode == "capture";
    if (!compose && !capture && mode != "real") die("unknown menu mode " + mode);

    DVDProject project;
    double length = kMaxMenuSeconds;
    for (int i = 0; i < movies.size(); ++i) {
        auto movie = std::make_shared<DVDMovie>();
        const QString path = QFileInfo(movies[i]).absoluteFilePath();
        movie->setMovie(path);
        movie->setTitle(QString("Movie %1").arg(i + 1));
        project.movies().push_back(movie);
        if (i == 0) {
            ConverterInterface reader;
            if (!reader.blockingRead(QFile::encodeName(path).toStdString())) die("cannot read " + path);
            length = std::min(reader.getDuration(), kMaxMenuSeconds);
        }
    }
    // As the production sets it up.
    auto menuTemplate = std::make_shared<MenuTemplateMulti>(MenuTemplate::kDefaultTemplateFile);
    menuTemplate->setRatio(DVDFacade::kRatio16x9);
    menuTemplate->setShowMovieTitles(project.bShowMovieTitles());

    if (capture) setenv("TAVLO_BENCH_FRAMES", QFile::encodeName(frames).constData(), 1);
    setenv("TAVLO_BENCH_FEEDS", QFile::encodeName(work + "/feeds").constData(), 1);
    const int count = project.movieCount();
    int made = 0;
    MovieMaker maker;
    maker.setConverterFactory([&](ConverterDelegate* delegate) {
        auto converter = std::make_unique<ConverterInterface>(delegate);
        const bool encoder = made++ == count; // the movies' converters come first, then the encoder's
        if (encoder && (compose || capture))
            converter->setFFmpegPath(QFile::encodeName(standins + "/bench_frame_sink").toStdString());
        else if (!encoder && compose)
            converter->setFFmpegPath(QFile::encodeName(standins + "/bench_frame_feeder").toStdString());
        return converter;
    });
    maker.setBNTSC(true);
    maker.setMenuLength(length);
    maker.setMtemplate(menuTemplate.get());

    takeCommands();
    const QString output = work + "/MENU.VOB";
    rusage threadBefore{}, threadAfter{};
    getrusage(RUSAGE_THREAD, &threadBefore);
    const auto start = Clock::now();
    const bool ok = maker.makeMovie(output, project); // on this thread, as on the production's
    const double wall = secondsSince(start);
    getrusage(RUSAGE_THREAD, &threadAfter);
    if (!ok) die("the menu run failed");

    if (mode == "real") {
        // The bare work of the run: the thumbnail conversions into files (the feeder's frames), and
        // the encoder fed from the frames file.
        QDir().mkpath(work + "/feeds");
        std::vector<QStringList> thumbs, encoder;
        for (const QString& line : takeCommands()) {
            QStringList words = shellWords(line);
            if (words.size() < 2) continue;
            const QString input = withoutScheme(valueOf(words, "-i"));
            const QString name = QFileInfo(withoutScheme(words.back())).fileName();
            if (name.startsWith("dvdmovie-")) {
                words.back() = fileURL(work + "/feeds/" + QFileInfo(input).fileName() + ".rgb");
                thumbs.push_back(words);
            } else if (QFileInfo(input).fileName().startsWith("dvdmenu-")) {
                replaceInput(words, frames);
                words.back() = fileURL(work + "/bare-MENU.VOB");
                encoder.push_back(words);
            }
        }
        writeScript(work + "/bare-thumbs.sh", thumbs);
        writeScript(work + "/bare-encoder.sh", encoder);
    }
    const long composed = long(length * kNTSCRate);
    figure("wall", wall);
    figure("frames", double(composed));
    figure("frames_per_second", double(composed) / wall);
    figure("thread_cpu", seconds(threadAfter.ru_utime) + seconds(threadAfter.ru_stime) -
                             seconds(threadBefore.ru_utime) - seconds(threadBefore.ru_stime));
    figure("thread_user", seconds(threadAfter.ru_utime) - seconds(threadBefore.ru_utime));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        printUsage();
        return 2;
    }
    const std::string what = argv[1];
    const QString work = QDir(QFile::decodeName(argv[2])).absolutePath();
    QDir().mkpath(work);
    isolate(work);
    QCoreApplication::setApplicationName(kApplicationName);
    QGuiApplication application(argc, argv);
    installLogHandler();
    logWriter = qInstallMessageHandler(captureCommands);

    QStringList rest;
    for (int i = 3; i < argc; ++i)
        rest << QFile::decodeName(argv[i]);
    if (what == "production" && rest.size() >= 3) {
        const QString iso = rest.takeFirst();
        const QString frames = rest.takeFirst();
        return production(work, iso, frames, rest);
    }
    if (what == "menu" && rest.size() >= 3) {
        const QString mode = rest.takeFirst();
        const QString frames = rest.takeFirst();
        return menu(work, mode, frames, rest);
    }
    printUsage();
    return 2;
}
