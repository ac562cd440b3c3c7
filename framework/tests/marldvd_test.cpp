// The framework facade as the application uses it, through libmarldvd.so: its threads and
// reports, the write stage and progress, the volume name, the buttons as a player reads them,
// the refusals, the error mapping, and what the library exports.
#include <gtest/gtest.h>

#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "MXRunTaskPosix.h"
#include "MarlDVD.h"
#include "engine_fixtures.h"
#include "facade_fixture.h"
#include "jx.h"
#include "scratch_folder.h"
#include "write_failure.h"

namespace {

// Polls until the condition holds; the bound only stops a broken facade from hanging the run.
template <typename Condition> bool eventually(Condition&& condition) {
    for (int i = 0; i < 2400; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

// The text of the MarlDVDException the call throws, or "(nothing thrown)".
template <typename Call> std::string refusalOf(Call&& call) {
    try {
        call();
    } catch (const MarlDVDException& error) {
        return error.what();
    }
    return "(nothing thrown)";
}

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A fake mkisofs first on PATH: the library finds its tools there.
class MarlDVDToolTest : public ::testing::Test {
protected:
    void fakeMkisofs(const std::string& body) {
        tools.script("mkisofs", body);
        onPath.emplace(tools.path());
    }

    ScratchFolder tools;
    ScratchFolder work;
    std::optional<ToolsOnPath> onPath;
    RecordingDelegate delegate;
};

TEST(MarlDVDVolumeName, KeepsTheAllowedCharactersOrFallsBackToTavlo) {
    struct Case {
        const char* name;
        const char* volume;
    };
    const Case cases[] = {
        {"My Great DVD Title", "My Great DVD Title"},
        {"Cr\xC3\xA8me Br\xC3\xBBl\xC3\xA9\x65", "Crme Brle"}, // accented letters drop out
        {"Disc (1), [a]: b+c=d? x-y_z.", "Disc (1), [a]: b+c=d? x-y_z."},
        {"a/b\\c*d\"e'f<g>h|i;j\tk", "abcdefghijk"},
        {"!!!", "Tavlo"},
        {"___", "Tavlo"},
        {"   ", "Tavlo"},
        {"", "Tavlo"},
        {"\xC3\xA9\xC3\xA8", "Tavlo"},
        {"_7_", "_7_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MarlDVD::filterVolumeName(c.name), c.volume);
    }
}

TEST_F(MarlDVDToolTest, TheToolGetsTheFilteredVolumeOrTavlo) {
    const std::string args = work.file("args");
    fakeMkisofs("printf '%s\\n' \"$@\" > '" + args + "'\nprintf image > \"$5\"");
    const std::string iso = work.file("disc.iso");
    struct Case {
        std::optional<std::string> set;
        const char* volume;
    };
    const Case cases[] = {
        {std::nullopt, "Tavlo"}, {"Summer \xE2\x98\x80 2024!", "Summer  2024"}, {"***", "Tavlo"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.volume);
        RecordingDelegate reports;
        MarlDVD dvd(&reports);
        if (c.set) dvd.setVolumeName(*c.set);
        dvd.startWriteISO(iso, "/the/dvd root");
        ASSERT_TRUE(reports.waitFor(1));
        EXPECT_FALSE(reports.last().error) << reports.last().error->message();
        EXPECT_EQ(readText(args),
                  std::string("-dvd-video\n-V\n") + c.volume + "\n-o\n" + iso + "\n/the/dvd root\n");
    }
}

TEST_F(MarlDVDToolTest, StageAndProgressFollowTheISOWrite) {
    const std::string go = work.file("go");
    fakeMkisofs("printf image > \"$5\"\necho ' 45.67% done, estimate finish Thu Dec 19 04:23:10 2024'\n"
                "i=0\nwhile [ ! -e '" +
                go + "' ] && [ $i -lt 2400 ]; do sleep 0.05; i=$((i+1)); done");
    MarlDVD dvd(&delegate);
    int stage = -1;
    double progress = -1;
    dvd.getWriteStage(stage, progress);
    EXPECT_EQ(stage, 0);
    EXPECT_EQ(progress, 0.0);

    dvd.startWriteISO(work.file("disc.iso"), work.path());
    dvd.getWriteStage(stage, progress);
    EXPECT_EQ(stage, 9);
    EXPECT_TRUE(progress == 0.0 || progress == 0.4567) << progress;
    EXPECT_TRUE(eventually([&] {
        dvd.getWriteStage(stage, progress);
        return progress == 0.4567;
    }));
    EXPECT_EQ(stage, 9);
    std::ofstream(go).put('x');

    ASSERT_TRUE(delegate.waitFor(1));
    FacadeReport report = delegate.last();
    EXPECT_EQ(report.kind, "iso");
    EXPECT_FALSE(report.error);
    EXPECT_EQ(report.stage, 10); // already when the delegate hears of it
    EXPECT_EQ(report.progress, 1.0);
    EXPECT_NE(report.thread, std::this_thread::get_id());
    dvd.getWriteStage(stage, progress);
    EXPECT_EQ(stage, 10);
    EXPECT_EQ(progress, 1.0);
}

TEST_F(MarlDVDToolTest, FailedISOWritesReportCode2WithTheToolsWords) {
    struct Case {
        const char* name;
        std::string body;
        bool cancel;
        const char* message;
    };
    const std::string partial = "printf partial > \"$5\"\n";
    const Case cases[] = {
        {"exit status", partial + "echo 'genisoimage: Unable to make a DVD-Video image.' >&2\nexit 255",
         false, "Unable to make a DVD-Video image."},
        {"signal", partial + "echo 'going down'\nkill -KILL $$", false, "mkisofs was stopped by signal 9"},
        {"cancel", partial + "sleep 60 &\necho started\nwait", true, "mkisofs was cancelled"},
        {"no image", "echo 'wrote nothing'", false, "mkisofs made no image"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakeMkisofs(c.body);
        RecordingDelegate reports;
        MarlDVD dvd(&reports);
        dvd.cancel(); // a cancel before the write is not meant for it
        const std::string iso = work.file("disc.iso");
        dvd.startWriteISO(iso, work.path());
        if (c.cancel) {
            ASSERT_TRUE(eventually([&] { return dvd.logs().find("started") != std::string::npos; }));
            dvd.cancel();
        }
        ASSERT_TRUE(reports.waitFor(1));
        FacadeReport report = reports.last();
        ASSERT_TRUE(report.error);
        EXPECT_EQ(report.error->domain, "Domain");
        EXPECT_EQ(report.error->code, 2);
        EXPECT_EQ(report.error->userInfo.size(), 1u);
        EXPECT_NE(report.error->message().find(c.message), std::string::npos) << report.error->message();
        EXPECT_EQ(report.stage, 10);
        EXPECT_EQ(report.progress, 1.0);
        EXPECT_FALSE(std::filesystem::exists(iso));
    }
}

TEST_F(MarlDVDToolTest, NoMkisofsIsAnErrorNamingIt) {
    ScratchFolder nothing;
    ToolsOnPath only(nothing.path(), true);
    MarlDVD dvd(&delegate);
    dvd.startWriteISO(work.file("disc.iso"), work.path());
    ASSERT_TRUE(delegate.waitFor(1));
    ASSERT_TRUE(delegate.last().error);
    EXPECT_EQ(delegate.last().error->code, 2);
    EXPECT_EQ(delegate.last().error->message(), "Unable to find task mkisofs");
    EXPECT_EQ(delegate.last().progress, 1.0);
    EXPECT_EQ(refusalOf([&] { dvd.testMKISOFS(); }), "Unable to find task mkisofs");
}

TEST_F(MarlDVDToolTest, WritesRunOneAfterTheOtherOnTheirOwnThreads) {
    fakeMkisofs("sleep 0.2\nprintf image > \"$5\"");
    ScratchFolder out;
    {
        MarlDVD dvd(&delegate);
        // Started back to back: the ISO write waits for the folder write's thread to end.
        dvd.startWriteDVD(out.path());
        dvd.startWriteISO(work.file("a.iso"), out.path());
        ASSERT_TRUE(delegate.waitFor(2));
    }
    std::vector<FacadeReport> reports = delegate.all();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].kind, "write");
    EXPECT_FALSE(reports[0].error) << reports[0].error->message();
    EXPECT_EQ(reports[0].stage, 0); // a folder write leaves the stage alone
    EXPECT_EQ(reports[1].kind, "iso");
    EXPECT_FALSE(reports[1].error) << reports[1].error->message();
    for (const FacadeReport& report : reports)
        EXPECT_NE(report.thread, std::this_thread::get_id());
    EXPECT_TRUE(std::filesystem::exists(out.file("VIDEO_TS/VIDEO_TS.IFO")));
}

TEST_F(MarlDVDToolTest, TheDelegateMayStartTheNextWriteFromItsCallback) {
    fakeMkisofs("printf image > \"$5\"");
    ScratchFolder out;
    const std::string iso = work.file("chained.iso");
    MarlDVD dvd(&delegate);
    delegate.then = [&](MarlDVD& facade, const std::string& kind) {
        if (kind == "write") facade.startWriteISO(iso, out.path());
    };
    dvd.startWriteDVD(out.path());
    ASSERT_TRUE(delegate.waitFor(2));
    EXPECT_EQ(delegate.last().kind, "iso");
    EXPECT_FALSE(delegate.last().error);
    EXPECT_TRUE(std::filesystem::exists(iso));
}

TEST_F(MarlDVDToolTest, DestroyingTheFacadeStopsAndWaitsForARunningISOWrite) {
    fakeMkisofs("printf partial > \"$5\"\nsleep 60 &\necho started\nwait");
    const std::string iso = work.file("disc.iso");
    {
        MarlDVD dvd(&delegate);
        dvd.startWriteISO(iso, work.path());
        ASSERT_TRUE(eventually([&] { return dvd.logs().find("started") != std::string::npos; }));
    }
    // The report came before the facade was gone.
    std::vector<FacadeReport> reports = delegate.all();
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_TRUE(reports[0].error);
    EXPECT_EQ(reports[0].error->message().rfind("mkisofs was cancelled", 0), 0u)
        << reports[0].error->message();
    EXPECT_FALSE(std::filesystem::exists(iso));
}

TEST_F(MarlDVDToolTest, AFailingDelegateStaysOnTheWorker) {
    fakeMkisofs("printf image > \"$5\"");
    delegate.failWith = "delegate exploded";
    MarlDVD dvd(&delegate);
    dvd.startWriteISO(work.file("disc.iso"), work.path());
    ASSERT_TRUE(delegate.waitFor(1));
    EXPECT_TRUE(eventually([&] { return dvd.logs().find("delegate exploded") != std::string::npos; }));
}

TEST(MarlDVDWorkerErrors, EveryFailureOfAJobBecomesTheWritesError) {
    using marldvd_detail::failureOf;
    struct Case {
        const char* name;
        std::function<void()> job;
        const char* message;
    };
    const Case cases[] = {
        {"framework error", [] { throw JXException("Unable to open file to copy"); },
         "Unable to open file to copy"},
        {"standard error", [] { throw std::runtime_error("out of sorts"); }, "out of sorts"},
        {"allocation", [] { throw std::bad_alloc(); }, "std::bad_alloc"},
        {"anything else", [] { throw 42; }, "Unknown error"},
    };
    for (int code : {1, 2}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::optional<DVDError> error = failureOf(code, c.job);
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain, "Domain");
            EXPECT_EQ(error->code, code);
            EXPECT_EQ(error->userInfo, (std::map<std::string, std::string>{{"error", c.message}}));
        }
    }
    EXPECT_FALSE(failureOf(1, [] {}));
}

TEST(MarlDVDWrite, AFailedWriteReportsCode1AndKeepsTheLastResult) {
    RecordingDelegate delegate;
    MarlDVD dvd(&delegate);
    dvd.addMenuVOB(vobFixture("ntsc_menu.mpg"), 1, MarlDVD::kFormatNTSC, MarlDVD::kRatio16x9,
                   MarlDVD::kSize720, MarlDVD::kAudioAC3, MarlDVD::kSampleRate48k);
    dvd.addTitleVOB(vobFixture("ntsc_title.mpg"), 1, 1, MarlDVD::kFormatNTSC, MarlDVD::kRatio16x9,
                    MarlDVD::kSize720, MarlDVD::kAudioAC3, MarlDVD::kSampleRate48k);
    EXPECT_EQ(dvd.result(), "");
    ScratchFolder out;
    dvd.startWriteDVD(out.path());
    ASSERT_TRUE(delegate.waitFor(1));
    ASSERT_FALSE(delegate.last().error) << delegate.last().error->message();
    const std::string result = dvd.result();
    EXPECT_NE(result.find("ntsc_menu.mpg"), std::string::npos) << result;
    EXPECT_EQ(result, dvd.logs());

    // The folder holds AUDIO_TS now: a second write into it fails at once.
    dvd.startWriteDVD(out.path());
    ASSERT_TRUE(delegate.waitFor(2));
    FacadeReport report = delegate.last();
    ASSERT_TRUE(report.error);
    EXPECT_EQ(report.error->domain, "Domain");
    EXPECT_EQ(report.error->code, 1);
    EXPECT_EQ(report.error->message().rfind("A file named filename already exists.", 0), 0u)
        << report.error->message();
    EXPECT_EQ(dvd.result(), result);
    EXPECT_NE(dvd.logs().find("A file named filename already exists."), std::string::npos);
}

TEST(MarlDVDButtons, NumberedFromOneOnAMenuOnly) {
    MarlDVD dvd(nullptr);
    dvd.addMenuVOB(vobFixture("ntsc_menu.mpg"), 1, 0, 3, 0, 0, 0);
    dvd.addTitleVOB(vobFixture("ntsc_title.mpg"), 2, 1, 0, 3, 0, 0, 0);
    EXPECT_EQ(dvd.addMenuButton({10, 10, 50, 50}, 1, 1, 1), 1);
    EXPECT_EQ(dvd.addMenuButton({100, 10, 50, 50}, 1, 2, 1), 2);
    EXPECT_EQ(refusalOf([&] { dvd.addMenuButton({0, 0, 10, 10}, 2, 1, 1); }), "Button does not exist");
    EXPECT_EQ(refusalOf([&] { dvd.addMenuButton({0, 0, 10, 10}, 3, 1, 1); }), "Button does not exist");
    EXPECT_EQ(refusalOf([&] { dvd.setButtonJoins(1, 3, 1, 1, 1, 1); }), "Button does not exist");
    EXPECT_EQ(refusalOf([&] { dvd.setButtonJoins(1, 0, 1, 1, 1, 1); }), "Button does not exist");
    EXPECT_EQ(refusalOf([&] { dvd.setButtonJoins(1, 2, 1, 1, 1, 1); }), "(nothing thrown)");
}

TEST(MarlDVDSubPicture, RefusesWhatCannotBeShown) {
    MarlDVD dvd(nullptr);
    dvd.addMenuVOB(vobFixture("ntsc_menu.mpg"), 1, 0, 3, 0, 0, 0);
    dvd.addTitleVOB(vobFixture("ntsc_title.mpg"), 2, 1, 0, 3, 0, 0, 0);
    std::vector<uint8_t> noise(720 * 480 * 4);
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>((i % 4 == 3) ? 255 : ((i * 2654435761u) >> 13) & 0xFF);
    const MarlImage noisy{720, 480, 720 * 4, noise.data()};
    const ColourTable colours = themeColours();
    const MarlDVD::Alphas alphas = themeAlphas();
    EXPECT_NE(refusalOf([&] {
                  dvd.addMenuSubPicture(noisy, {0, 0, 720, 480}, 1, colours, alphas);
              }).find("Highlight too detailed"),
              std::string::npos);
    EXPECT_NE(refusalOf([&] { dvd.addMenuSubPicture({720, 10, 100, 20}, 1, colours, alphas); }), "");
    const MarlImage narrow{720, 480, 100, noise.data()}; // fewer bytes a line than pixels
    EXPECT_NE(refusalOf([&] {
                  dvd.addMenuSubPicture(narrow, {0, 0, 10, 10}, 1, colours, alphas);
              }).find("not a valid RGBA picture"),
              std::string::npos);
    EXPECT_NE(refusalOf([&] {
                  dvd.addMenuSubPicture(noisy, {800, 600, 10, 10}, 1, colours, alphas);
              }).find("lies outside the picture"),
              std::string::npos);
    EXPECT_NE(refusalOf([&] {
                  dvd.addMenuSubPicture(noisy, {0, 0, 10, 10}, 2, colours, alphas);
              }).find("has no menu VOB"),
              std::string::npos);
}

TEST(MarlDVDColours, TableEntriesAndTheirConversion) {
    ColourTable table;
    EXPECT_FALSE(table.colourAt(4));
    table.setColour(MarlColour{1, 0, 0}, 4);
    table.setColour(MarlColour{0, 0, 1}, 20);
    ASSERT_TRUE(table.colourAt(4));
    EXPECT_EQ(table.colourAt(4)->red, 1.0);
    EXPECT_TRUE(table.colourAt(20));
    table.setColour(std::nullopt, 4);
    EXPECT_FALSE(table.colourAt(4));
    table.setColour(std::nullopt, 5); // removing what is not there changes nothing
    EXPECT_TRUE(table.colourAt(20));

    // Y = 0.299 r + 0.587 g + 0.114 b; Cr, Cb centred on 0.5; each times 255 truncated.
    EXPECT_EQ(MarlDVD::rgb2yuv({0, 0, 0}), 0x00007F7Fu);
    EXPECT_EQ(MarlDVD::rgb2yuv({1, 0, 0}), 0x004CFF54u);
    EXPECT_EQ(MarlDVD::rgb2yuv({0.2, 0.4, 0.8}), 0x00625DBBu);
}

// The button entries of the written menu, as libdvdread reads the first navigation pack.
TEST(MarlDVDButtons, EntriesAsAPlayerReadsThem) {
    RecordingDelegate delegate;
    MarlDVD dvd(&delegate);
    dvd.addMenuVOB(vobFixture("ntsc_menu.mpg"), 1, 0, 3, 0, 0, 0);
    // The third is grown past the frame's right, top and bottom edges.
    const MarlRect rects[] = {{100, 80, 200, 120}, {400.7, 300.9, 100.5, 50.2}, {650, -10, 90, 500}};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dvd.addMenuButton(rects[i], 1, i + 1, 1), i + 1);
    dvd.setButtonJoins(1, 2, 3, 1, 3, 1);
    for (int vts = 1; vts <= 3; ++vts)
        dvd.addTitleVOB(vobFixture("ntsc_title2.mpg"), vts, 1, 0, 3, 0, 0, 0);
    ScratchFolder out;
    dvd.startWriteDVD(out.path());
    ASSERT_TRUE(delegate.waitFor(1));
    ASSERT_FALSE(delegate.last().error) << delegate.last().error->message();

