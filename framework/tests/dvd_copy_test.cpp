#include <gtest/gtest.h>

#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "MXRunTaskPosix.h"
#include "dvd.h"
#include "engine_fixtures.h"
#include "file_fixture.h"
#include "filemanager.h"
#include "highlight_image.h"
#include "pack_builder.h"
#include "subpicture_encoder.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kPack = 2048;

// --- Reading what the copy wrote ------------------------------------------------------------

uint32_t be16(const uint8_t* p) {
    return static_cast<uint32_t>(p[0] << 8 | p[1]);
}

bool startCode(const uint8_t* p, uint8_t id) {
    return p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == id;
}

// The SCR of a pack in 90 kHz ticks (base only).
uint64_t packSCR(const uint8_t* pack) {
    const uint8_t* h = pack + 4;
    return (uint64_t{h[0] & 0x38u} << 27) | (uint64_t{h[0] & 0x03u} << 28) | (uint64_t{h[1]} << 20) |
           (uint64_t{h[2] & 0xF8u} << 12) | (uint64_t{h[2] & 0x03u} << 13) | (uint64_t{h[3]} << 5) |
           (uint64_t{h[4]} >> 3);
}

// Where a pack's PCI and DSI bodies start (the byte after the sub-stream number), 0 when absent.
struct NavPositions {
    size_t pci = 0;
    size_t dsi = 0;
    size_t systemHeader = 0;
};

NavPositions navPositions(const uint8_t* pack) {
    NavPositions found;
    size_t at = 14;
    while (at + 6 <= kPack && pack[at] == 0 && pack[at + 1] == 0 && pack[at + 2] == 1) {
        const uint8_t id = pack[at + 3];
        const size_t end = at + 6 + be16(pack + at + 4);
        if (id == 0xBB) found.systemHeader = at;
        if (id == 0xBF && pack[at + 6] == 0) found.pci = at + 7;
        if (id == 0xBF && pack[at + 6] == 1) found.dsi = at + 7;
        if (id != 0xBB && id != 0xBF) break;
        at = end;
    }
    return found;
}

struct NavPack {
    uint32_t sector;
    pci_t pci;
    dsi_t dsi;
};

// Every pack of the file that holds a PCI and a DSI, read by libdvdread. Its CHECK_VALUE
// complaints go to standard error, which is returned in warnings.
std::vector<NavPack> readNavPacks(Bytes& file, std::string& warnings) {
    std::vector<NavPack> packs;
    testing::internal::CaptureStderr();
    for (size_t sector = 0; sector * kPack < file.size(); ++sector) {
        uint8_t* pack = file.data() + sector * kPack;
        const NavPositions at = navPositions(pack);
        if (!at.pci || !at.dsi) continue;
        NavPack nav{};
        nav.sector = static_cast<uint32_t>(sector);
        navRead_PCI(&nav.pci, pack + at.pci);
        navRead_DSI(&nav.dsi, pack + at.dsi);
        packs.push_back(nav);
    }
    warnings = testing::internal::GetCapturedStderr();
    return packs;
}

std::string runTool(const std::string& tool, const std::vector<std::string>& args) {
    MXRunTaskPosix task(tool, 0);
    return task.runFull(args);
}

// The first picture ffmpeg draws of a sub-picture stream on a 720 x 480 canvas, as RGBA; empty
// when it draws none.
Bytes renderedSubPicture(const std::string& vob, int stream, const std::string& scratch) {
    runTool("ffmpeg",
            {"-nostdin", "-v", "error", "-y", "-canvas_size", "720x480", "-i", vob, "-filter_complex",
             "[0:s:" + std::to_string(stream) + "]format=rgba[s]", "-map", "[s]", "-f", "rawvideo", scratch});
    const Bytes frames = readFileBytes(scratch);
    const size_t size = 720u * 480 * 4;
    for (size_t start = 0; start + size <= frames.size(); start += size)
        for (size_t i = start + 3; i < start + size; i += 4)
            if (frames[i])
                return Bytes(frames.begin() + static_cast<long>(start),
                             frames.begin() + static_cast<long>(start + size));
    return {};
}

// ffmpeg's sub-picture decoder draws stream 0 exactly where the image has a highlight pixel
// inside the wide area, and stream 1 the same rows squeezed into the letterbox picture (NTSC).
void expectDrawnAsHighlight(const std::string& vob, const HighlightImage& image, const HighlightArea& wide,
                            const std::string& scratch) {
    const int top = wide.y * 3 / 4 + 60, rows = wide.height * 3 / 4;
    const auto shown = [&](int stream, int x, int y) {
        if (x < wide.x || x >= wide.x + wide.width) return false;
        if (stream == 0) return y >= wide.y && y < wide.y + wide.height && image.pixelValue(x, y) != 0;
        return y >= top && y < top + rows && image.pixelValue(x, wide.y + 4 * (y - top) / 3) != 0;
    };
    for (int stream = 0; stream < 2; ++stream) {
        SCOPED_TRACE("sub-picture stream " + std::to_string(stream));
        const Bytes frame = renderedSubPicture(vob, stream, scratch);
        ASSERT_EQ(frame.size(), 720u * 480 * 4);
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 720; ++x)
                wrong += (frame[(static_cast<size_t>(y) * 720 + x) * 4 + 3] != 0) != shown(stream, x, y);
        EXPECT_EQ(wrong, 0) << "pixels drawn differently from the highlight image";
    }
}

