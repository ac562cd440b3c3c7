#include "dvd_tables_pgc.h"

namespace {

// The four tables of a program chain count their start bytes from the chain's first byte.
const char* const kChainBase = "marked_padding";

DVDFieldDesc commandArray(const char* name, const char* description, const char* count) {
    // Each entry is one 64-bit navigation command.
    return DVDFieldDesc::arrayField(name, description, ArraySize(count),
                                    DVDFieldDesc::intField(8, "command", "PGC Command"));
}

DVDFieldDesc commandTable() {
    DVDFieldDesc table = DVDFieldDesc::fieldsField("command_table", "Command Table");
    table.addIntField(2, "no_pre_commands", "Number of pre-commands");
    table.addIntField(2, "no_post_commands", "Number of post-commands");
    table.addIntField(2, "no_cell_commands", "Number of cell commands");
    table.addIntField(2, "last_byte", "End byte address of command table");
    table.addField(commandArray("pre_commands", "Pre Commands", "no_pre_commands"));
    table.addField(commandArray("post_commands", "Post Commands", "no_post_commands"));
    table.addField(commandArray("cell_commands", "Cell Commands", "no_cell_commands"));
    return table;
}

DVDFieldDesc cellPlayback() {
    DVDFieldDesc cell = DVDFieldDesc::fieldsField("playback", "PGC cell playback");
    cell.addIntField(1, "cell_type", "Cell type");
    cell.addIntField(1, "restricted_flag", "Restricted flag");
    cell.addIntField(1, "cell_still_time", "Cell still time in seconds");
    cell.addIntField(1, "cell_command_at_end", "Cell command number to execute at end");
    cell.addIntField(4, "playback_time", "Cell playback time");
    cell.addIntField(4, "entry_sector", "Entry point sector address");
    cell.addIntField(4, "first_interleaving_vobu_end_sector", "First interleaving VOBU end sector address");
    cell.addIntField(4, "start_sector_last_vobu", "Start sector address of last VOBU ");
    cell.addIntField(4, "last_sector", "Last sector address");
    return cell;
}

DVDFieldDesc cellPosition() {
    DVDFieldDesc cell = DVDFieldDesc::fieldsField("cell_position", "PGC cell position");
    cell.addIntField(2, "vob_id", "VOB id");
    cell.addPaddingField(1);
    cell.addIntField(1, "cell_id", "Cell id");
    return cell;
}

DVDOffset chainTable(const char* startByte) {
    return DVDOffset(startByte, kChainBase, OffsetByte, false);
}

} // namespace

void createPGC(DVDFieldDesc& desc, bool full) {
    desc = DVDFieldDesc::fieldsField("pgc", "Program Chain");
    desc.addIntField(2, kChainBase, "Marked Padding")->marker = true;
    desc.addIntField(1, "num_programs", "Number of programs in this PGC");
    desc.addIntField(1, "num_cells", "Number of cells in this PGC");
    desc.addIntField(4, "playback_time", "Playback time");
    desc.addIntField(4, "prohibited", "Prohibited operations");
    desc.addArrayField("audio_status_array", "Audio Status Array", 8,
                       DVDFieldDesc::intField(2, "", "Audio stream status"));
    desc.addArrayField("subpic_status_array", "Sub Picture Status Array", 32,
                       DVDFieldDesc::intField(4, "subpic_status", "Sub-picture stream status"));
    desc.addIntField(2, "next_pgc", "Next PGC number");
    desc.addIntField(2, "prev_pgc", "Previous PGC number");
    desc.addIntField(2, "goup_pgc", "GoUp PGC number");
    desc.addIntField(1, "still_time", "Still time in seconds");
    desc.addIntField(1, "playback_mode", "Program playback mode");
    // Sub-picture palette entries are 0x00YYCrCb: video black until the engine sets the colours.
    DVDFieldDesc color = DVDFieldDesc::intField(4, "color", "Color");
    color.defaultValue = 0x108080;
    desc.addArrayField("color_array", "Color Array", 16, color);
    desc.addIntField(2, "start_byte_command_table", "Start byte of PGC command table");
    desc.addIntField(2, "start_byte_program_map", "Start byte of PGC program map");
    desc.addIntField(2, "start_byte_playback", "Start byte of PGC cell playback information");
    desc.addIntField(2, "start_byte_cell_position", "Start byte of PGC cell position information");

    desc.addField(commandTable(), chainTable("start_byte_command_table"));
    if (!full) return;

    // One entry-cell byte per program; the cell tables after it start on an even byte.
    ArraySize programs("num_programs");
    programs.alignment = 2;
    desc.addArrayField("program_map", "Program map", programs,
                       DVDFieldDesc::intField(1, "entry_cell", "Entry Cell for Program"),
                       chainTable("start_byte_program_map"));
    // Both cell tables store their count in num_cells; the cell position table comes last, so
    // its count is the one that stays.
    desc.addArrayField("playback", "Playback Array", ArraySize("num_cells"), cellPlayback(),
                       chainTable("start_byte_playback"));
    desc.addArrayField("cell_position", "Cell Position Array", ArraySize("num_cells"), cellPosition(),
                       chainTable("start_byte_cell_position"));
}