    std::ifstream vob(out.file("VIDEO_TS/VTS_01_0.VOB"), std::ios::binary);
    std::vector<uint8_t> block(2048);
    ASSERT_TRUE(vob.read(reinterpret_cast<char*>(block.data()), 2048));
    ASSERT_EQ(block[41], 0xBF) << "the first pack is no navigation pack";
    pci_t pci{};
    navRead_PCI(&pci, block.data() + 0x2D);
    ASSERT_EQ(pci.hli.hl_gi.btn_ns, 3);
    struct Expected {
        unsigned x0, x1, y0, y1, up, down, left, right;
    };
    const Expected expected[] = {
        {100, 300, 80, 200, 1, 1, 1, 1},
        {400, 501, 300, 351, 3, 1, 3, 1},
        {650, 719, 0, 479, 1, 1, 1, 1},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const btni_t& entry = pci.hli.btnit[i];
        EXPECT_EQ(entry.btn_coln, 1);
        EXPECT_EQ(entry.x_start, expected[i].x0);
        EXPECT_EQ(entry.x_end, expected[i].x1);
        EXPECT_EQ(entry.y_start, expected[i].y0);
        EXPECT_EQ(entry.y_end, expected[i].y1);
        EXPECT_EQ(entry.up, expected[i].up);
        EXPECT_EQ(entry.down, expected[i].down);
        EXPECT_EQ(entry.left, expected[i].left);
        EXPECT_EQ(entry.right, expected[i].right);
        // GPRM 15 := the set to play, then link to the tail of the menu chain.
        const uint8_t command[8] = {0x71, 0x01, 0x00, 0x0F, 0x00, static_cast<uint8_t>(i + 1), 0x00, 0x0D};
        EXPECT_EQ(std::vector<uint8_t>(entry.cmd.bytes, entry.cmd.bytes + 8),
                  std::vector<uint8_t>(command, command + 8));
    }
}