// --- The disc being made ---------------------------------------------------------------------

// A highlight image of the DVD frame's size: for each button a red frame 3 pixels wide around a
// green inside, everything else transparent.
struct Highlight {
    static constexpr int kWidth = 720, kHeight = 480;
    Bytes rgba = Bytes(static_cast<size_t>(kWidth) * kHeight * 4, 0);

    void button(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                const bool edge = x - x0 < 3 || x1 - x < 3 || y - y0 < 3 || y1 - y < 3;
                uint8_t* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
                p[0] = edge ? 255 : 0;
                p[1] = edge ? 0 : 255;
                p[2] = 0;
                p[3] = 255;
            }
    }
    HighlightImage image() const { return HighlightImage(rgba.data(), kWidth, kHeight, kWidth * 4); }
};

// One engine writing into a fresh VIDEO_TS folder.
struct Disc {
    Disc() : manager(folder.path().c_str()) { videoTS = manager.createDirectory("VIDEO_TS"); }

    VOBFile& addMenu(const std::string& path, MovieFormat format = kMovieFormatNTSC) {
        auto file = fileFor(path);
        dvd.addMenuVOB(1, file, format, kMovieRatio16x9, kMovieSize720, kMovieAudioAC3, kMovieSampleRate48k);
        return dvd.videoTitleSets.back().vobs.back();
    }
    VOBFile& addTitle(int vts, const std::string& path) {
        auto file = fileFor(path);
        dvd.addTitleVOB(vts, 1, file, kMovieFormatNTSC, kMovieRatio16x9, kMovieSize720, kMovieAudioAC3,
                        kMovieSampleRate48k);
        return dvd.videoTitleSets.back().vobs.back();
    }
    void scan(VOBFile& vob) { dvd.analyseVOB(vob, vob.format == kMovieFormatNTSC ? 30.0 : 25.0); }
    // Scans the VOB first unless told not to (a test that changes the scan's results).
    void copy(VOBFile& vob, int vts, int part, bool scanFirst = true) {
        if (scanFirst) scan(vob);
        auto source = fileFor(vob.path);
        dvd.copyVOB(vob, source, vts, part, manager, *videoTS);
    }
    std::string written(const std::string& name) const { return folder.path("VIDEO_TS/" + name); }
    Bytes bytes(const std::string& name) const { return readFileBytes(written(name)); }

    TempFolder folder;
    LineLogger logger;
    DVD dvd{&logger};
    JXFileManagerStd manager;
    std::unique_ptr<JXFileDescImpl> videoTS;
};

class VOBCopyTest : public testing::Test, protected Disc {
protected:
    DVDButton& addButton(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        DVDButton& b = dvd.addMenuButton(1);
        b.colour = 1;
        b.x0 = x0, b.y0 = y0, b.x1 = x1, b.y1 = y1;
        b.command = 0x7100000F00010000ull + dvd.getMenuButtonCount(1);
        return b;
    }
};

// Alphas of the palette: value 0 clear, the frame and inside opaque, selection colours half.
std::array<double, 16> highlightAlphas() {
    std::array<double, 16> alphas{};
    for (int i : {3, 4, 5, 6, 9, 10, 11})
        alphas[i] = 1.0;
    alphas[7] = alphas[8] = 0.5;
    return alphas;
}

HighlightColours highlightColours() {
    HighlightColours colours;
    colours[0] = HighlightColour{0, 0, 0};
    for (int i : {3, 4, 5})
        colours[i] = HighlightColour{1, 1, 1};
    colours[9] = HighlightColour{0, 0, 1};
    colours[10] = colours[11] = HighlightColour{1, 1, 0};
    return colours;
}

// --- A menu as the application makes it, judged by real readers ------------------------------