void createPGCSimple(DVDFieldDesc& desc) {
    createPGC(desc, false);
}

void createPGCComplex(DVDFieldDesc& desc) {
    createPGC(desc, true);
}

void createVTSM_PGCI_UT(DVDFieldDesc& desc) {
    desc = DVDFieldDesc::fieldsField("vtsm_pgci_ut", "Video Title Set Menu Program Chain Unit");
    desc.addIntField(2, "num_lu", "Number of Language Units")->marker = true;
    desc.addPaddingField(2);
    desc.addIntField(4, "last_byte", "Last byte of last PGC in last LU");

    DVDFieldDesc luEntry = DVDFieldDesc::fieldsField("vtsm_lu_entry", "VTSM_LU (Language Unit) Entry");
    luEntry.addIntField(2, "language_code", "ISO639 Language Code");
    // An integer, not padding: it is written from its value and read back into it.
    luEntry.addIntField(1, "", "reserved for language code extension");
    luEntry.addIntField(1, "menu_flags", "Menu existence flags");
    luEntry.addIntField(4, "lu_offset", "offset to VTSM_LU");

    DVDFieldDesc lu = DVDFieldDesc::fieldsField("vtsm_lu", "VTSM_LU (Language Unit)");
    lu.addIntField(2, "num_chains", "Number of Program Chains")->marker = true;
    lu.addPaddingField(2);
    lu.addIntField(4, "last_byte", "last byte of last PGC in this LU");

    DVDFieldDesc pgcEntry = DVDFieldDesc::fieldsField("vtsm_pgc_entry", "VTSM_PGC Entry");
    pgcEntry.addIntField(1, "category_title_num", "Category mask bit and title number");
    pgcEntry.addIntField(1, "category", "Category");
    pgcEntry.addIntField(2, "parental_mask", "Parental id mask");
    pgcEntry.addIntField(4, "pgc_offset", "Offset to VTSM_PGC, relative to VTSM_LU");
    DVDFieldDesc pgc;
    createPGC(pgc, true);
    pgcEntry.addField(pgc, DVDOffset("pgc_offset", "num_chains", OffsetByte, true));

    lu.addArrayField("pgc_array", "PGC Array", ArraySize("num_chains"), pgcEntry);
    luEntry.addField(lu, DVDOffset("lu_offset", "num_lu", OffsetByte, true));
    desc.addArrayField("lu_array", "LU Array", ArraySize("num_lu"), luEntry);
}

void createVTS_PGCI_UT(DVDFieldDesc& desc) {
    desc = DVDFieldDesc::fieldsField("vts_pgci_ut", "Video Title Set Program Chain Unit");
    desc.addIntField(2, "num_vts", "Number of video title set program chains")->marker = true;
    desc.addPaddingField(2);
    desc.addIntField(4, "last_byte", "Address of last byte (length of table-1)");

    DVDFieldDesc unit = DVDFieldDesc::fieldsField("pcu", "Program Chain Unit");
    unit.addField(DVDFieldDesc::intField(1, "category_title_num", "Category mask bit and title number"));
    unit.addField(DVDFieldDesc::intField(1, "category", "Category"));
    unit.addField(DVDFieldDesc::intField(2, "parental_mask", "Parental id mask"));
    unit.addField(DVDFieldDesc::intField(4, "start_byte_pgc", "Start byte to VTS program chain PGC"));
    DVDFieldDesc pgc;
    createPGC(pgc, true);
    unit.addField(pgc, DVDOffset("start_byte_pgc", "num_vts", OffsetByte, true));

    desc.addArrayField("vts_chains", "VTS Program Chains", ArraySize("num_vts"), unit);
}

void createVTS_C_ADT(DVDFieldDesc& desc) {
    desc = DVDFieldDesc::fieldsField("vts_c_adt", "Video Title Set Cell Address");
    // Counts the cell entries, although its description speaks of VOB ids; players read exactly
    // this many entries, and the two agree when every VOB holds one cell.
    desc.addIntField(2, "num_vobs", "Number of VOB ids in VTS_VOBS");
    desc.addPaddingField(2);
    desc.addIntField(4, "last_byte", "Address of last byte (length of table-1)");

    DVDFieldDesc cell = DVDFieldDesc::fieldsField("cell", "Cell");
    cell.addIntField(2, "vob_id", "VOB id");
    cell.addIntField(1, "cell_id", "Cell id");
    cell.addPaddingField(1);
    cell.addIntField(4, "start_sector", "Start sector of this cell");
    // The cell's last sector itself: a cell of s sectors from a ends at a + s - 1.
    cell.addIntField(4, "end_sector", "End sector of this cell");
    desc.addArrayField("cells", "Cell Array", ArraySize("num_vobs"), cell);
}
