#include <thread>

#include <gtest/gtest.h>

#include <QThread>

#include "NotificationCenter.h"
#include "TestApplication.h"

namespace {

struct Recorder {
    QStringList calls;
    NotificationCenter::Observer as(const QString& label) {
        return [this, label](const Notification& n) { calls << label + ":" + n.name; };
    }
};

} // namespace

TEST(NotificationCenter, DeliversByNameAndSender) {
    NotificationCenter center;
    Recorder seen;
    int viewA = 0, viewB = 0;
    auto anyAdded = center.addObserver("FilesAdded", nullptr, seen.as("anyAdded"));
    auto aAdded = center.addObserver("FilesAdded", &viewA, seen.as("aAdded"));
    auto aAll = center.addObserver(QString(), &viewA, seen.as("aAll"));
    auto bMoved = center.addObserver("FilesMoved", &viewB, seen.as("bMoved"));

    struct Case {
        const char* name;
        const void* sender;
        QStringList expected;
    };
    const Case cases[] = {
        {"FilesAdded", &viewA, {"anyAdded:FilesAdded", "aAdded:FilesAdded", "aAll:FilesAdded"}},
        {"FilesAdded", &viewB, {"anyAdded:FilesAdded"}},
        {"FilesAdded", nullptr, {"anyAdded:FilesAdded"}},
        {"FilesMoved", &viewA, {"aAll:FilesMoved"}},
        {"FilesMoved", &viewB, {"bMoved:FilesMoved"}},
        {"RemoveMovie", &viewB, {}},
    };
    for (const Case& c : cases) {
        seen.calls.clear();
        center.post(c.name, c.sender);
        EXPECT_EQ(seen.calls, c.expected) << c.name;
    }
}

TEST(NotificationCenter, PassesUserInfoUnchanged) {
    NotificationCenter center;
    QVariantMap received;
    auto token = center.addObserver("FinishedMovieRead", nullptr,
                                    [&](const Notification& n) { received = n.userInfo; });
    const QVariantMap info{{"index", 3}, {"error", QVariant()}};
    center.post("FinishedMovieRead", nullptr, info);
    EXPECT_EQ(received, info);
}

TEST(NotificationCenter, TokenRemovesItsObserver) {
    NotificationCenter center;
    int calls = 0;
    auto token = center.addObserver("PlayFinished", nullptr, [&](const Notification&) { ++calls; });
    center.post("PlayFinished");
    NotificationCenter::Token moved = std::move(token);
    EXPECT_FALSE(token);
    center.post("PlayFinished");
    EXPECT_EQ(calls, 2) << "a moved token keeps the observer";
    moved.reset();
    center.post("PlayFinished");
    {
        auto scoped = center.addObserver("PlayFinished", nullptr, [&](const Notification&) { ++calls; });
    }
    center.post("PlayFinished");
    EXPECT_EQ(calls, 2);

    // A token may outlive its center.
    auto center2 = std::make_unique<NotificationCenter>();
    auto late = center2->addObserver("PlayFinished", nullptr, [](const Notification&) {});
    center2.reset();
    late.reset();
}

TEST(NotificationCenter, ObserverRemovedDuringPostIsNotCalled) {
    NotificationCenter center;
    QStringList calls;
    NotificationCenter::Token second;
    NotificationCenter::Token first = center.addObserver("hidePreview", nullptr, [&](const Notification&) {
        calls << "first";
        second.reset();
        first.reset(); // removing itself while it runs
    });
    second = center.addObserver("hidePreview", nullptr, [&](const Notification&) { calls << "second"; });
    center.post("hidePreview");
    center.post("hidePreview");
    EXPECT_EQ(calls, QStringList{"first"});
}

TEST(NotificationCenter, PostOnMainArrivesLaterOnTheMainThread) {
    test::application();
    NotificationCenter center;
    QList<int> order;
    QThread* deliveredOn = nullptr;
    auto token = center.addObserver("FinishedThumbnail", nullptr, [&](const Notification& n) {
        order << n.userInfo.value("index").toInt();
        deliveredOn = QThread::currentThread();
    });

    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            center.postOnMain("FinishedThumbnail", nullptr, {{"index", i}});
    });
    worker.join();
    center.postOnMain("FinishedThumbnail", nullptr, {{"index", 3}});
    EXPECT_TRUE(order.isEmpty()) << "posted before the main loop ran";

    ASSERT_TRUE(test::processEventsUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());

    // A notification queued for a center that is gone is dropped.
    auto doomed = std::make_unique<NotificationCenter>();
    doomed->postOnMain("FinishedThumbnail");
    doomed.reset();
    QCoreApplication::processEvents();
}