TEST_F(VOBCopyTest, MenuVOBReadsBackInLibdvdreadAndFFmpeg) {
    VOBFile& menu = addMenu(vobFixture("ntsc_menu.mpg"));
    const uint64_t inputSize = menu.size;
    Highlight highlight;
    const int boxes[3][4] = {{100, 100, 300, 200}, {400, 100, 600, 200}, {100, 300, 300, 400}};
    for (const auto& box : boxes) {
        addButton(box[0], box[1], box[2], box[3]);
        highlight.button(box[0], box[1], box[2], box[3]);
    }
    const auto alphas = highlightAlphas();
    // The application grows the rectangle around its buttons by 15 pixels.
    dvd.addMenuSubPicture(1, highlight.image(), 85, 85, 530, 330, highlightColours(), alphas.data());
    ASSERT_EQ(menu.subPictures.size(), 2u);
    const uint32_t inserted = menu.subPictureSectors();
    EXPECT_EQ(menu.size, inputSize + 2048ull * inserted);

    copy(menu, 1, 0);
    Bytes out = bytes("VTS_01_0.VOB");
    ASSERT_EQ(out.size(), menu.size) << "every input pack and every inserted pack, 2048 bytes each";
    EXPECT_TRUE(logger.count("Copy VOB - ") == 1);

    std::string warnings;
    const std::vector<NavPack> navs = readNavPacks(out, warnings);
    EXPECT_EQ(warnings, "") << "libdvdread's NAV reader found fields out of range";
    ASSERT_EQ(navs.size(), menu.vobus.size()) << "one navigation pack per VOBU, where the scan put it";
    for (size_t i = 0; i < navs.size(); ++i) {
        const NavPack& nav = navs[i];
        SCOPED_TRACE("navigation pack " + std::to_string(i) + " at sector " + std::to_string(nav.sector));
        EXPECT_EQ(nav.sector, static_cast<uint32_t>(menu.vobus[i].startSector));
        EXPECT_EQ(nav.pci.pci_gi.nv_pck_lbn, nav.sector);
        EXPECT_EQ(nav.dsi.dsi_gi.nv_pck_lbn, nav.sector);
        const uint32_t next = nav.sector + nav.dsi.dsi_gi.vobu_ea + 1;
        if (i + 1 < navs.size())
            EXPECT_EQ(next, navs[i + 1].sector);
        else
            EXPECT_EQ(next * kPack, out.size());
        EXPECT_EQ(nav.pci.pci_gi.vobu_s_ptm, menu.vobus[i].firstPTS);
        EXPECT_EQ(nav.pci.pci_gi.vobu_e_ptm, menu.vobus[i].lastPTS);
        EXPECT_EQ(nav.dsi.dsi_gi.nv_pck_scr, static_cast<uint32_t>(menu.vobus[i].scr * 90000));
        EXPECT_EQ(nav.dsi.dsi_gi.vobu_vob_idn, 1);
        EXPECT_EQ(nav.dsi.dsi_gi.vobu_c_idn, 1);

        const hl_gi_t& hl = nav.pci.hli.hl_gi;
        EXPECT_EQ(hl.hli_ss, 1);
        EXPECT_EQ(hl.btngr_ns, 2);
        EXPECT_EQ(hl.btngr1_dsp_ty, 1);
        EXPECT_EQ(hl.btngr2_dsp_ty, 2);
        EXPECT_EQ(hl.btn_ns, 3);
        EXPECT_EQ(hl.nsl_btn_ns, 3);
        EXPECT_EQ(hl.hli_s_ptm, static_cast<uint32_t>(menu.vobus.front().firstPTS));
        EXPECT_EQ(hl.hli_e_ptm, 0xFFFFFFFFu);
        // Contrasts of palette entries 10, 7, 4, 1 and 11, 8, 5, 2 beside the fixed colours.
        EXPECT_EQ(nav.pci.hli.btn_colit.btn_coli[0][0], 0xA741F7F0u);
        EXPECT_EQ(nav.pci.hli.btn_colit.btn_coli[0][1], 0xB852F7F0u);
        for (int k = 0; k < 3; ++k) {
            const btni_t& wide = nav.pci.hli.btnit[k];
            const btni_t& letterbox = nav.pci.hli.btnit[k + 18];
            EXPECT_EQ(wide.x_start, static_cast<unsigned>(boxes[k][0]));
            EXPECT_EQ(wide.y_start, static_cast<unsigned>(boxes[k][1]));
            EXPECT_EQ(wide.y_end, static_cast<unsigned>(boxes[k][3]));
            EXPECT_EQ(letterbox.x_end, static_cast<unsigned>(boxes[k][2]));
            EXPECT_EQ(letterbox.y_start, static_cast<unsigned>(boxes[k][1] * 3 / 4 + 60));
            EXPECT_EQ(letterbox.y_end, static_cast<unsigned>(boxes[k][3] * 3 / 4 + 60));
        }
    }

    // The system header of each navigation pack gives private stream 1 the DVD-Video buffer.
    for (const NavPack& nav : navs) {
        const uint8_t* pack = out.data() + nav.sector * kPack;
        const size_t header = navPositions(pack).systemHeader;
        ASSERT_NE(header, 0u);
        bool listed = false;
        for (size_t entry = header + 12; entry + 3 <= header + 6 + be16(pack + header + 4); entry += 3)
            if (pack[entry] == 0xBD) {
                listed = true;
                EXPECT_EQ(pack[entry + 1], 0xE0);
                EXPECT_EQ(pack[entry + 2], 0x3A);
            }
        EXPECT_TRUE(listed);
    }

    // ffmpeg sees the two sub-picture streams, shown from the first video frame, and decodes
    // everything without a complaint.
    const std::string path = written("VTS_01_0.VOB");
    const std::string streams = runTool(
        "ffprobe", {"-v", "error", "-show_entries", "stream=index,codec_name,id", "-of", "csv=p=0", path});
    EXPECT_NE(streams.find("dvd_subtitle,0x20"), std::string::npos) << streams;
    EXPECT_NE(streams.find("dvd_subtitle,0x21"), std::string::npos) << streams;
    const std::string firstPTS = runTool("ffprobe", {"-v", "error", "-select_streams", "s", "-show_entries",
                                                     "packet=pts,stream_index", "-of", "csv=p=0", path});
    const std::vector<ProbedPacket> video = probeVideoPackets(path);
    ASSERT_FALSE(video.empty());
    std::istringstream lines(firstPTS);
    std::string line;
    int subtitlePackets = 0;
    while (std::getline(lines, line)) {
        if (line.empty()) continue;
        ++subtitlePackets;
        EXPECT_EQ(line.substr(line.find(',') + 1), video.front().pts) << line;
    }
    EXPECT_EQ(subtitlePackets, 2) << firstPTS;
    EXPECT_EQ(runTool("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"}), "");

    expectDrawnAsHighlight(path, highlight.image(), {85, 85, 530, 330}, folder.path("sub.rgba"));
}

