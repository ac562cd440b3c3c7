// Title-set assembly and menu buttons of the engine.
#include <gtest/gtest.h>

#include "dvd.h"
#include "engine_fixtures.h"
#include "jx.h"
#include "scratch_folder.h"

namespace {

class AssemblyTest : public ::testing::Test {
protected:
    // A file of the given size that stands in for a VOB (assembly never reads it).
    std::unique_ptr<JXFileDescImpl> vob(const std::string& name, size_t bytes = 4096) {
        return fileFor(scratch.write(name, std::string(bytes, '\0')));
    }
    void addMenu(int vts, const std::string& name, MovieFormat format = kMovieFormatNTSC) {
        auto file = vob(name);
        dvd.addMenuVOB(vts, file, format, kMovieRatio16x9, kMovieSize720, kMovieAudioAC3,
                       kMovieSampleRate48k);
    }
    void addTitle(int vts, const std::string& name, MovieFormat format = kMovieFormatNTSC,
                  MovieRatio ratio = 3, MovieAudioCodec audio = kMovieAudioAC3) {
        auto file = vob(name);
        dvd.addTitleVOB(vts, 1, file, format, ratio, kMovieSize720, audio, kMovieSampleRate48k);
    }

    ScratchFolder scratch;
    LineLogger logger;
    DVD dvd{&logger};
};

TEST_F(AssemblyTest, MenuThenTitlesBuildTheSetsInOrder) {
    EXPECT_TRUE(dvd.videoTitleSets.empty());
    EXPECT_FALSE(dvd.bCancel);
    EXPECT_FALSE(dvd.bAutoStart);

    addMenu(1, "menu.vob");
    ASSERT_EQ(dvd.videoTitleSets.size(), 1u);
    EXPECT_EQ(dvd.videoTitleSets[0].numTitles, 0) << "a menu alone has no title";
    EXPECT_EQ(dvd.videoTitleSets[0].firstTitle, 1);

    addTitle(1, "title1.vob", kMovieFormatPAL, 2, kMovieAudioNone);
    addTitle(2, "title2.vob");

    const VideoTitleSet& set1 = dvd.videoTitleSets[0];
    ASSERT_EQ(set1.vobs.size(), 2u);
    EXPECT_EQ(set1.vobs[0].path, scratch.file("menu.vob"));
    EXPECT_EQ(set1.vobs[1].path, scratch.file("title1.vob"));
    EXPECT_EQ(set1.firstTitle, 1);
    EXPECT_EQ(set1.numTitles, 1);
    // The set takes the codes of the VOB added last, its title.
    EXPECT_EQ(set1.format, kMovieFormatPAL);
    EXPECT_EQ(set1.ratio, 2);
    EXPECT_EQ(set1.vobs[0].format, kMovieFormatNTSC);
    EXPECT_EQ(set1.vobs[1].audioCodec, kMovieAudioNone);
    EXPECT_EQ(set1.vobs[1].size, 4096u);

    const VideoTitleSet& set2 = dvd.videoTitleSets[1];
    ASSERT_EQ(set2.vobs.size(), 1u);
    EXPECT_EQ(set2.firstTitle, 0);
    EXPECT_EQ(set2.numTitles, 1);
    EXPECT_FALSE(set2.hasMenu());
    EXPECT_EQ(set2.menuVOB(), nullptr);

    // Only the menu VOB is logged, with its description.
    EXPECT_EQ(logger.lines, std::vector<std::string>{"Adding VOB " + scratch.file("menu.vob") +
                                                     "\n4096 bytes\n0 subpictures"});
}

TEST_F(AssemblyTest, MenuVOBForAnExistingSetIsRefusedAndTheCallerKeepsTheFile) {
    addMenu(1, "menu.vob");
    addTitle(1, "title.vob");
    auto second = vob("other.vob");
    dvd.addMenuVOB(1, second, kMovieFormatPAL, 0, 0, 0, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getPath(), scratch.file("other.vob"));
    ASSERT_EQ(dvd.videoTitleSets.size(), 1u);
    EXPECT_EQ(dvd.videoTitleSets[0].vobs.size(), 2u);
    EXPECT_EQ(dvd.videoTitleSets[0].format, kMovieFormatNTSC);
}

TEST_F(AssemblyTest, TitleVOBAlwaysGoesToTheLastSetAndResetsItsValues) {
    addTitle(1, "a.vob");
    addTitle(2, "b.vob");
    dvd.videoTitleSets[1].ifo.value = 42;
    addTitle(1, "c.vob", kMovieFormatPAL);
    EXPECT_EQ(dvd.videoTitleSets[0].vobs.size(), 1u);
    ASSERT_EQ(dvd.videoTitleSets[1].vobs.size(), 2u);
    EXPECT_EQ(dvd.videoTitleSets[1].vobs[1].path, scratch.file("c.vob"));
    EXPECT_EQ(dvd.videoTitleSets[1].ifo.value, 0);
    EXPECT_EQ(dvd.videoTitleSets[1].ifo.desc.name, DVD::kVTSName);
    EXPECT_EQ(dvd.videoTitleSets[1].format, kMovieFormatPAL);
}

TEST_F(AssemblyTest, ButtonsLiveOnTheMenuVOBOnly) {
    addTitle(1, "title.vob");
    EXPECT_EQ(dvd.getMenuButtonCount(1), 0);
    EXPECT_EQ(dvd.getMenuButtonCount(2), 0) << "no such set";
    EXPECT_EQ(dvd.getMenuButtonCount(0), 0);
    for (int vts : {1, 2, 0}) {
        try {
            dvd.addMenuButton(vts);
            ADD_FAILURE() << "set " << vts << " has no menu";
        } catch (const JXException& error) {
            EXPECT_STREQ(error.what(), "Button does not exist");
        }
        EXPECT_THROW(dvd.getMenuButton(vts, 0), JXException);
    }
    EXPECT_TRUE(dvd.videoTitleSets[0].vobs[0].buttons.empty());

    addMenu(2, "menu.vob");
    DVDButton& first = dvd.addMenuButton(2);
    EXPECT_EQ(first.command, 0u);
    first.command = 0x71;
    dvd.addMenuButton(2).up = 3;
    EXPECT_EQ(dvd.getMenuButtonCount(2), 2);
    EXPECT_EQ(dvd.getMenuButton(2, 0).command, 0x71u);
    EXPECT_EQ(dvd.getMenuButton(2, 1).up, 3);
    EXPECT_THROW(dvd.getMenuButton(2, 2), JXException);
}

TEST_F(AssemblyTest, TitleDurationAndVOBUsComeFromTheTitleVOBs) {
    VideoTitleSet set;
    EXPECT_EQ(set.firstVobuT(), nullptr);
    EXPECT_EQ(set.getDurationSecondsT(), 0.0);
    set.vobs.resize(3);
    set.firstTitle = 1;
    set.vobs[0].duration = 100; // the menu does not count
    set.vobs[1].duration = 2.5;
    set.vobs[2].duration = 1.25;
    EXPECT_DOUBLE_EQ(set.getDurationSecondsT(), 3.75);
    EXPECT_EQ(set.firstVobuT(), nullptr) << "a title VOB without VOBUs";
    set.vobs[1].vobus.resize(3);
    set.vobs[1].vobus[0].startSector = 7;
    set.vobs[1].vobus[2].startSector = 9;
    set.vobs[2].vobus.resize(1);
    EXPECT_EQ(set.firstVobuT()->startSector, 7);
    EXPECT_EQ(set.lastVobuT()->startSector, 9);
    set.vobs.resize(1); // a menu alone
    EXPECT_EQ(set.firstVobuT(), nullptr);
    EXPECT_EQ(set.lastVobuT(), nullptr);
}

TEST(VOBFileTest, SizeCountsTheSubPicturePacksAndDumpDescribesIt) {
    ScratchFolder scratch;
    VOBFile vob(fileFor(scratch.write("a.vob", std::string(6144, 'x'))));
    EXPECT_EQ(vob.size, 6144u);
    vob.subPictures.resize(2);
    vob.subPictures[0].sectorCount = 1;
    vob.subPictures[1].sectorCount = 3;
    vob.setFile(fileFor(scratch.file("a.vob")));
    EXPECT_EQ(vob.size, 6144u + 4 * 2048u);
    EXPECT_EQ(vob.dump(), scratch.file("a.vob") + "\n14336 bytes\n2 subpictures");
}

using AssemblyDeathTest = AssemblyTest;

TEST_F(AssemblyDeathTest, BrokenPreconditionsEndTheProcessInEveryBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(addMenu(2, "menu.vob"), "vts_index <= videoTitleSets.size\\(\\)");
    EXPECT_DEATH(addTitle(3, "title.vob"), "vts_index <= videoTitleSets.size\\(\\)");
    EXPECT_DEATH(addTitle(0, "title.vob"), "vts_index <= videoTitleSets.size\\(\\)");
    // The title number is tested first.
    EXPECT_DEATH(
        {
            auto file = vob("t.vob");
            dvd.addTitleVOB(5, 2, file, 0, 3, 0, 0, 0);
        },
        "titleID == 1");
}

} // namespace
