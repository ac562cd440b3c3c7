// End to end through the facade: a menu disc with three buttons and a drawn highlight becomes a
// VIDEO_TS folder and, by the real mkisofs, an ISO image, and libdvdnav plays both the way a
// player would: the menu comes up, each button plays its title, the title's end returns to the
// menu; with auto-start the disc goes straight to title 1.
#include <gtest/gtest.h>

#include <string>

#include "dvd_judges.h"
#include "facade_fixture.h"
#include "scratch_folder.h"

namespace {

class MarlDVDDiscTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (auto missing = missingJudge()) GTEST_SKIP() << *missing << " is not installed";
    }

    static MenuDisc threeTitles() {
        MenuDisc disc;
        disc.titles = {{"ntsc_title.mpg"}, {"ntsc_title2.mpg"}, {"ntsc_silent.mpg", MarlDVD::kAudioNone}};
        return disc;
    }

    ScratchFolder work;
};

TEST_F(MarlDVDDiscTest, EachButtonPlaysItsTitleAndReturnsToTheMenu) {
    MenuDisc disc = threeTitles();
    disc.volume = "Summer: Holiday \xE2\x98\x80 2024!";
    const std::string folder = work.file("DVD");
    std::filesystem::create_directory(folder);
    const std::string iso = work.file("disc.iso");
    std::optional<DVDError> error = authorMenuDisc(disc, folder, iso);
    ASSERT_FALSE(error) << error->message();
    EXPECT_EQ(imageVolumeId(iso), "Summer: Holiday  2024");

    for (const std::string& path : {folder, iso}) {
        for (int button = 1; button <= 3; ++button) {
            SCOPED_TRACE(path + " button " + std::to_string(button));
            JudgeRun play = runJudge(MARL_DVD_PLAY, {path, std::to_string(button)});
            EXPECT_EQ(play.code, 0) << play.output;
            const std::string n = std::to_string(button);
            EXPECT_NE(play.output.find("menu reached with 3 buttons"), std::string::npos) << play.output;
            // Out of the menu domain (8) into title set n's title domain (2), and back.
            EXPECT_NE(play.output.find("vts change 1 -> " + n + " (domain 8 -> 2)"), std::string::npos)
                << play.output;
            EXPECT_NE(play.output.find("in title " + n + " part 1"), std::string::npos) << play.output;
            EXPECT_NE(play.output.find("vts change " + n + " -> 1 (domain 2 -> 8)"), std::string::npos)
                << play.output;
            EXPECT_NE(play.output.find("back in the menu"), std::string::npos) << play.output;
        }
    }
}

TEST_F(MarlDVDDiscTest, WithAutoStartTheDiscBeginsWithTitleOne) {
    MenuDisc disc = threeTitles();
    disc.autoStart = true;
    const std::string folder = work.file("DVD");
    std::filesystem::create_directory(folder);
    const std::string iso = work.file("auto.iso");
    std::optional<DVDError> error = authorMenuDisc(disc, folder, iso);
    ASSERT_FALSE(error) << error->message();
    EXPECT_EQ(imageVolumeId(iso), "Tavlo");
    for (const std::string& path : {folder, iso}) {
        SCOPED_TRACE(path);
        JudgeRun play = runJudge(MARL_DVD_PLAY, {path, "1", "--autostart"});
        EXPECT_EQ(play.code, 0) << play.output;
        EXPECT_NE(play.output.find("in title 1 part 1"), std::string::npos) << play.output;
    }
}

} // namespace