// --- Synthetic streams for the exact cases -----------------------------------------------------

// `units` VOBUs 0.5 s apart, each a navigation pack and `videoPacks` video packs of one picture
// each; the video PTS runs from 90000 (or is left out).
std::string synthetic(const std::string& path, int units, int videoPacks, bool withPTS = true) {
    PackBuilder builder;
    for (int u = 0; u < units; ++u) {
        const double scr = 0.5 * u;
        builder.navPack(scr);
        for (int v = 0; v < videoPacks; ++v) {
            const double at = scr + 0.002 * (v + 1);
            builder.videoPack(
                at, withPTS ? std::optional<uint32_t>(90000 + 45000 * u + 3003 * v) : std::nullopt, 1);
        }
    }
    return builder.write(path);
}

// A sub-picture record holding `length` bytes that begin, as a unit does, with that length.
void attachUnit(VOBFile& vob, uint32_t length, uint8_t seed) {
    SubPicture& picture = vob.subPictures.emplace_back();
    for (uint32_t i = 0; i < length; ++i)
        picture.unit[i] = static_cast<uint8_t>(i * 7 + seed);
    picture.unit[0] = static_cast<uint8_t>(length >> 8);
    picture.unit[1] = static_cast<uint8_t>(length);
    picture.length = length;
    picture.sectorCount = SubPictureEncoder::packCount(length);
    vob.size += 2048ull * picture.sectorCount;
}

// One inserted pack taken apart.
struct InsertedPack {
    uint64_t scr = 0;
    std::optional<uint64_t> pts;
    uint8_t substream = 0;
    Bytes payload;
    std::string fault; // empty when every length adds up to exactly 2048 bytes
};

InsertedPack parseInserted(const uint8_t* pack) {
    InsertedPack parsed;
    const auto fault = [&](const std::string& text) {
        parsed.fault = text;
        return parsed;
    };
    if (!startCode(pack, 0xBA)) return fault("no pack start code");
    parsed.scr = packSCR(pack);
    if (!startCode(pack + 14, 0xBD)) return fault("no private stream 1 packet after the pack header");
    const size_t end = 20 + be16(pack + 18);
    const uint8_t flags = pack[21];
    const size_t headerEnd = 23 + pack[22];
    if (end > kPack || headerEnd >= end) return fault("PES lengths run past the pack");
    size_t at = 23;
    if (flags & 0x80) {
        const uint8_t* p = pack + at;
        parsed.pts = (uint64_t{p[0] & 0x0Eu} << 29) | (uint64_t{p[1]} << 22) |
                     (uint64_t{p[2] & 0xFEu} << 14) | (uint64_t{p[3]} << 7) | (p[4] >> 1);
        at += 5;
    }
    if (flags & 0x01) at += 3; // extension flags and the P-STD buffer field
    for (; at < headerEnd; ++at)
        if (pack[at] != 0xFF) return fault("header bytes that are not stuffing");
    parsed.substream = pack[headerEnd];
    parsed.payload.assign(pack + headerEnd + 1, pack + end);
    if (end == kPack) return parsed;
    if (kPack - end < 6 || !startCode(pack + end, 0xBE) || end + 6 + be16(pack + end + 4) != kPack)
        return fault("the rest of the pack is not one padding packet");
    return parsed;
}

