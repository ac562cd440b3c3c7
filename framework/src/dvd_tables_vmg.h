// Table builders of the video manager's own tables in "VIDEO_TS.IFO": the information management
// table (VMGI_MAT) and the title search pointer table (TT_SRPT) of the DVD-Video format.
// Each builder replaces the whole content of the description it is given and keeps no state.
#pragma once

#include "dvd_field.h"

// Root "vmgm_mat": the table at byte 0 of the video manager's file. The engine adds the
// first-play program chain to it (byte rule on "first_play_start") and points its sector
// fields at the other tables.
void createVMGM_MAT(DVDFieldDesc& desc);

// Root "vmg_ptt_srpt": an 8-byte header and the counted array "titles" of 12-byte entries.
void createVMG_PTT_SRPT(DVDFieldDesc& desc);
