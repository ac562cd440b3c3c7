#include <gtest/gtest.h>

#include <QFile>
#include <QSettings>

#include <limits>

#include "Review/ReviewManager.h"
#include "Settings.h"

#include "TestApplication.h"

namespace {

QString freshSettingsFile(const char* name) {
    const QString file = test::processFolder() + "/" + name + ".conf";
    QFile::remove(file);
    return file;
}

} // namespace

TEST(ReviewManager, EachLaunchCountsOneMore) {
    test::application();
    const QString file = freshSettingsFile("review-launches");
    for (int launch = 1; launch <= 10; ++launch) {
        Settings settings(file); // a new process's view of the stored file
        ReviewManager review(settings);
        review.testReview(); // no visible effect
        EXPECT_EQ(ReviewManager::launchCount(settings), launch);
    }
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).value("run-count2").toString(), "10");
}

TEST(ReviewManager, AStoredCountThatIsNotAnIntegerCountsAsZero) {
    test::application();
    const struct {
        QVariant stored;
        qint64 after;
    } cases[] = {
        {QVariant(), 1},
        {QVariant(QString("7")), 8}, // the settings file keeps numbers as text
        {QVariant(QString(" 7 ")), 8},
        {QVariant(41), 42},
        {QVariant(3.0), 4},
        {QVariant(QString("seven")), 1},
        {QVariant(QString("1.5")), 1},
        {QVariant(1.5), 1},
        {QVariant(QString()), 1},
        {QVariant(QStringList{"1", "2"}), 1},
        {QVariant(std::numeric_limits<qint64>::max()), std::numeric_limits<qint64>::max()},
    };
    for (const auto& c : cases) {
        const QString file = freshSettingsFile("review-bad");
        {
            Settings settings(file);
            if (c.stored.isValid()) settings.setObject(c.stored, settings::kRunCount);
            ReviewManager review(settings);
            EXPECT_EQ(ReviewManager::launchCount(settings), c.after) << c.stored.toString().toStdString();
        }
        Settings reread(file);
        EXPECT_EQ(ReviewManager::launchCount(reread), c.after) << c.stored.toString().toStdString();
    }
}
