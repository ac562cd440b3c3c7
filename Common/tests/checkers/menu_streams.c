/* What libdvdread's ifoOpen reads of every title set's menu and title streams.
 *
 * Usage: menu_streams <path>
 * Prints one line per title set: "vts V menu_audio=A menu_aspect=M title_audio=T title_aspect=S",
 * aspect 3 being 16:9 and 0 4:3, and exits 1 when the disc or an IFO cannot be opened.
 */
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <stdio.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: menu_streams <path>\n");
        return 2;
    }
    dvd_reader_t* dvd = DVDOpen(argv[1]);
    if (!dvd) {
        printf("FAIL: DVDOpen failed on %s\n", argv[1]);
        return 1;
    }
    ifo_handle_t* vmg = ifoOpen(dvd, 0);
    if (!vmg || !vmg->vmgi_mat) {
        printf("FAIL: ifoOpen(0) failed\n");
        return 1;
    }
    int result = 0;
    for (int v = 1; v <= vmg->vmgi_mat->vmg_nr_of_title_sets; ++v) {
        ifo_handle_t* vts = ifoOpen(dvd, v);
        if (!vts || !vts->vtsi_mat) {
            printf("FAIL: ifoOpen(%d) failed\n", v);
            result = 1;
            continue;
        }
        const vtsi_mat_t* mat = vts->vtsi_mat;
        printf("vts %d menu_audio=%d menu_aspect=%d title_audio=%d title_aspect=%d\n", v,
               mat->nr_of_vtsm_audio_streams, mat->vtsm_video_attr.display_aspect_ratio,
               mat->nr_of_vts_audio_streams, mat->vts_video_attr.display_aspect_ratio);
        ifoClose(vts);
    }
    ifoClose(vmg);
    DVDClose(dvd);
    return result;
}
