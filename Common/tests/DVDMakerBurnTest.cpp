// Stage 6: the image burnt to a drive through libburn (its "stdio:" pseudo-drives stand in for a
// burner), with fake burners for what a pseudo-drive cannot show.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <thread>

#include <QCryptographicHash>
#include <QFile>
#include <QRandomGenerator>

#include "DiscBurn.h"
#include "FakeBurner.h"
#include "LibburnService.h"
#include "LogCapture.h"
#include "ProductionFixture.h"
#include "QtPrint.h"

namespace {

using test::BurnScript;
using test::errorOf;
using test::FakeBurningService;
using test::MovieFacts;

constexpr qint64 kImageBytes = 4 * 1024 * 1024 + 512; // not a whole number of sectors

QByteArray randomBytes(qint64 count) {
    QByteArray bytes(count, '\0');
    QRandomGenerator generator(4711);
    for (qint64 i = 0; i < count; ++i)
        bytes[i] = char(generator.generate() & 0xff);
    return bytes;
}

// A named pipe standing for a disc: whatever libburn writes to "stdio:<pipe>" is read here, as
// far as the test allows, so that a burn can be held at a point of the test's choosing.
class PipeDisc {
public:
    explicit PipeDisc(const QString& path_) : path(path_) {
        QFile::remove(path);
        mkfifo(QFile::encodeName(path).constData(), 0600);
        reader = std::thread([this] { read(); });
    }
    ~PipeDisc() {
        allowUpTo(-1);
        // A reader still waiting for a writer is let through by opening the other end once.
        if (!opened) {
            const int fd = open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) close(fd);
        }
        reader.join();
    }

    // Reads no further than `bytes` (-1: to the end).
    void allowUpTo(qint64 bytes) {
        std::lock_guard guard(lock);
        allowed = bytes;
        changed.notify_all();
    }
    qint64 received() {
        std::lock_guard guard(lock);
        return bytes_.size();
    }
    QByteArray bytes() {
        std::lock_guard guard(lock);
        return bytes_;
    }
    QString address() const { return "stdio:" + path; }

private:
    void read() {
        const int fd = open(QFile::encodeName(path).constData(), O_RDONLY);
        opened = true;
        if (fd < 0) return;
        char buffer[16 * 1024];
        while (true) {
            size_t want = sizeof buffer;
            {
                std::unique_lock guard(lock);
                changed.wait(guard, [&] { return allowed < 0 || bytes_.size() < allowed; });
                if (allowed >= 0) want = std::min<size_t>(want, size_t(allowed - bytes_.size()));
            }
            const ssize_t n = ::read(fd, buffer, want);
            if (n <= 0) break;
            std::lock_guard guard(lock);
            bytes_.append(buffer, n);
        }
        close(fd);
    }

    QString path;
    std::thread reader;
    std::atomic<bool> opened{false};
    std::mutex lock;
    std::condition_variable changed;
    qint64 allowed = -1;
    QByteArray bytes_;
};

class DVDMakerBurnTest : public test::ProductionTest {
protected:
    void SetUp() override {
        ProductionTest::SetUp();
        image = randomBytes(kImageBytes);
        imageHash = QCryptographicHash::hash(image, QCryptographicHash::Sha256);
        facade->isoBytes = kImageBytes;
        // The framework's image: known bytes, so the disc can be compared with it.
        facade->writeISO = [this](const QString& iso, const QString&) -> std::optional<Error> {
            QFile file(iso);
            if (file.open(QIODevice::WriteOnly)) file.write(image);
            return std::nullopt;
        };
    }

    std::shared_ptr<DiscBurn> burnTo(const QString& address, std::shared_ptr<BurnerService> service) {
        auto burn = std::make_shared<DiscBurn>();
        burn->device = {address, "TAVLO", "pseudo", "1.0", std::move(service)};
        burn->eject = false;
        return burn;
    }

    // The stage texts and progress values the document would have seen.
    std::function<void()> watch(DVDMaker& maker) {
        return [this, &maker] {
            double progress = 0;
            const QString text = maker.getStageAndProgress(&progress);
            if (seen.isEmpty() || seen.back() != text) seen << text;
            if (text == "Burning" && progress != -1.0) progresses.push_back(progress);
        };
    }

