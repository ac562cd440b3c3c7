// Table builders of program chains and of the tables that hold them: the program chain (PGC),
// the menu and title PGC information tables (PGCI_UT, PGCIT) and the cell address table (C_ADT)
// of the DVD-Video format. Each builder replaces the whole content of the description it is
// given and keeps no state. No rule refers to a root's name, so the engine may rename a root
// ("vmgm_pgci_ut", "vtsm_c_adt", "vmgm_c_adt") and it lays out the same.
#pragma once

#include "dvd_field.h"

// Root "pgc": the 236-byte header and the command table; with full set also the program map
// and the cell playback and cell position tables. The tables are placed after the header by
// byte offsets counted from the marker "marked_padding".
void createPGC(DVDFieldDesc& desc, bool full);
void createPGCSimple(DVDFieldDesc& desc);
void createPGCComplex(DVDFieldDesc& desc);

// Root "vtsm_pgci_ut": language units ("lu_array" of "vtsm_lu"), each with its menu program
// chains ("vtsm_lu.pgc_array" of entries holding a full "pgc"), stored inside the table.
void createVTSM_PGCI_UT(DVDFieldDesc& desc);

// Root "vts_pgci_ut": one search pointer per title program chain ("vts_chains" of "pcu"
// entries holding a full "pgc"), the chains stored inside the table.
void createVTS_PGCI_UT(DVDFieldDesc& desc);

// Root "vts_c_adt": the counted array "cells" of 12-byte cell addresses.
void createVTS_C_ADT(DVDFieldDesc& desc);
