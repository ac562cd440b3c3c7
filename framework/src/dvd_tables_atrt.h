// Builder of the video manager's title-set attribute table (VMG_VTS_ATRT of VIDEO_TS.IFO): for
// every title set, the attributes of its menu and title streams, so that a player learns them
// without opening the title set's own information file.
#pragma once

#include "dvd_field.h"

// A header, one start offset per title set and, placed after them, one 776-byte attribute table
// per title set whose bytes 8 to 575 repeat the attribute block of the title set's VTSI_MAT. The
// offsets count from the table's first byte, the marker "num_vts". Replaces the whole content of
// the description; keeps no state.
void createVMG_VTS_ATRT(DVDFieldDesc& desc);
