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

class VOBCopyTest : public testing::Test {
protected:
    VOBCopyTest() : manager(folder.path().c_str()) { videoTS = manager.createDirectory("VIDEO_TS"); }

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
    DVDButton& addButton(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        DVDButton& b = dvd.addMenuButton(1);
        b.colour = 1;
        b.x0 = x0, b.y0 = y0, b.x1 = x1, b.y1 = y1;
        b.command = 0x7100000F00010000ull + dvd.getMenuButtonCount(1);
        return b;
    }
    void copy(VOBFile& vob, int vts, int part) {
        dvd.analyseVOB(vob, vob.format == kMovieFormatNTSC ? 30.0 : 25.0);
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

    // ffmpeg's sub-picture decoder draws stream 0 exactly where the image has a highlight pixel
    // inside the rectangle, and stream 1 the same rows squeezed into the letterbox picture.
    const HighlightImage image = highlight.image();
    const auto shown = [&](int stream, int x, int y) {
        if (stream == 0) return x >= 85 && x < 615 && y >= 85 && y < 415 && image.pixelValue(x, y) != 0;
        const int top = 85 * 3 / 4 + 60, rows = 330 * 3 / 4;
        return x >= 85 && x < 615 && y >= top && y < top + rows &&
               image.pixelValue(x, 85 + 4 * (y - top) / 3) != 0;
    };
    for (int stream = 0; stream < 2; ++stream) {
        SCOPED_TRACE("sub-picture stream " + std::to_string(stream));
        const Bytes frame = renderedSubPicture(path, stream, folder.path("sub.rgba"));
        ASSERT_EQ(frame.size(), 720u * 480 * 4);
        int wrong = 0;
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 720; ++x)
                wrong += (frame[(static_cast<size_t>(y) * 720 + x) * 4 + 3] != 0) != shown(stream, x, y);
        EXPECT_EQ(wrong, 0) << "pixels drawn differently from the highlight image";
    }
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
            TempFolder scratch;
            JXFileManagerStd files(scratch.path().c_str());
            auto dir = files.createDirectory("VIDEO_TS");
            DVD engine(nullptr);
            auto file = fileFor(synthetic(scratch.path("in.vob"), 3, 2, withPTS));
            engine.addMenuVOB(1, file, kMovieFormatNTSC, kMovieRatio16x9, kMovieSize720, kMovieAudioAC3,
                              kMovieSampleRate48k);
            VOBFile& vob = engine.videoTitleSets[0].vobs[0];
            attachUnit(vob, length, 1);
            attachUnit(vob, 2016 + 2024 - length % 2024, 2); // a second unit, stream 0x21
            engine.analyseVOB(vob, 30.0);
            auto source = fileFor(vob.path);
            engine.copyVOB(vob, source, 1, 0, files, *dir);

            const Bytes in = readFileBytes(vob.path);
            const Bytes out = readFileBytes(scratch.path("VIDEO_TS/VTS_01_0.VOB"));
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
                    if (pack.pts) EXPECT_EQ(*pack.pts, withPTS ? 90000u : 0u);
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
        runTool("ffprobe", {"-v", "error", "-select_streams", "s", "-show_entries",
                            "packet=pts,size", "-of", "csv=p=0", written("VTS_01_0.VOB")});
    std::vector<std::string> lines;
    std::istringstream text(packets);
    for (std::string line; std::getline(text, line);)
        if (!line.empty()) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u) << packets;
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines[0], "90000,2016");
    EXPECT_EQ(lines[1], "90000,5000");
}

} // namespace
