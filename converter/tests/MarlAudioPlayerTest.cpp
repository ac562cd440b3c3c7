// The soundtrack player on Qt Multimedia.
#include <gtest/gtest.h>

#include <QThread>

#include "MarlAudioPlayer.h"
#include "MediaFixtures.h"
#include "TestApplication.h"

namespace {

TEST(MarlAudioPlayer, VolumeIsHeldToZeroToOne) {
    testApplication();
    MarlAudioPlayer player;
    player.setVolume(1.7);
    EXPECT_DOUBLE_EQ(player.volume(), 1.0);
    player.setVolume(-0.5);
    EXPECT_DOUBLE_EQ(player.volume(), 0.0);
    player.setVolume(0.25);
    EXPECT_NEAR(player.volume(), 0.25, 1e-6);
    EXPECT_EQ(std::string(MarlAudioPlayer::kPlayFinished), "PlayFinished");
}

TEST(MarlAudioPlayer, TheEndOfPlaybackIsToldOnceOnTheMainThread) {
    testApplication();
    std::string song = MediaFixtures::make("short.wav", {"-f", "lavfi", "-i", "sine=duration=0.3"});
    MarlAudioPlayer player;
    int finished = 0;
    bool onMain = true;
    QObject::connect(&player, &MarlAudioPlayer::playFinished, [&](MarlAudioPlayer* sender) {
        EXPECT_EQ(sender, &player);
        onMain = onMain && QThread::currentThread() == testApplication().thread();
        ++finished;
    });
    player.setVolume(0.0);
    player.loadFile(QString::fromStdString(song));
    player.play();
    EXPECT_TRUE(player.isPlaying());
    ASSERT_TRUE(spinUntil([&] { return finished > 0; }, 10000));
    spinUntil([] { return false; }, 200);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(onMain);
    EXPECT_FALSE(player.isPlaying());

    // Stopped before its end: nothing is told.
    player.play();
    player.stop();
    spinUntil([] { return false; }, 600);
    EXPECT_EQ(finished, 1);
}

} // namespace