    QByteArray image;
    QByteArray imageHash;
    QStringList seen;
    std::vector<double> progresses;
};

// The disc gets the image's bytes; the image goes; the drive is free again.
TEST_F(DVDMakerBurnTest, BurnsTheImageToAPseudoDrive) {
    auto libburn = std::make_shared<LibburnService>();
    auto maker = makeMaker({MovieFacts{}});
    const QString disc = folder.filePath("disc.iso");
    test::LogCapture log;
    const QVariantMap info = produce(*maker, {}, burnTo("stdio:" + disc, libburn), watch(*maker));

    EXPECT_FALSE(info.contains(notifications::kErrorKey)) << errorOf(info).description().toStdString();
    EXPECT_FALSE(info.contains(notifications::kCancelledKey));
    EXPECT_FALSE(info.contains(notifications::kIsoKey)) << "a burnt image is not kept";
    EXPECT_FALSE(QFile::exists(scratch() + "/tavlo-tmp.iso"));
    EXPECT_EQ(info.value(notifications::kIsoBlocksKey).toLongLong(), kImageBytes / 2048);
    EXPECT_GT(info.value(notifications::kDvdBlocksKey).toLongLong(), 0) << "the medium's free blocks";

    QFile written(disc);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.read(kImageBytes);
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256), imageHash);
    EXPECT_EQ(LibburnService::drivesHeldForBurns(), 0);
    EXPECT_TRUE(libburn->mediaStatus("stdio:" + disc)) << "the drive can be asked again";

    for (const char* line : {"Device Status = {address = stdio:", "Available Blocks = ",
                             "ISO FileSize = 2048", "Overwritable = "})
        EXPECT_TRUE(log.contains(line)) << line;
    EXPECT_TRUE(seen.contains("Finished"));
}

// A burner held at two points shows its states and a rising percentage.
TEST_F(DVDMakerBurnTest, StateTextsAndARisingPercentGoBy) {
    auto libburn = std::make_shared<LibburnService>();
    PipeDisc disc(folder.filePath("slow-disc"));
    constexpr qint64 kMiB = 1024 * 1024;
    disc.allowUpTo(kMiB);
    auto maker = makeMaker({MovieFacts{}});
    auto poll = watch(*maker);
    // The progress once the burner has taken `bytes` and waits for more.
    auto heldAt = [&](qint64 bytes) {
        double progress = -1;
        EXPECT_TRUE(test::processEventsUntil(
            [&] {
                poll();
                if (disc.received() < bytes) return false;
                return maker->getStageAndProgress(&progress) == "Burning" && progress >= 0;
            },
            30000));
        return progress;
    };
    const QVariantMap info = produce(
        *maker,
        [&] {
            const double first = heldAt(kMiB);
            disc.allowUpTo(2 * kMiB);
            double second = first;
            EXPECT_TRUE(test::processEventsUntil(
                [&] {
                    poll();
                    return maker->getStageAndProgress(&second) == "Burning" && second > first;
                },
                30000));
            EXPECT_GT(first, 0.0);
            EXPECT_LT(second, 1.0);
            disc.allowUpTo(-1);
        },
        burnTo(disc.address(), libburn), poll);

    EXPECT_FALSE(info.contains(notifications::kErrorKey)) << errorOf(info).description().toStdString();
    const QByteArray received = disc.bytes();
    ASSERT_GE(received.size(), kImageBytes);
    EXPECT_EQ(QCryptographicHash::hash(received.left(kImageBytes), QCryptographicHash::Sha256), imageHash);

    const int burning = int(seen.indexOf("Burning"));
    EXPECT_GE(burning, 0) << seen.join(", ").toStdString();
    EXPECT_LT(int(seen.indexOf("Creating Disk Image")), burning);
    EXPECT_EQ(seen.back(), "Finished");
    EXPECT_TRUE(std::is_sorted(progresses.begin(), progresses.end()));
    for (double p : progresses)
        EXPECT_TRUE(p >= 0 && p <= 1) << p;
}