TEST_F(VOBCopyTest, InsertedPacksCarryEachUnitInItsPackCountExactly) {
    // Last pieces that leave 0 to 6 bytes free, on a first pack and on a later one.
    const std::vector<uint32_t> lengths = {1,    2010, 2011, 2012, 2013, 2014, 2015, 2016, 2017, 4034,
                                           4035, 4036, 4037, 4038, 4039, 4040, 4041, 6064, 6065};
    for (bool withPTS : {true, false}) {
        for (uint32_t length : lengths) {
            SCOPED_TRACE(std::to_string(length) + " bytes, first PTS " + (withPTS ? "90000" : "0"));
            Disc disc;
            VOBFile& vob = disc.addMenu(synthetic(disc.folder.path("in.vob"), 3, 2, withPTS));
            attachUnit(vob, length, 1);
            attachUnit(vob, 2016 + 2024 - length % 2024, 2); // a second unit, stream 0x21
            disc.copy(vob, 1, 0);

            const Bytes in = readFileBytes(vob.path);
            const Bytes out = disc.bytes("VTS_01_0.VOB");
            ASSERT_EQ(out.size(), vob.size);
            const uint32_t inserted = vob.subPictureSectors();
            EXPECT_TRUE(std::equal(in.begin() + 2 * kPack, in.begin() + 3 * kPack,
                                   out.begin() + (2 + inserted) * kPack))
                << "input pack 2 follows the inserted packs";
            const uint64_t pack1SCR = packSCR(out.data() + kPack);
            size_t sector = 2;
            for (size_t k = 0; k < vob.subPictures.size(); ++k) {
                const SubPicture& picture = vob.subPictures[k];
                Bytes unit;
                for (uint32_t p = 0; p < picture.sectorCount; ++p, ++sector) {
                    const InsertedPack pack = parseInserted(out.data() + sector * kPack);
                    ASSERT_EQ(pack.fault, "") << "unit " << k << " pack " << p;
                    EXPECT_EQ(pack.substream, 0x20 + k);
                    EXPECT_EQ(pack.pts.has_value(), p == 0) << "the PTS goes on each unit's first pack only";
                    if (pack.pts) {
                        EXPECT_EQ(*pack.pts, withPTS ? 90000u : 0u);
                    }
                    // 0.2 ms a pack: 18 ticks, give or take the truncation of the clock.
                    const uint64_t expected = pack1SCR + 18 * (sector - 1);
                    EXPECT_NEAR(static_cast<double>(pack.scr), static_cast<double>(expected), 1.0);
                    unit.insert(unit.end(), pack.payload.begin(), pack.payload.end());
                }
                EXPECT_EQ(unit, Bytes(picture.unit, picture.unit + picture.length)) << "unit " << k;
            }
            EXPECT_EQ(sector, 2 + inserted);
        }
    }
}

TEST_F(VOBCopyTest, FFmpegReassemblesTheInsertedUnits) {
    VOBFile& menu = addMenu(synthetic(folder.path("in.vob"), 3, 2));
    attachUnit(menu, 5000, 3);
    attachUnit(menu, 2016, 4);
    copy(menu, 1, 0);
    const std::string packets =
        runTool("ffprobe", {"-v", "error", "-select_streams", "s", "-show_entries", "packet=pts,size", "-of",
                            "csv=p=0", written("VTS_01_0.VOB")});
    std::vector<std::string> lines;
    std::istringstream text(packets);
    for (std::string line; std::getline(text, line);)
        if (!line.empty()) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << packets;
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines[0], "90000,2016");
    EXPECT_EQ(lines[1], "90000,5000");
}

// --- Splitting --------------------------------------------------------------------------------

