#include <sys/statvfs.h>

#include <gtest/gtest.h>

#include <QDir>

#include "AppDelegate.h"
#include "BurnerService.h"
#include "LibburnService.h"

#include "../../Common/tests/FakeBurnerService.h"
#include "../../Common/tests/LogCapture.h"
#include "../../Common/tests/TestApplication.h"

namespace {

QStringList addressesOf(const QList<BurnerDevice>& devices) {
    QStringList addresses;
    for (const BurnerDevice& device : devices)
        addresses << device.address;
    return addresses;
}

} // namespace

TEST(BurnerList, FollowsDrivesAsTheyComeAndGo) {
    test::application();
    test::LogCapture log;
    auto burners = std::make_shared<test::FakeBurnerService>();
    burners->setDrives(
        {test::FakeBurnerService::drive("/dev/sr0"), test::FakeBurnerService::drive("/dev/sr1")});
    NotificationCenter center;
    AppDelegate delegate(burners, nullptr, &center);
    delegate.applicationWillFinishLaunching(std::chrono::hours(1)); // the first scan only

    ASSERT_TRUE(test::processEventsUntil([&] { return delegate.devices().size() == 2; }));
    EXPECT_EQ(addressesOf(delegate.devices()), (QStringList{"/dev/sr0", "/dev/sr1"}));
    EXPECT_TRUE(log.contains("Device Added - {address = \"/dev/sr0\"; device = <BurnerDevice>; product = "
                             "\"DVD-RW DRU-820A\"; revision = \"1.0a\"; vendor = \"SONY\"}"))
        << log.lines().join('\n').toStdString();

    // A notification of that name from another sender is not the burner list's.
    center.post(
        BurnerMonitor::kDeviceAppearedNotification, &center,
        {{BurnerMonitor::kDeviceKey, QVariant::fromValue(test::FakeBurnerService::drive("/dev/sr9"))}});
    EXPECT_EQ(delegate.devices().size(), 2);

    struct Step {
        QStringList present;
        QStringList expected;
    };
    const Step steps[] = {
        {{"/dev/sr1"}, {"/dev/sr1"}},
        {{"/dev/sr1", "/dev/sr2", "/dev/sr0"}, {"/dev/sr1", "/dev/sr2", "/dev/sr0"}},
        {{}, {}},
    };
    for (const Step& step : steps) {
        QList<BurnerDevice> drives;
        for (const QString& address : step.present)
            drives << test::FakeBurnerService::drive(address);
        burners->setDrives(drives);
        delegate.burnerMonitor().rescan();
        EXPECT_TRUE(test::processEventsUntil([&] {
            return addressesOf(delegate.devices()) == step.expected;
        })) << step.expected.join(',').toStdString()
            << " got " << addressesOf(delegate.devices()).join(',').toStdString();
    }
    EXPECT_TRUE(log.contains("No burners found"));
}

TEST(BurnerList, NoBurnerGivesAnEmptyListAndALogLine) {
    test::application();
    test::LogCapture log;
    NotificationCenter center;
    AppDelegate delegate(std::make_shared<test::FakeBurnerService>(), nullptr, &center);
    delegate.applicationWillFinishLaunching(std::chrono::hours(1));
    ASSERT_TRUE(test::processEventsUntil([&] { return log.contains("No burners found"); }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(delegate.devices().isEmpty());
    EXPECT_FALSE(delegate.isDiskInserted());
}

TEST(BurnerList, DiskInsertedWhenSomeBurnerHoldsAWritableMedium) {
    test::application();
    struct Case {
        const char* what;
        std::optional<MediaStatus> first;
        std::optional<MediaStatus> second;
        bool expected;
    };
    const Case cases[] = {
        {"no media", std::nullopt, std::nullopt, false},
        {"a full disc", MediaStatus{0, {}}, std::nullopt, false},
        {"a blank disc in the second burner", std::nullopt, MediaStatus{2295104, {11080}}, true},
        {"free blocks alone", MediaStatus{1000, {}}, std::nullopt, true},
        {"burn speeds alone (an erasable disc)", MediaStatus{0, {5540}}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        auto burners = std::make_shared<test::FakeBurnerService>();
        burners->setDrives(
            {test::FakeBurnerService::drive("/dev/sr0"), test::FakeBurnerService::drive("/dev/sr1")});
        burners->setMedium("/dev/sr0", c.first);
        burners->setMedium("/dev/sr1", c.second);
        NotificationCenter center;
        AppDelegate delegate(burners, nullptr, &center);
        delegate.applicationWillFinishLaunching(std::chrono::hours(1));
        ASSERT_TRUE(test::processEventsUntil([&] { return delegate.devices().size() == 2; }));
        EXPECT_EQ(delegate.isDiskInserted(), c.expected) << c.what;
        EXPECT_EQ(AppDelegate::getDVDSize(delegate.devices()[0]), c.first ? c.first->freeBlocks : 0)
            << c.what;
    }
}

// The whole path with libburn: the pseudo-drive is announced and its free blocks reach getDVDSize.
TEST(BurnerList, LibburnPseudoDriveReachesTheList) {
    test::application();
    const QString folder = test::processFolder() + "/libburn";
    QDir().mkpath(folder);
    const QString address = "stdio:" + folder + "/disc.iso";
    NotificationCenter center;
    AppDelegate delegate(std::make_shared<LibburnService>(QStringList{address}), nullptr, &center);
    delegate.applicationWillFinishLaunching(std::chrono::hours(1));
    ASSERT_TRUE(test::processEventsUntil([&] { return addressesOf(delegate.devices()).contains(address); }));
    const BurnerDevice& drive = delegate.devices()[int(addressesOf(delegate.devices()).indexOf(address))];

    // A pseudo-drive's blank medium is as large as the free space of the file's volume; other
    // programs write to the same volume meanwhile, so a close match is the check.
    struct statvfs volume {};
    ASSERT_EQ(statvfs(QFile::encodeName(folder).constData(), &volume), 0);
    const double expected = double(volume.f_bavail) * double(volume.f_frsize) / 2048.0;
    EXPECT_NEAR(double(AppDelegate::getDVDSize(drive)), expected, expected * 0.01 + 32768);
    EXPECT_TRUE(delegate.isDiskInserted());
    EXPECT_EQ(AppDelegate::getDVDSize(BurnerDevice{"/dev/none", {}, {}, {}, nullptr}), 0);
}
