// Builders of the tables of a title set's information file (VTS_xx_0.IFO): the information
// management table, the part-of-title search table, the VOBU address map and the time map table.
// Each builder replaces the whole content of the description it is given with the table's root
// group and its children in byte order; it keeps no state, so building twice gives the same tree.
#pragma once

#include "dvd_field.h"

// VTSI_MAT: identifier, end sectors, start sectors of the VOB sets and of every other table of the
// file (the targets of the sector rules that place those tables), and the attribute block.
// 37 children, 824 bytes; no markers, no placement rules.
void createVTSI_MAT(DVDFieldDesc& desc);

// VTS_PTT_SRPT: one pointer per title, each to a single part entry (program chain and program)
// placed after the pointers; the pointers count from the table's first byte, the marker
// "num_titles".
void createVTS_PTT_SRPT(DVDFieldDesc& desc);

// VOBU_ADMAP: the start sector of every VOBU of one VOB set. The table stores no count; its end
// address "last_byte" doubles as one (4n + 3 once the last-byte pass has run). The engine renames
// the root for the menu maps.
void createVTS_VOBU_ADMAP(DVDFieldDesc& desc);

// VTS_TMAPT: one pointer per program chain, each to a time map (time unit and sector offsets)
// placed after the pointers; the pointers count from the table's first byte, the marker "num_pc".
void createVTS_TMAPT(DVDFieldDesc& desc);

// The labels of the title-set attribute block, which the title set's own table and the video
// manager's attribute table declare under the same names and sizes but label differently.
struct TitleSetAttributeTexts {
    const char* videoAttrMenu;
    const char* audioArrayMenu;
    const char* subpicAttr;
    const char* videoAttrTitle;
    const char* numAudioTitle;
    const char* audioArrayTitle;
};

// Appends the 568-byte attribute block (menu and title video, audio and sub-picture attributes,
// multi-channel extension) to a group, in byte order. Attribute words are finished integers from
// the caller; nothing here interprets their bits.
void appendTitleSetAttributes(DVDFieldDesc& group, const TitleSetAttributeTexts& texts);