TEST_F(VOBCopyTest, TitleVOBGoesOnInTheNextPartPastTheLimit) {
    EXPECT_EQ(dvd.splitLimit, 1073739776u) << "one sector short of 1 GiB";
    // VOBUs of 3 packs, optionally one more pack at the end; the limit holds 6 packs.
    struct Case {
        const char* name;
        int units;
        bool extraPack;
        int part;
        std::vector<size_t> partPacks;
    };
    const Case cases[] = {
        {"exactly the limit stays one part", 2, false, 1, {6}},
        {"one pack more starts part 2", 2, true, 1, {6, 1}},
        {"every further limit starts another part", 5, false, 1, {6, 6, 3}},
        {"parts are numbered on from the first", 4, false, 3, {6, 6}},
        {"a menu VOB is never split", 5, true, 0, {16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Disc disc;
        disc.dvd.splitLimit = 6 * kPack;
        PackBuilder builder;
        for (int u = 0; u < c.units; ++u) {
            builder.navPack(0.5 * u);
            builder.videoPack(0.5 * u + 0.001, 90000 + 45000 * u, 1);
            builder.videoPack(0.5 * u + 0.002, std::nullopt, 1);
        }
        if (c.extraPack) builder.paddingPack(0.5 * c.units);
        const std::string input = builder.write(disc.folder.path("in.vob"));
        VOBFile& vob = c.part == 0 ? disc.addMenu(input) : disc.addTitle(1, input);
        disc.copy(vob, 1, c.part);

        Bytes all;
        for (size_t i = 0; i < c.partPacks.size(); ++i) {
            const Bytes part = disc.bytes(vtsName(1, c.part + static_cast<int>(i), "VOB"));
            EXPECT_EQ(part.size(), c.partPacks[i] * kPack) << "part " << c.part + i;
            all.insert(all.end(), part.begin(), part.end());
        }
        EXPECT_FALSE(std::filesystem::exists(
            disc.written(vtsName(1, c.part + static_cast<int>(c.partPacks.size()), "VOB"))));
        EXPECT_EQ(all.size(), readFileBytes(vob.path).size()) << "nothing lost or added";
        // The sector numbers run on across the parts.
        std::string warnings;
        const std::vector<NavPack> navs = readNavPacks(all, warnings);
        ASSERT_EQ(navs.size(), static_cast<size_t>(c.units));
        for (const NavPack& nav : navs) {
            EXPECT_EQ(nav.dsi.dsi_gi.nv_pck_lbn, nav.sector);
            EXPECT_EQ(nav.pci.pci_gi.nv_pck_lbn, nav.sector);
        }
    }
}

// --- The data search information ----------------------------------------------------------------

TEST_F(VOBCopyTest, SearchPointersFollowTheUnitsTimesAndVideo) {
    VOBFile& title = addTitle(1, synthetic(folder.path("in.vob"), 30, 1));
    scan(title);
    ASSERT_EQ(title.vobus.size(), 30u);
    // Units exactly 0.5 s apart in both clocks; video only in the even ones.
    for (size_t k = 0; k < title.vobus.size(); ++k) {
        VOBU& vobu = title.vobus[k];
        vobu.firstPTS = 90000 + 45000 * k;
        vobu.hasVideo = k % 2 == 0;
        vobu.firstAudioOffset = static_cast<int32_t>(k % 3);
        vobu.firstRefEnd = 1;
    }
    copy(title, 1, 1, false);
    Bytes out = bytes("VTS_01_1.VOB");
    std::string warnings;
    const std::vector<NavPack> navs = readNavPacks(out, warnings);
    EXPECT_EQ(warnings, "");
    ASSERT_EQ(navs.size(), 30u);

    constexpr uint32_t kNone = 0x3FFFFFFF, kNoVideo = 0xBFFFFFFF, kFlag = 0x80000000;
    const vobu_sri_t& first = navs.front().dsi.vobu_sri;
    const vobu_sri_t& last = navs.back().dsi.vobu_sri;
    EXPECT_EQ(first.next_vobu, kFlag | 2);
    EXPECT_EQ(first.prev_vobu, kNone);
    EXPECT_EQ(first.next_video, kFlag | 4);
    EXPECT_EQ(first.prev_video, kNoVideo);
    EXPECT_EQ(last.next_vobu, kNone);
    EXPECT_EQ(last.prev_vobu, kFlag | 2);
    EXPECT_EQ(last.next_video, kNoVideo);
    EXPECT_EQ(last.prev_video, kFlag | 2);
    // Threshold m (0.5 s steps to 7.5 s, then 10, 30, 60, 120 s) sits in entry 18 - m; each
    // search starts after the unit the one before found, and only a unit past the threshold counts.
    for (int m = 0; m < 15; ++m) {
        EXPECT_EQ(first.fwda[18 - m], kFlag | (2 * (m + 2))) << "forward " << 0.5 * (m + 1) << " s";
        EXPECT_EQ(last.bwda[18 - m], kFlag | (2 * (m + 2))) << "backward " << 0.5 * (m + 1) << " s";
        EXPECT_EQ(first.bwda[18 - m], kNone);
        EXPECT_EQ(last.fwda[18 - m], kNone);
    }
    EXPECT_EQ(first.fwda[3], kFlag | 42) << "10 s: the first unit more than 10 s on";
    EXPECT_EQ(last.bwda[3], kFlag | 42);
    for (int entry = 0; entry < 3; ++entry) {
        EXPECT_EQ(first.fwda[entry], kNone) << "30, 60 and 120 s lie beyond the 14.5 s of the VOB";
        EXPECT_EQ(last.bwda[entry], kNone);
    }
    for (size_t j = 0; j < navs.size(); ++j) {
        const NavPack& nav = navs[j];
        EXPECT_EQ(nav.dsi.synci.a_synca[0], j % 3);
        EXPECT_EQ(nav.dsi.dsi_gi.vobu_1stref_ea, 1u);
        EXPECT_EQ(nav.dsi.dsi_gi.vobu_ea, 1u);
        EXPECT_EQ(nav.dsi.sml_pbi.vob_v_s_s_ptm, 90000u);
        // A VOB without buttons gets the PCI's time fields only.
        EXPECT_EQ(nav.pci.hli.hl_gi.hli_ss, 0);
        EXPECT_EQ(nav.pci.hli.hl_gi.btn_ns, 0);
    }
    // Playback times from the VOB's first PTS (PCI) and from the navigation pack's clock (DSI).
    EXPECT_EQ(navs[4].pci.pci_gi.e_eltm.second, 0x02);
    EXPECT_EQ(navs[4].pci.pci_gi.e_eltm.frame_u, 0xC0) << "frame 0 at 30 frames a second";
    EXPECT_EQ(navs[5].dsi.dsi_gi.c_eltm.second, 0x02);
    EXPECT_EQ(navs[5].dsi.dsi_gi.c_eltm.frame_u, 0xC0 | 0x14) << "frame 14 of the half second";

    // A VOB whose units all lack video has no video pointers at all.
    for (VOBU& vobu : title.vobus)
        vobu.hasVideo = false;
    copy(title, 1, 2, false);
    Bytes silent = bytes("VTS_01_2.VOB");
    for (const NavPack& nav : readNavPacks(silent, warnings)) {
        EXPECT_EQ(nav.dsi.vobu_sri.next_video, kNoVideo);
        EXPECT_EQ(nav.dsi.vobu_sri.prev_video, kNoVideo);
    }
}

// --- Menus without pictures, too many buttons, damaged navigation packs --------------------------

TEST_F(VOBCopyTest, ButtonsWithoutSubPicturesKeepTheFixedColoursAndPALLetterbox) {
    VOBFile& menu = addMenu(synthetic(folder.path("in.vob"), 3, 2), kMovieFormatPAL);
    addButton(10, 100, 50, 300);
    addButton(60, 120, 90, 140);
    copy(menu, 1, 0);
    Bytes out = bytes("VTS_01_0.VOB");
    EXPECT_EQ(out.size(), readFileBytes(menu.path).size()) << "no sub-picture packs to insert";
    std::string warnings;
    const std::vector<NavPack> navs = readNavPacks(out, warnings);
    ASSERT_EQ(navs.size(), 3u);
    for (const NavPack& nav : navs) {
        EXPECT_EQ(nav.pci.hli.btn_colit.btn_coli[0][0], 0xA7410000u);
        EXPECT_EQ(nav.pci.hli.btn_colit.btn_coli[0][1], 0xB8520000u);
        EXPECT_EQ(nav.pci.hli.btn_colit.btn_coli[2][1], 0xB8520000u);
        EXPECT_EQ(nav.pci.hli.hl_gi.btn_ns, 2);
        EXPECT_EQ(nav.pci.hli.btnit[18].y_start, 100u * 3 / 4 + 72);
        EXPECT_EQ(nav.pci.hli.btnit[19].y_end, 140u * 3 / 4 + 72);
        EXPECT_EQ(nav.pci.hli.btnit[1].y_end, 140u);
        EXPECT_EQ(nav.pci.hli.btnit[2].y_end, 0u) << "the entries after the buttons stay empty";
    }
}

TEST_F(VOBCopyTest, NineteenthButtonIsRefusedBeforeAnythingIsWritten) {
    VOBFile& menu = addMenu(synthetic(folder.path("in.vob"), 2, 1));
    for (int i = 0; i < 19; ++i)
        addButton(10, 10 + 20 * i, 50, 25 + 20 * i);
    const std::string message = messageOf([&] { copy(menu, 1, 0); });
    EXPECT_NE(message.find(menu.path), std::string::npos) << message;
    EXPECT_NE(message.find("19 menu buttons"), std::string::npos) << message;
    EXPECT_FALSE(std::filesystem::exists(written("VTS_01_0.VOB")));
}

// A navigation pack whose PCI and DSI packets have the given lengths (after the length fields).
Bytes navPackWithLengths(uint32_t pciLength, uint32_t dsiLength) {
    Bytes pack = PackBuilder::packHeader(0.0);
    const Bytes systemHeader = {0x00, 0x00, 0x01, 0xBB, 0x00, 0x0C, 0x80, 0x04, 0xE1,
                                0x04, 0xE1, 0xFF, 0xB9, 0xE0, 0xE8, 0xBD, 0xE0, 0x3A};
    pack.insert(pack.end(), systemHeader.begin(), systemHeader.end());
    for (auto [length, substream] : {std::pair{pciLength, 0}, std::pair{dsiLength, 1}}) {
        const Bytes header = {0x00,
                              0x00,
                              0x01,
                              0xBF,
                              static_cast<uint8_t>(length >> 8),
                              static_cast<uint8_t>(length),
                              static_cast<uint8_t>(substream)};
        pack.insert(pack.end(), header.begin(), header.end());
        pack.resize(std::min(pack.size() + length - 1, kPack), 0x00);
    }
    pack.resize(kPack, 0x00);
    return pack;
}

TEST_F(VOBCopyTest, NavigationPacketRunningPastThePackIsAnErrorNamingTheVOB) {
    struct Case {
        const char* name;
        uint32_t pciLength, dsiLength;
        const char* packet;
    };
    const Case cases[] = {
        {"a PCI packet too short for the PCI", 200, 1018, "PCI"},
        {"a DSI that starts too late to fit", 1500, 498, "DSI"},
        {"a DSI packet whose length runs past the pack", 980, 1400, "DSI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Disc disc;
        PackBuilder builder;
        builder.navPack(0.0).videoPack(0.01, 90000, 1);
        builder.rawPack(navPackWithLengths(c.pciLength, c.dsiLength)).videoPack(0.51, 135000, 1);
        VOBFile& vob = disc.addTitle(1, builder.write(disc.folder.path("damaged.vob")));
        disc.scan(vob);
        ASSERT_EQ(vob.vobus.size(), 2u);
        const std::string message = messageOf([&] { disc.copy(vob, 1, 1, false); });
        EXPECT_EQ(message,
                  vob.path + ": the " + c.packet + " of the navigation pack at sector 2 runs past the pack");
        EXPECT_FALSE(std::filesystem::exists(disc.written("VTS_01_1.VOB")))
            << "a half-written VOB is not left behind";
    }
}

TEST_F(VOBCopyTest, NavigationPackNotWhereTheScanPutItIsCopiedUnchangedAndLogged) {
    VOBFile& title = addTitle(1, synthetic(folder.path("in.vob"), 4, 1));
    scan(title);
    // Unit 2 is looked for on its video pack, unit 3 past the end of the VOB.
    title.vobus[2].startSector += 1;
    title.vobus[3].startSector = 100;
    copy(title, 1, 1, false);
    const Bytes in = readFileBytes(title.path);
    Bytes out = bytes("VTS_01_1.VOB");
    ASSERT_EQ(out.size(), in.size());
    EXPECT_FALSE(std::equal(in.begin(), in.begin() + kPack, out.begin())) << "unit 0 is rewritten";
    EXPECT_FALSE(std::equal(in.begin() + 2 * kPack, in.begin() + 3 * kPack, out.begin() + 2 * kPack));
    EXPECT_TRUE(std::equal(in.begin() + 4 * kPack, in.end(), out.begin() + 4 * kPack)) << "the rest is not";
    EXPECT_EQ(logger.count(title.path + ": no navigation pack at sector 5 where the scan put VOBU 2"), 1);
    EXPECT_EQ(
        logger.count(title.path + ": 1 navigation packs not found where the scan put them (from sector 100)"),
        1);
}

// --- A busy highlight ------------------------------------------------------------------------------

TEST_F(VOBCopyTest, BusyHighlightKeepsTheClockBehindTheNextPackAndDecodes) {
    VOBFile& menu = addMenu(vobFixture("ntsc_menu.mpg"));
    addButton(0, 100, 719, 125);
    // Every pixel differs from its neighbours: nearly 10 KB of run codes for 26 lines.
    Highlight highlight;
    for (int y = 100; y < 126; ++y)
        for (int x = 0; x < 720; ++x) {
            uint8_t* p = &highlight.rgba[(static_cast<size_t>(y) * Highlight::kWidth + x) * 4];
            const int value = (x + y) % 3; // black, green, red
            p[0] = value == 2 ? 255 : 0;
            p[1] = value == 1 ? 255 : 0;
            p[2] = 0;
            p[3] = 255;
        }
    const auto alphas = highlightAlphas();
    dvd.addMenuSubPicture(1, highlight.image(), 0, 100, 720, 26, highlightColours(), alphas.data());
    const uint32_t inserted = menu.subPictureSectors();
    ASSERT_GT(inserted, 8u) << "enough packs to pass the next pack's clock at 0.2 ms each";
    copy(menu, 1, 0);
    const Bytes in = readFileBytes(menu.path);
    const Bytes out = bytes("VTS_01_0.VOB");
    ASSERT_EQ(out.size(), menu.size);
    for (uint32_t sector = 1; sector < 2 + inserted; ++sector)
        EXPECT_LT(packSCR(out.data() + sector * kPack), packSCR(out.data() + (sector + 1) * kPack))
            << "sector " << sector;
    EXPECT_EQ(packSCR(out.data() + (2 + inserted) * kPack), packSCR(in.data() + 2 * kPack));
    EXPECT_EQ(logger.count(menu.path + ": " + std::to_string(inserted) + " sub-picture packs spread over "),
              1);

    const std::string path = written("VTS_01_0.VOB");
    EXPECT_EQ(runTool("ffmpeg", {"-nostdin", "-v", "error", "-i", path, "-f", "null", "-"}), "");
    expectDrawnAsHighlight(path, highlight.image(), {0, 100, 720, 26}, folder.path("sub.rgba"));
}

// --- A whole disc -------------------------------------------------------------------------------

TEST_F(VOBCopyTest, DiscWithHighlightedMenuAndSplitTitlePassesLibdvdreadsChecks) {
    addMenu(vobFixture("ntsc_menu.mpg"));
    Highlight highlight;
    addButton(100, 100, 300, 200);
    addButton(400, 100, 600, 200);
    highlight.button(100, 100, 300, 200);
    highlight.button(400, 100, 600, 200);
    const auto alphas = highlightAlphas();
    dvd.addMenuSubPicture(1, highlight.image(), 85, 85, 530, 130, highlightColours(), alphas.data());
    addTitle(1, vobFixture("ntsc_title.mpg"));
    // The title's 232 packs go into three parts.
    dvd.splitLimit = 100 * kPack;

    // As a folder write does: the tables (which scan every VOB), the IFO files, then the VOBs.
    dvd.resetTables();
    dvd.calculateVMGIOffsets(dvd.vmg);
    auto vmgFile = manager.getFile("VIDEO_TS.IFO", *videoTS);
    dvd.writeFieldToFile(dvd.vmg, vmgFile);
    auto vtsFile = manager.getFile("VTS_01_0.IFO", *videoTS);
    dvd.writeFieldToFile(dvd.videoTitleSets[0].ifo, vtsFile);
    VideoTitleSet& set = dvd.videoTitleSets[0];
    copy(set.vobs[0], 1, 0, false);
    copy(set.vobs[1], 1, 1, false);
    for (const char* part : {"VTS_01_1.VOB", "VTS_01_2.VOB", "VTS_01_3.VOB"})
        EXPECT_TRUE(std::filesystem::exists(written(part))) << part;
    EXPECT_FALSE(std::filesystem::exists(written("VTS_01_4.VOB")));

    // The checker walks every VOBU map entry: a navigation pack whose PCI and DSI name its own
    // sector, and whose end address leads to the next entry, across the title's parts.
    const std::string report = runTool(MARL_DVD_CHECK, {folder.path()});
    EXPECT_NE(report.find("\nOK\n"), std::string::npos) << report;
    EXPECT_EQ(report.find("FAIL"), std::string::npos) << report;
    EXPECT_NE(report.find("menu_vobus=" + std::to_string(set.vobs[0].vobus.size())), std::string::npos)
        << report;
}

} // namespace
