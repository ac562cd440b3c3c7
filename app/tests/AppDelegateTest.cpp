#include <set>
#include <thread>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>

#include "AppDelegate.h"
#include "ApplicationName.h"
#include "Settings.h"

#include "../../Common/tests/FakeBurnerService.h"
#include "../../Common/tests/TestApplication.h"

TEST(AppDelegate, LaunchRegistersTheFiveDefaultsOnly) {
    test::application();
    const QString file = test::processFolder() + "/launch.conf";
    QFile::remove(file);
    Settings settings(file);
    NotificationCenter center;
    AppDelegate delegate(std::make_shared<test::FakeBurnerService>(), &settings, &center);
    delegate.applicationWillFinishLaunching();

    const std::pair<const char*, QVariant> registered[] = {
        {"no_dual_layer", false},      {"dvd_type", 0},           {"prompt_create_iso", true},
        {"background_previews", true}, {"auto_start_dvd", false},
    };
    for (const auto& [key, value] : registered)
        EXPECT_EQ(settings.objectForKey(key), value) << key;
    for (const char* key : {"mediabrowser.folders", "mediabrowser.security"})
        EXPECT_FALSE(settings.objectForKey(key).isValid()) << key;
    settings.synchronize();
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).allKeys(), QStringList{"run-count2"})
        << "defaults are never written; only the launch counter is";
}

TEST(AppDelegate, EveryLaunchCountsAfterTheDefaultsAreRegistered) {
    test::application();
    const QString file = test::processFolder() + "/launch-count.conf";
    QFile::remove(file);
    for (int launch = 1; launch <= 3; ++launch) {
        Settings settings(file);
        NotificationCenter center;
        AppDelegate delegate(std::make_shared<test::FakeBurnerService>(), &settings, &center);
        EXPECT_EQ(delegate.review(), nullptr);
        delegate.applicationWillFinishLaunching();
        ASSERT_NE(delegate.review(), nullptr);
        EXPECT_EQ(settings.integerForKey("run-count2"), launch);
        delegate.testReview(); // no visible effect
        EXPECT_EQ(settings.integerForKey("run-count2"), launch);
    }
}

TEST(AppDelegate, BurnLock) {
    AppDelegate delegate(std::make_shared<test::FakeBurnerService>());
    EXPECT_TRUE(delegate.canStartBurn(false)) << "testing a free lock";
    EXPECT_TRUE(delegate.canStartBurn(false)) << "testing leaves it free";
    EXPECT_TRUE(delegate.canStartBurn(true)) << "taking it";
    EXPECT_FALSE(delegate.canStartBurn(true)) << "held: a second burn is refused";
    EXPECT_FALSE(delegate.canStartBurn(false));
    delegate.endBurn();
    EXPECT_TRUE(delegate.canStartBurn(true));
    delegate.endBurn();

    // Only the holder frees the lock.
    int first = 0, second = 0;
    ASSERT_TRUE(delegate.canStartBurn(true, &first));
    delegate.endBurn(&second);
    EXPECT_TRUE(delegate.isBurnLockHeld()) << "another document's end leaves it held";
    delegate.endBurn(&first);
    EXPECT_FALSE(delegate.isBurnLockHeld());
    ASSERT_TRUE(delegate.canStartBurn(true, &second));
    delegate.endBurn(&first);
    EXPECT_FALSE(delegate.canStartBurn(false)) << "a late end of the first burn frees nothing";
}

TEST(AppDelegate, FoldersLiveInTheSupportFolder) {
    test::application();
    const QString support = AppDelegate::supportFolder();
    EXPECT_EQ(support, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        << "the application's AppDataLocation";
    EXPECT_EQ(AppDelegate::logPath(), support + "/" + kApplicationName + ".log");
    QDir(support).removeRecursively();

    EXPECT_FALSE(QFileInfo::exists(AppDelegate::logPath()));
    EXPECT_FALSE(QFileInfo::exists(support)) << "logPath creates nothing";

    // Created with its parents on every call, from any thread.
    std::set<QString> answers;
    std::mutex answersLock;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            const QString path = AppDelegate::scratchPath();
            std::lock_guard guard(answersLock);
            answers.insert(path);
        });
    for (auto& thread : threads)
        thread.join();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(*answers.begin(), support + "/scratch");
    EXPECT_TRUE(QFileInfo(support + "/scratch").isDir());
    QDir(support + "/scratch").removeRecursively();
    EXPECT_EQ(AppDelegate::scratchPath(), support + "/scratch");
    EXPECT_TRUE(QFileInfo(support + "/scratch").isDir());

    // A support folder that cannot be made still gives the path.
    QDir(support).removeRecursively();
    QFile blocker(support);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(AppDelegate::scratchPath(), support + "/scratch");
    QFile::remove(support);
}

TEST(MyApplication, RefusesToQuitWhileABurnHoldsTheLock) {
    MyApplication& app = test::application();
    AppDelegate delegate(std::make_shared<test::FakeBurnerService>());
    app.setDelegate(&delegate);
    int refusals = 0;
    app.setQuitRefusedHandler([&] { ++refusals; });

    ASSERT_TRUE(delegate.canStartBurn(true));
    EXPECT_FALSE(app.terminate());
    EXPECT_EQ(refusals, 1);

    bool ranAfterRefusedQuit = false;
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    QTimer::singleShot(0, [&] {
        ranAfterRefusedQuit = true;
        delegate.endBurn();
        EXPECT_TRUE(app.terminate());
    });
    QTimer bound; // the loop ends even if quitting stays refused
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [&] { app.exit(1); });
    bound.start(10000);
    EXPECT_EQ(app.exec(), 0);
    EXPECT_TRUE(ranAfterRefusedQuit);
    EXPECT_EQ(refusals, 2);

    app.setDelegate(nullptr);
    app.setQuitRefusedHandler(nullptr);
}
