// The navigation packs we write, read back by libdvdread's own NAV pack parser, which also
// checks them the way players rely on: its "CHECK_VALUE failed" lines. Older libdvdread prints
// them on standard error, 6.1 on standard output, so both are watched.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <dvdread/nav_read.h>
}

#include "datawriter.h"
#include "dvd_button.h"
#include "dvd_field_io.h"
#include "dvd_nav.h"
#include "playback_time.h"

namespace {

constexpr const char* kCheckFailed = "CHECK_VALUE failed";
constexpr int kPacketBytes = 1024; // more than either parser reads after the substream id

std::vector<uint8_t> writePacket(DVDField& root) {
    DVDFieldIO io;
    io.setOffsets(root, 0);
    std::vector<uint8_t> packet(kPacketBytes, 0);
    JXWriter writer(packet.data());
    io.writeField(writer, root);
    return packet;
}

// libdvdread's complaints about a packet; empty when it found nothing wrong.
template <typename T>
std::string parse(void (*reader)(T*, unsigned char*), T* out, std::vector<uint8_t>& packet) {
    std::memset(out, 0, sizeof(T));
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    reader(out, packet.data());
    std::string complaints = testing::internal::GetCapturedStderr();
    complaints += testing::internal::GetCapturedStdout();
    return complaints;
}

struct Menu {
    unsigned buttonMode; // btn_md
    int groups;
    std::vector<DVDButton> buttons;
};

std::vector<DVDButton> threeButtons() {
    std::vector<DVDButton> buttons(3, DVDButton{});
    for (int i = 0; i < 3; ++i) {
        DVDButton& b = buttons[i];
        b.colour = static_cast<uint32_t>(i + 1);
        b.x0 = 100 + 200 * static_cast<uint32_t>(i);
        b.x1 = b.x0 + 150;
        b.y0 = 300;
        b.y1 = 380 + static_cast<uint32_t>(i);
        b.up = b.down = static_cast<uint8_t>(i + 1);
        b.left = static_cast<uint8_t>(i == 0 ? 3 : i);
        b.right = static_cast<uint8_t>(i == 2 ? 1 : i + 2);
        b.command = 0x7101000F0002000D + static_cast<uint64_t>(i);
        b.autoAction = i == 1;
    }
    return buttons;
}

// A menu NAV pack as the authoring engine fills it: with two groups, group 2 (entries 18 on)
// holds the same buttons moved into the letterbox area.
DVDField menuPCI(const Menu& menu, bool ntsc) {
    using namespace PCIField;
    DVDFieldDesc desc;
    createPCI(desc);
    DVDField pci(desc, true);
    pci.setNamedInt(kSectorNum, 0x12345);
    pci.setNamedInt(kVobuStartTime, 0x1000);
    pci.setNamedInt(kVobuEndTime, 0x2A30);
    pci.setNamedInt(kPlaybackTime, PlaybackTime(3723.5, 30).bcd);
    pci.setNamedInt(kHighlightStatus, 1);
    pci.setNamedInt(kHighlightStart, 0x1000);
    pci.setNamedInt(kHighlightEnd, 0xFFFFFFFF);
    pci.setNamedInt(kButtonSelectEnd, 0xFFFFFFFF);
    pci.setNamedInt(kButtonMode, menu.buttonMode);
    pci.setNamedInt(kButtonStart, 1);
    pci.setNamedInt(kButtonCount, menu.buttons.size());
    pci.setNamedInt(kNumericButtonCount, menu.buttons.size());
    pci.setNamedInt(kColour1, 0x11223344AABBCCDD);
    pci.setNamedInt(kColour2, 0x5566778899000102);
    pci.setNamedInt(kColour3, 0x0F0E0D0CF0E0D0C0);
    const int perGroup = kButtonEntries / menu.groups;
    for (int g = 0; g < menu.groups; ++g)
        for (size_t k = 0; k < menu.buttons.size(); ++k)
            *pci.getNamedArrayValue(kButtons, g * perGroup + static_cast<int>(k)) =
                menu.buttons[k].toField(ntsc, g);
    return pci;
}

TEST(NavPackDvdread, PCIReadsBackWithItsButtons) {
    struct Case {
        const char* name;
        Menu menu;
        int btngrNs;
        int displayTypes[3];
    } cases[] = {
        {"no buttons", {0, 1, {}}, 0, {0, 0, 0}},
        {"one group", {0x1000, 1, threeButtons()}, 1, {0, 0, 0}},
        {"wide and letterbox", {0x2120, 2, threeButtons()}, 2, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Menu menu = c.menu;
        DVDField pci = menuPCI(menu, true);
        if (menu.buttons.empty()) pci.setNamedInt(PCIField::kHighlightStatus, 0);
        std::vector<uint8_t> packet = writePacket(pci);
        pci_t read;
        EXPECT_EQ(parse(navRead_PCI, &read, packet).find(kCheckFailed), std::string::npos);

        EXPECT_EQ(read.pci_gi.nv_pck_lbn, 0x12345u);
        EXPECT_EQ(read.pci_gi.vobu_s_ptm, 0x1000u);
        EXPECT_EQ(read.pci_gi.vobu_e_ptm, 0x2A30u);
        EXPECT_EQ(read.pci_gi.e_eltm.hour, 0x01);
        EXPECT_EQ(read.pci_gi.e_eltm.minute, 0x02);
        EXPECT_EQ(read.pci_gi.e_eltm.second, 0x03);
        EXPECT_EQ(read.pci_gi.e_eltm.frame_u, 0xD4); // 30 fps, frame 14

        const hl_gi_t& gi = read.hli.hl_gi;
        EXPECT_EQ(gi.hli_ss, menu.buttons.empty() ? 0 : 1);
        EXPECT_EQ(static_cast<int>(gi.btngr_ns), c.btngrNs);
        EXPECT_EQ(static_cast<int>(gi.btngr1_dsp_ty), c.displayTypes[0]);
        EXPECT_EQ(static_cast<int>(gi.btngr2_dsp_ty), c.displayTypes[1]);
        EXPECT_EQ(static_cast<int>(gi.btngr3_dsp_ty), c.displayTypes[2]);
        EXPECT_EQ(gi.btn_ofn, 1);
        EXPECT_EQ(gi.btn_ns, menu.buttons.size());
        EXPECT_EQ(gi.nsl_btn_ns, menu.buttons.size());

        EXPECT_EQ(read.hli.btn_colit.btn_coli[0][0], 0x11223344u);
        EXPECT_EQ(read.hli.btn_colit.btn_coli[0][1], 0xAABBCCDDu);
        EXPECT_EQ(read.hli.btn_colit.btn_coli[1][0], 0x55667788u);
        EXPECT_EQ(read.hli.btn_colit.btn_coli[1][1], 0x99000102u);
        EXPECT_EQ(read.hli.btn_colit.btn_coli[2][0], 0x0F0E0D0Cu);
        EXPECT_EQ(read.hli.btn_colit.btn_coli[2][1], 0xF0E0D0C0u);

        const int perGroup = 36 / menu.groups;
        for (int g = 0; g < menu.groups; ++g) {
            for (size_t k = 0; k < menu.buttons.size(); ++k) {
                SCOPED_TRACE("group " + std::to_string(g) + " button " + std::to_string(k));
                const DVDButton& b = menu.buttons[k];
                const btni_t& e = read.hli.btnit[g * perGroup + static_cast<int>(k)];
                EXPECT_EQ(e.btn_coln, b.colour);
                EXPECT_EQ(e.x_start, b.x0);
                EXPECT_EQ(e.x_end, b.x1);
                // Group 2 is the letterbox copy: 3/4 height, 60 lines down on NTSC.
                EXPECT_EQ(e.y_start, g == 0 ? b.y0 : b.y0 * 3 / 4 + 60);
                EXPECT_EQ(e.y_end, g == 0 ? b.y1 : b.y1 * 3 / 4 + 60);
                EXPECT_EQ(e.auto_action_mode, b.autoAction ? 1u : 0u);
                EXPECT_EQ(e.up, b.up);
                EXPECT_EQ(e.down, b.down);
                EXPECT_EQ(e.left, b.left);
                EXPECT_EQ(e.right, b.right);
                for (int i = 0; i < 8; ++i)
                    EXPECT_EQ(e.cmd.bytes[i], static_cast<uint8_t>(b.command >> (56 - 8 * i))) << i;
            }
        }
    }
}

TEST(NavPackDvdread, ItsChecksSeeABrokenPCI) {
    // The judge must be awake: a neighbour past the button count is what players trip on.
    Menu menu{0x1000, 1, threeButtons()};
    menu.buttons[1].down = 9;
    DVDField pci = menuPCI(menu, false);
    std::vector<uint8_t> packet = writePacket(pci);
    pci_t read;
    EXPECT_NE(parse(navRead_PCI, &read, packet).find(kCheckFailed), std::string::npos);
}

TEST(NavPackDvdread, DSIReadsBack) {
    using namespace DSIField;
    DVDFieldDesc desc;
    createDSI(desc);
    DVDField dsi(desc, true);
    dsi.setNamedInt(kTimestamp, 0x00ABCDEF);
    dsi.setNamedInt(kSectorNum, 0x00012345);
    dsi.setNamedInt(kVobuEnd, 0x1F3);
    dsi.setNamedInt(kFirstRefEnd, 0x21);
    dsi.setNamedInt(kSecondRefEnd, 0x42);
    dsi.setNamedInt(kThirdRefEnd, 0x63);
    dsi.setNamedInt(kVobId, 0x0102);
    dsi.setNamedInt(kCellId, 7);
    dsi.setNamedInt(kPlaybackTime, PlaybackTime(61.0, 25).bcd);
    dsi.setNamedInt(kVobFirstPtm, 0x2BF20);
    dsi.setNamedInt(kVobLastPtm, 0x7FFFFFFF);
    dsi.setNamedInt(kNextVideo, 0x80000011);
    dsi.setNamedInt(kNextVobu, 0x80000012);
    dsi.setNamedInt(kPreviousVobu, 0x80000013);
    dsi.setNamedInt(kPreviousVideo, 0xBFFFFFFF);
    for (int i = 0; i < kSearchEntries; ++i) {
        dsi.getNamedArrayValue(kForward, i)->value = 0x40000000 + i;
        dsi.getNamedArrayValue(kBackward, i)->value = 0x80000100 + i;
    }
    for (int i = 0; i < 8; ++i)
        dsi.getNamedArrayValue(kAudioSync, i)->value = 0x100 + i;
    for (int i = 0; i < 32; ++i)
        dsi.getNamedArrayValue(kSubpictureSync, i)->value = 0x1000 + i;

    std::vector<uint8_t> packet = writePacket(dsi);
    dsi_t read;
    EXPECT_EQ(parse(navRead_DSI, &read, packet).find(kCheckFailed), std::string::npos);

    EXPECT_EQ(read.dsi_gi.nv_pck_scr, 0x00ABCDEFu);
    EXPECT_EQ(read.dsi_gi.nv_pck_lbn, 0x00012345u);
    EXPECT_EQ(read.dsi_gi.vobu_ea, 0x1F3u);
    EXPECT_EQ(read.dsi_gi.vobu_1stref_ea, 0x21u);
    EXPECT_EQ(read.dsi_gi.vobu_2ndref_ea, 0x42u);
    EXPECT_EQ(read.dsi_gi.vobu_3rdref_ea, 0x63u);
    EXPECT_EQ(read.dsi_gi.vobu_vob_idn, 0x0102);
    EXPECT_EQ(read.dsi_gi.vobu_c_idn, 7);
    EXPECT_EQ(read.dsi_gi.c_eltm.hour, 0x00);
    EXPECT_EQ(read.dsi_gi.c_eltm.minute, 0x01);
    EXPECT_EQ(read.dsi_gi.c_eltm.second, 0x01);
    EXPECT_EQ(read.dsi_gi.c_eltm.frame_u, 0x40);
    EXPECT_EQ(read.sml_pbi.vob_v_s_s_ptm, 0x2BF20u);
    EXPECT_EQ(read.sml_pbi.vob_v_e_e_ptm, 0x7FFFFFFFu);

    EXPECT_EQ(read.vobu_sri.next_video, 0x80000011u);
    EXPECT_EQ(read.vobu_sri.next_vobu, 0x80000012u);
    EXPECT_EQ(read.vobu_sri.prev_vobu, 0x80000013u);
    EXPECT_EQ(read.vobu_sri.prev_video, 0xBFFFFFFFu);
    for (int i = 0; i < kSearchEntries; ++i) {
        EXPECT_EQ(read.vobu_sri.fwda[i], 0x40000000u + i) << i;
        EXPECT_EQ(read.vobu_sri.bwda[i], 0x80000100u + i) << i;
    }
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(read.synci.a_synca[i], 0x100 + i) << i;
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(read.synci.sp_synca[i], 0x1000u + i) << i;
}

} // namespace
