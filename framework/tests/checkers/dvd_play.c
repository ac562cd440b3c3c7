/* Plays a disc with libdvdnav the way a set-top player would, to prove its navigation works.
 *
 * Usage: dvd_play <path> <button> [--autostart]
 * Without --autostart: play must reach a nav packet of the title-set menu; activating <button>
 * there must enter title <button>; the end of that title must bring playback back to the menu.
 * With --autostart: play must enter title 1 before any menu nav packet is seen.
 * Prints what happened and "OK", or "FAIL: ..." and exits 1.
 */
#include <dvdnav/dvdnav.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static void logger(void* priv, dvdnav_logger_level_t level, const char* format, va_list args) {
    (void)priv;
    fprintf(stderr, "libdvdnav[%d]: ", (int)level);
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
}

static const dvdnav_logger_cb logcb = {logger};

enum Phase { WANT_MENU, ACTIVATED, IN_TITLE };

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: dvd_play <path> <button> [--autostart]\n");
        return 2;
    }
    int button = atoi(argv[2]);
    int autostart = argc > 3 && strcmp(argv[3], "--autostart") == 0;
    dvdnav_t* nav = NULL;
    if (dvdnav_open2(&nav, NULL, &logcb, argv[1]) != DVDNAV_STATUS_OK) {
        printf("FAIL: dvdnav_open2 failed\n");
        return 1;
    }
    dvdnav_set_readahead_flag(nav, 0);
    dvdnav_set_PGC_positioning_flag(nav, 1);
    uint8_t buf[DVD_VIDEO_LB_LEN];
    enum Phase phase = WANT_MENU;
    int want = autostart ? 1 : button;
    int result = 1;
    for (long blocks = 0; blocks < 400000; ++blocks) {
        int32_t event = 0, len = 0;
        if (dvdnav_get_next_block(nav, buf, &event, &len) != DVDNAV_STATUS_OK) {
            printf("FAIL: dvdnav_get_next_block: %s\n", dvdnav_err_to_string(nav));
            break;
        }
        if (event == DVDNAV_STOP) {
            printf("FAIL: playback stopped\n");
            break;
        }
        if (event == DVDNAV_STILL_FRAME) {
            dvdnav_still_skip(nav);
        } else if (event == DVDNAV_WAIT) {
            dvdnav_wait_skip(nav);
        } else if (event == DVDNAV_VTS_CHANGE) {
            dvdnav_vts_change_event_t* e = (dvdnav_vts_change_event_t*)buf;
            printf("vts change %d -> %d (domain %d -> %d)\n", e->old_vtsN, e->new_vtsN, e->old_domain, e->new_domain);
        } else if (event == DVDNAV_CELL_CHANGE) {
            int32_t title = 0, part = 0;
            dvdnav_current_title_info(nav, &title, &part);
            if ((phase == ACTIVATED || (autostart && phase == WANT_MENU)) && dvdnav_is_domain_vts(nav)) {
                printf("in title %d part %d\n", title, part);
                if (title != want) {
                    printf("FAIL: entered title %d, expected %d\n", title, want);
                    break;
                }
                phase = IN_TITLE;
                if (autostart) {
                    printf("OK\n");
                    result = 0;
                    break;
                }
            }
        } else if (event == DVDNAV_NAV_PACKET && dvdnav_is_domain_vtsm(nav)) {
            if (phase == WANT_MENU) {
                if (autostart) {
                    printf("FAIL: reached the menu before title 1\n");
                    break;
                }
                pci_t* pci = dvdnav_get_current_nav_pci(nav);
                int buttons = pci ? pci->hli.hl_gi.btn_ns : 0;
                if (buttons > 0) {
                    printf("menu reached with %d buttons\n", buttons);
                    if (dvdnav_button_select_and_activate(nav, pci, button) != DVDNAV_STATUS_OK) {
                        printf("FAIL: activating button %d: %s\n", button, dvdnav_err_to_string(nav));
                        break;
                    }
                    phase = ACTIVATED;
                }
            } else if (phase == IN_TITLE) {
                printf("back in the menu\n");
                printf("OK\n");
                result = 0;
                break;
            }
        }
    }
    if (result != 0 && phase != IN_TITLE) printf("FAIL: ended in phase %d\n", (int)phase);
    if (result != 0 && phase == IN_TITLE && !autostart) printf("FAIL: the title did not return to the menu\n");
    dvdnav_close(nav);
    return result;
}