TEST(MarlDVDDiagnostics, ReadingAVOBOrAFolderKeepsTheListingAsResult) {
    RecordingDelegate delegate;
    MarlDVD writer(&delegate);
    writer.addTitleVOB(vobFixture("ntsc_title.mpg"), 1, 1, 0, 3, 0, 0, 0);
    ScratchFolder out;
    writer.startWriteDVD(out.path());
    ASSERT_TRUE(delegate.waitFor(1));
    ASSERT_FALSE(delegate.last().error) << delegate.last().error->message();

    MarlDVD reader(nullptr);
    reader.readDVD(out.path());
    EXPECT_NE(reader.result().find("VTS_01_0.IFO"), std::string::npos) << reader.result();
    reader.readVOB(out.file("VIDEO_TS/VTS_01_1.VOB"));
    EXPECT_EQ(reader.result().find("VTS_01_0.IFO"), std::string::npos); // the log was cleared
    EXPECT_NE(reader.result().find("Reading Sector 0"), std::string::npos) << reader.result().substr(0, 500);

    ScratchFolder empty;
    EXPECT_EQ(refusalOf([&] { reader.readDVD(empty.path()); }), "VIDEO_TS directory not found");
}

// libmarldvd.so exports the interface of MarlDVD.h and nothing of the engine or of the standard
// library it instantiates.
TEST(MarlDVDLibrary, ExportsOnlyThePublicInterface) {
    if (MXRunTaskPosix::findTool("nm").empty()) GTEST_SKIP() << "nm is not installed";
    MXRunTaskPosix nm("nm", 0);
    const std::string listing = nm.runFull({"-D", "--defined-only", "-C", MARL_LIBMARLDVD});
    ASSERT_TRUE(nm.status().succeeded()) << listing;
    const char* allowed[] = {"MarlDVD::",          "ColourTable::",        "MarlDVDDelegate::",
                             "MarlDVDException::", "typeinfo for MarlDVD", "typeinfo name for MarlDVD",
                             "vtable for MarlDVD"};
    std::istringstream lines(listing);
    std::string line;
    int exported = 0;
    bool sawFacade = false;
    while (std::getline(lines, line)) {
        // "address type name"; names may hold blanks.
        size_t type = line.find(' ');
        if (type == std::string::npos || type + 3 > line.size()) continue;
        const std::string name = line.substr(type + 3);
        bool ok = false;
        for (const char* prefix : allowed)
            ok = ok || name.rfind(prefix, 0) == 0;
        EXPECT_TRUE(ok) << "exported: " << name;
        sawFacade = sawFacade || name.rfind("MarlDVD::startWriteISO", 0) == 0;
        ++exported;
    }
    EXPECT_TRUE(sawFacade) << listing;
    EXPECT_GT(exported, 10);
}

} // namespace
