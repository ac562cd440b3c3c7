// What a burn changes for the burner service: the drive it holds, scans meanwhile, and release.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "BurnSession.h"
#include "LibburnService.h"
#include "TestApplication.h"

TEST(LibburnBurn, ScansWhileABurnHoldsADriveAnswerTheLastListAndNothingHoldsTheService) {
    const QString folder = test::processFolder() + "/burn-scan";
    QDir().mkpath(folder);
    const QString disc = "stdio:" + folder + "/disc.iso";
    std::weak_ptr<BurnerService> watched;
    {
        auto service = std::make_shared<LibburnService>(QStringList{disc});
        watched = service;
        const QList<BurnerDevice> before = service->scanDrives();
        ASSERT_EQ(before.size(), 1);

        QString reason;
        std::unique_ptr<BurnSession> held = service->openBurn(disc, false, reason);
        ASSERT_TRUE(held) << reason.toStdString();
        EXPECT_EQ(LibburnService::drivesHeldForBurns(), 1);
        const std::optional<MediaStatus> medium = held->mediaStatus();
        ASSERT_TRUE(medium) << "asked through the held handle";
        EXPECT_GT(medium->freeBlocks, 0);

        const QList<BurnerDevice> during = service->scanDrives();
        ASSERT_EQ(during.size(), 1);
        EXPECT_EQ(during[0].address, disc);
        EXPECT_EQ(during[0].service, service);

        held.reset();
        EXPECT_EQ(LibburnService::drivesHeldForBurns(), 0);
        EXPECT_EQ(service->scanDrives().size(), 1);
    }
    EXPECT_TRUE(watched.expired()) << "the kept list must not keep the service alive";
}

TEST(LibburnBurn, ADriveThatCannotBeHeldIsNamed) {
    auto service = std::make_shared<LibburnService>();
    const QString gone = "stdio:" + test::processFolder() + "/no-such-folder/disc.iso";
    QString reason;
    EXPECT_FALSE(service->openBurn(gone, false, reason));
    EXPECT_TRUE(reason.contains(gone)) << reason.toStdString();
    EXPECT_EQ(LibburnService::drivesHeldForBurns(), 0);
}
