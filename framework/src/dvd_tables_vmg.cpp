#include "dvd_tables_vmg.h"

#include <vector>

namespace {

DVDFieldDesc withDefault(DVDFieldDesc field, uint64_t value) {
    field.defaultValue = value;
    return field;
}

} // namespace

void createVMGM_MAT(DVDFieldDesc& desc) {
    desc = DVDFieldDesc::fieldsField("vmgm_mat", "Video Manager Info Management Table");
    desc.addStringField(12, "", "Video Manager Identifier")->defaultString = "DVDVIDEO-VMG";
    desc.addIntField(4, "last_sector_vmg", "Last sector of VMG");
    desc.addPaddingField(12);
    desc.addIntField(4, "last_sector_vmgi", "Last sector of VMGI");
    desc.addIntField(2, "dvd_spec", "DVD Specifications version")->defaultValue = 0x11;
    desc.addIntField(4, "", "VMG Category and Mask for Regional Codes");
    desc.addIntField(2, "", "Number of volumes of this DVD")->defaultValue = 1;
    desc.addIntField(2, "", "Current volume")->defaultValue = 1;
    desc.addIntField(1, "", "Disc side")->defaultValue = 1;
    desc.addPaddingField(19);
    desc.addIntField(2, "num_vts", "Number of video title sets");
    desc.addStringField(32, "provider_id", "Provider ID")->defaultString = "Marlovex";
    desc.addIntField(8, "", "VMG Pos Code");
    desc.addPaddingField(24);
    desc.addIntField(4, "last_byte", "End byte address of VMGI_MAT");
    // The first-play chain, placed by a byte rule without a base, lands at 0x400.
    desc.addIntField(4, "first_play_start", "First-Play PGC Start Byte")->defaultValue = 1024;
    desc.addPaddingField(56);
    desc.addIntField(4, "sector_vmgm_vobs", "Start sector of VMGM_VOBS");
    desc.addIntField(4, "sector_vmg_ptt_srpt", "Start sector of VMG_PTT_SRPT");
    desc.addIntField(4, "sector_vmgm_pgci_ut", "Start sector of VMGM_PGCI_UT");
    desc.addIntField(4, "sector_vmg_ptl_mait", "Start sector of VMG_PTL_MAIT");
    desc.addIntField(4, "sector_vmg_vts_atrt", "Start sector of VMG_VTS_ATRT");
    desc.addIntField(4, "sector_vmg_txtdt_mg", "Start sector of VMG_TXTDT_MG");
    desc.addIntField(4, "sector_vmgm_c_adt", "Start sector of VMGM_C_ADT");
    desc.addIntField(4, "sector_vmgm_vobu_admap", "Start sector of VMGM_VOBU_ADMAP");
    desc.addPaddingField(32);
    desc.addIntField(2, "", "Video attributes of VMGM_VOBS");
    desc.addPaddingField(1);
    desc.addIntField(1, "", "Number of audio streams in VMGM_VOBS");
    // Always eight 8-byte attribute slots, whatever the stream count says.
    desc.addArrayField("", "Audio Array", 8, DVDFieldDesc::intField(8, "", "VMGM Audio 1 attributes"));
    desc.addPaddingField(17);
    desc.addIntField(1, "", "Number of sub-picture streams in VMGM_VOBS");
    desc.addIntField(6, "", "VMGM Sub-picture 1 attributes");
}

void createVMG_PTT_SRPT(DVDFieldDesc& desc) {
    // Built from lists, so neither group records a placement rule.
    std::vector<DVDFieldDesc> fields;
    fields.push_back(withDefault(DVDFieldDesc::intField(1, "playback_type", "Playback type"), 0x3F));
    fields.push_back(withDefault(DVDFieldDesc::intField(1, "num_angles", "Number of video angles"), 1));
    fields.push_back(withDefault(DVDFieldDesc::intField(2, "num_chapters", "Number of chapters"), 1));
    fields.push_back(withDefault(DVDFieldDesc::intField(2, "parental_mask", "Parental management mask"), 0));
    fields.push_back(DVDFieldDesc::intField(1, "video_title_set", "Video title set having this video title"));
    fields.push_back(DVDFieldDesc::intField(1, "title_number", "Title number"));
    fields.push_back(DVDFieldDesc::intField(4, "sector_address", "Video title set sector address"));
    DVDFieldDesc title = DVDFieldDesc::fieldsField("Title", "Title", fields);

    fields.clear();
    fields.push_back(DVDFieldDesc::intField(2, "num_titles", "Number of titles"));
    fields.push_back(DVDFieldDesc::paddingField(2));
    fields.push_back(DVDFieldDesc::intField(4, "last_byte", "Address of last byte (length of table-1)"));
    fields.push_back(DVDFieldDesc::arrayField("titles", "Titles", ArraySize("num_titles"), title));
    desc = DVDFieldDesc::fieldsField("vmg_ptt_srpt", "Video Manager Part-Of-Title Search", fields);
}