TEST_F(DVDMakerBurnTest, ACancelMidBurnStopsTheWriteAndFreesTheDrive) {
    auto libburn = std::make_shared<LibburnService>();
    PipeDisc disc(folder.filePath("stuck-disc"));
    disc.allowUpTo(256 * 1024); // the burner takes a little and then waits
    auto maker = makeMaker({MovieFacts{}});
    auto poll = watch(*maker);
    const QVariantMap info = produce(
        *maker,
        [&] {
            ASSERT_TRUE(test::processEventsUntil(
                [&] {
                    poll();
                    return seen.contains("Burning");
                },
                30000));
            maker->cancel();
            disc.allowUpTo(-1);
        },
        burnTo(disc.address(), libburn), poll);

    EXPECT_TRUE(info.value(notifications::kCancelledKey).toBool());
    EXPECT_FALSE(info.contains(notifications::kErrorKey));
    EXPECT_FALSE(info.contains(notifications::kIsoKey));
    EXPECT_LT(disc.bytes().size(), kImageBytes) << "the write stopped";
    EXPECT_FALSE(QFile::exists(scratch() + "/tavlo-tmp.iso"));
    EXPECT_EQ(LibburnService::drivesHeldForBurns(), 0) << "the drive is released";
}

// Drives that cannot take the disc give "BURN" errors that name them, and never hang.
TEST_F(DVDMakerBurnTest, DrivesThatCannotBurnGiveBurnErrorsNamingThem) {
    auto libburn = std::make_shared<LibburnService>();
    struct Case {
        const char* what;
        QString address;
    };
    const Case cases[] = {
        {"writes fail", "stdio:/dev/full"},
        {"gone", "stdio:" + folder.filePath("no-such-folder/disc.iso")},
        {"no medium", "stdio:"},
        {"no such service", "/dev/sr9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fakes = test::FakeConverterFactory();
        facade = std::make_shared<test::FakeDVDFacade::Record>();
        facade->writeISO = [this](const QString& iso, const QString&) -> std::optional<Error> {
            QFile file(iso);
            if (file.open(QIODevice::WriteOnly)) file.write(image);
            return std::nullopt;
        };
        auto maker = makeMaker({MovieFacts{}});
        test::LogCapture log;
        auto burn = burnTo(c.address, libburn);
        if (QString(c.what) == "no such service") burn->device.service = nullptr;
        const QVariantMap info = produce(*maker, {}, burn);

        const Error error = errorOf(info);
        EXPECT_EQ(error.domain, "BURN");
        EXPECT_EQ(error.code, 1);
        EXPECT_TRUE(error.reason().startsWith("Unable to burn - ")) << error.reason().toStdString();
        EXPECT_TRUE(error.reason().endsWith(".")) << error.reason().toStdString();
        EXPECT_TRUE(error.reason().contains(c.address)) << error.reason().toStdString();
        EXPECT_FALSE(info.contains(notifications::kIsoKey));
        EXPECT_FALSE(info.contains(notifications::kCancelledKey));
        if (QString(c.what) != "writes fail") {
            EXPECT_TRUE(log.contains("Exception Cauught in writeLayout - ")) << "the burn could not start";
        }
        EXPECT_EQ(LibburnService::drivesHeldForBurns(), 0);
    }
}

TEST_F(DVDMakerBurnTest, TheMediumMustHoldTheImage) {
    struct Case {
        const char* what;
        qint64 freeBlocks;
        bool fits;
    };
    const Case cases[] = {
        {"one block short", kImageBytes / 2048 - 1, false},
        {"exactly enough", kImageBytes / 2048, true},
        {"says nothing of its space", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto script = std::make_shared<BurnScript>();
        script->medium = MediaStatus{c.freeBlocks, {}};
        auto maker = makeMaker({MovieFacts{}});
        const QVariantMap info =
            produce(*maker, {}, burnTo("/dev/sr0", std::make_shared<FakeBurningService>(script)));

        EXPECT_EQ(info.value(notifications::kDvdBlocksKey).toLongLong(), c.freeBlocks);
        EXPECT_FALSE(info.contains(notifications::kIsoKey));
        EXPECT_EQ(script->released, 1) << "the drive is released";
        if (c.fits) {
            EXPECT_FALSE(info.contains(notifications::kErrorKey));
            EXPECT_EQ(script->writtenBytes, image);
            EXPECT_FALSE(QFile::exists(scratch() + "/tavlo-tmp.iso"));
        } else {
            const Error error = errorOf(info);
            EXPECT_EQ(error.domain, "CAPACITY");
            EXPECT_EQ(error.reason(), "Sorry, the content will not fit on the DVD provided.");
            EXPECT_TRUE(script->writtenImage.isEmpty());
            EXPECT_TRUE(QFile::exists(scratch() + "/tavlo-tmp.iso")) << "the image stays on disk";
        }
    }
}

TEST_F(DVDMakerBurnTest, BurnFailuresOutrankTheImageAndNameTheirReason) {
    struct Case {
        bool refuseStart;
        bool writeFails;
        QString reason;
    };
    const Case cases[] = {{true, false, "Unable to burn - no disc in the drive."},
                          {false, true, "Unable to burn - write error at sector 4711."}};
    for (const Case& c : cases) {
        auto script = std::make_shared<BurnScript>();
        script->refuseStart = c.refuseStart;
        script->writeFails = c.writeFails;
        auto maker = makeMaker({MovieFacts{}});
        test::LogCapture log;
        const QVariantMap info =
            produce(*maker, {}, burnTo("/dev/sr0", std::make_shared<FakeBurningService>(script)));
        EXPECT_EQ(errorOf(info).domain, "BURN");
        EXPECT_EQ(errorOf(info).reason(), c.reason);
        EXPECT_TRUE(log.contains("Finished DVD Structure With Error " + c.reason))
            << "reported as the DVD error";
        EXPECT_EQ(log.contains("Exception Cauught in writeLayout - no disc in the drive"), c.refuseStart);
        EXPECT_EQ(script->released, 1);
    }
}

// Each libburn state reads as the status bar's text; the percentage comes from the sectors.
TEST_F(DVDMakerBurnTest, BurnStatesReadAsStageTexts) {
    using State = BurnStatus::State;
    auto script = std::make_shared<BurnScript>();
    script->holdWrite = true;
    script->setState(State::Spawning);
    auto maker = makeMaker({MovieFacts{}});
    const QVariantMap info = produce(
        *maker,
        [&] {
            ASSERT_TRUE(test::processEventsUntil([&] {
                std::lock_guard guard(script->lock);
                return !script->writtenImage.isEmpty();
            }));
            struct Case {
                State state;
                qint64 sector, sectors;
                QString name, text;
                double progress;
            };
            const Case cases[] = {
                {State::Spawning, 0, 0, "", "Preparing for Burn", -1.0},
                {State::Grabbing, 0, 0, "", "Preparing for Burn", -1.0},
                {State::WritingLeadIn, 0, 2049, "", "Opening Session", 0.0},
                {State::WritingPreGap, 0, 2049, "", "Opening Session", 0.0},
                {State::Writing, 512, 2048, "", "Burning", 0.25},
                {State::ClosingTrack, 2048, 2048, "", "Finishing", 1.0},
                {State::WritingLeadOut, 2048, 2048, "", "Finishing", 1.0},
                {State::WritingSync, 2048, 2048, "", "Finishing", 1.0},
                {State::ClosingSession, 2048, 2048, "", "Closing Session", 1.0},
                {State::Formatting, 0, 0, "BURN_DRIVE_FORMATTING", "BURN_DRIVE_FORMATTING", -1.0},
            };
            for (const Case& c : cases) {
                script->setState(c.state, c.sector, c.sectors, c.name);
                double progress = 5;
                EXPECT_EQ(maker->getStageAndProgress(&progress), c.text);
                EXPECT_DOUBLE_EQ(progress, c.progress) << c.text.toStdString();
            }
            script->setState(State::Idle);
        },
        burnTo("/dev/sr0", std::make_shared<FakeBurningService>(script)));
    EXPECT_FALSE(info.contains(notifications::kErrorKey));
}

} // namespace
