/* Checks a VIDEO_TS folder (or ISO image) the way a DVD player's reader sees it, with libdvdread.
 *
 * Usage: dvd_check <path> [--no-bup-fallback]
 * Prints one line per title ("title N vts=V ttn=T sector=S chapters=C angles=A") and per title
 * set ("vts V last_sector=.. vtsi_last_sector=.. menu_vobs=.. title_vobs=.. menu_vobus=.. title_vobus=..")
 * and "OK" at the end. Any reader warning that hides a bad IFO, a nav pack not where the VOBU
 * map says, or a VOBU chain that does not link up, makes it print "FAIL: ..." and exit 1.
 */
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int failures = 0;

static void fail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    printf("FAIL: ");
    vprintf(format, args);
    printf("\n");
    va_end(args);
    failures++;
}

/* libdvdread reports damaged tables through the logger and then quietly falls back to the BUP;
 * any of these words means the IFO itself is bad. */
static void logger(void* priv, dvd_logger_level_t level, const char* format, va_list args) {
    (void)priv;
    char line[2048];
    vsnprintf(line, sizeof(line), format, args);
    fprintf(stderr, "libdvdread[%d]: %s\n", (int)level, line);
    if (strstr(line, "CHECK_VALUE failed") || strstr(line, "Invalid IFO") || strstr(line, "Zero check failed") ||
        strstr(line, "ifoRead_"))
        fail("reader: %s", line);
}

static const dvd_logger_cb logcb = {logger};

/* Every entry of a VOBU map must be a nav pack whose DSI names its own sector, and each VOBU's
 * end address must lead to the next entry. */
static void checkVobus(dvd_reader_t* dvd, int vts, dvd_read_domain_t domain, const vobu_admap_t* map,
                       const char* what) {
    if (!map) return;
    int entries = (int)((map->last_byte + 1 - VOBU_ADMAP_SIZE) / 4);
    if (entries <= 0) return;
    dvd_file_t* file = DVDOpenFile(dvd, vts, domain);
    if (!file) {
        fail("vts %d %s: cannot open the VOBs", vts, what);
        return;
    }
    ssize_t blocks = DVDFileSize(file);
    unsigned char block[DVD_VIDEO_LB_LEN];
    for (int i = 0; i < entries; ++i) {
        uint32_t sector = map->vobu_start_sectors[i];
        if ((ssize_t)sector >= blocks || DVDReadBlocks(file, (int)sector, 1, block) != 1) {
            fail("vts %d %s: entry %d, sector %u cannot be read (%zd blocks)", vts, what, i, sector, blocks);
            break;
        }
        if (block[0] != 0 || block[1] != 0 || block[2] != 1 || block[3] != 0xBA || block[41] != 0xBF) {
            fail("vts %d %s: entry %d, sector %u is not a nav pack", vts, what, i, sector);
            break;
        }
        pci_t pci;
        dsi_t dsi;
        navRead_PCI(&pci, block + 0x2D);
        navRead_DSI(&dsi, block + DSI_START_BYTE);
        if (dsi.dsi_gi.nv_pck_lbn != sector) fail("vts %d %s: entry %d dsi lbn %u != %u", vts, what, i, dsi.dsi_gi.nv_pck_lbn, sector);
        if (pci.pci_gi.nv_pck_lbn != sector) fail("vts %d %s: entry %d pci lbn %u != %u", vts, what, i, pci.pci_gi.nv_pck_lbn, sector);
        uint32_t next = sector + dsi.dsi_gi.vobu_ea + 1;
        if (i + 1 < entries && next != map->vobu_start_sectors[i + 1])
            fail("vts %d %s: entry %d ends at %u, next entry is %u", vts, what, i, next, map->vobu_start_sectors[i + 1]);
        if (i + 1 == entries && (ssize_t)next > blocks)
            fail("vts %d %s: last entry ends at %u past %zd blocks", vts, what, next, blocks);
        if (failures > 20) break;
    }
    DVDCloseFile(file);
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: dvd_check <path>\n");
        return 2;
    }
    dvd_reader_t* dvd = DVDOpen2(NULL, &logcb, argv[1]);
    if (!dvd) {
        printf("FAIL: DVDOpen2 failed on %s\n", argv[1]);
        return 1;
    }
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    if (!vmg || !vmg->vmgi_mat || !vmg->tt_srpt) {
        printf("FAIL: ifoOpen(0) failed\n");
        return 1;
    }
    printf("vmg title_sets=%d provider=%.32s first_play=%u last_sector=%u vmgi_last_sector=%u\n",
           vmg->vmgi_mat->vmg_nr_of_title_sets, vmg->vmgi_mat->provider_identifier,
           vmg->vmgi_mat->first_play_pgc, vmg->vmgi_mat->vmg_last_sector, vmg->vmgi_mat->vmgi_last_sector);
    for (int t = 0; t < vmg->tt_srpt->nr_of_srpts; ++t) {
        title_info_t* ti = &vmg->tt_srpt->title[t];
        printf("title %d vts=%d ttn=%d sector=%u chapters=%d angles=%d\n", t + 1, ti->title_set_nr, ti->vts_ttn,
               ti->title_set_sector, ti->nr_of_ptts, ti->nr_of_angles);
    }
    for (int v = 1; v <= vmg->vmgi_mat->vmg_nr_of_title_sets; ++v) {
        ifo_handle_t* vts = ifoOpen(dvd, v);
        if (!vts || !vts->vtsi_mat) {
            fail("ifoOpen(%d) failed", v);
            continue;
        }
        int menuVobus = vts->menu_vobu_admap ? (int)((vts->menu_vobu_admap->last_byte + 1 - VOBU_ADMAP_SIZE) / 4) : 0;
        int titleVobus = vts->vts_vobu_admap ? (int)((vts->vts_vobu_admap->last_byte + 1 - VOBU_ADMAP_SIZE) / 4) : 0;
        printf("vts %d last_sector=%u vtsi_last_sector=%u menu_vobs=%u title_vobs=%u menu_vobus=%d title_vobus=%d\n", v,
               vts->vtsi_mat->vts_last_sector, vts->vtsi_mat->vtsi_last_sector, vts->vtsi_mat->vtsm_vobs,
               vts->vtsi_mat->vtstt_vobs, menuVobus, titleVobus);
        checkVobus(dvd, v, DVD_READ_MENU_VOBS, vts->menu_vobu_admap, "menu");
        checkVobus(dvd, v, DVD_READ_TITLE_VOBS, vts->vts_vobu_admap, "title");
        ifoClose(vts);
    }
    ifoClose(vmg);
    DVDClose(dvd);
    if (failures) return 1;
    printf("OK\n");
    return 0;
}
