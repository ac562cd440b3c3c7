#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "LibburnService.h"
#include "TestApplication.h"

// libburn's "stdio:" pseudo-drive stands for a burner holding a blank medium.
TEST(LibburnService, PseudoDrivesAnswerLikeBurners) {
    const QString folder = test::processFolder() + "/burner";
    QDir().mkpath(folder);
    const QString image = "stdio:" + folder + "/disc.iso";
    const QString nullDrive = "stdio:"; // libburn's drive that never holds a medium
    const QString missing = "stdio:" + folder + "/no-such-folder/disc.iso";
    auto service = std::make_shared<LibburnService>(QStringList{image, nullDrive, missing});

    const QList<BurnerDevice> drives = service->scanDrives();
    QStringList addresses;
    for (const BurnerDevice& drive : drives)
        addresses << drive.address;
    EXPECT_TRUE(addresses.contains(image));
    EXPECT_TRUE(addresses.contains(nullDrive));
    EXPECT_FALSE(addresses.contains(missing)) << "a drive libburn cannot open is not listed";
    const BurnerDevice& found = drives[int(addresses.indexOf(image))];
    EXPECT_FALSE(found.vendor.isEmpty());
    EXPECT_FALSE(found.product.isEmpty());
    EXPECT_EQ(found.service, service);

    const std::optional<MediaStatus> medium = found.status();
    ASSERT_TRUE(medium);
    EXPECT_GT(medium->freeBlocks, 0);
    EXPECT_FALSE(QFile::exists(folder + "/disc.iso")) << "asking writes nothing";

    EXPECT_FALSE(service->mediaStatus(nullDrive)) << "no medium";
    EXPECT_FALSE(service->mediaStatus(missing)) << "no answer";

    // The drives can be asked again: every grab was released.
    EXPECT_EQ(service->scanDrives().size(), drives.size());
    EXPECT_TRUE(service->mediaStatus(image));
}
