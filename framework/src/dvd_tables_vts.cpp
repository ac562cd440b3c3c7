#include "dvd_tables_vts.h"

namespace {

// Version 1.1 of the DVD-Video format, as the video manager's table declares it. libdvdread does
// not check the title set's copy; 1.1 keeps the two files of a disc consistent.
constexpr uint64_t kSpecVersion = 0x0011;

// The information file's own end address, as players expect it: the table is one sector long.
constexpr uint64_t kVtsiMatEndByte = 2047;

const TitleSetAttributeTexts kVtsiMatAttributeTexts = {
    "Video attributes of VTSM_VOBS", "VTSM Audio attributes array",          "VTSM Sub-picture 1 attributes",
    "Video attributes of VTST_VOBS", "Number of audio streams in VTST_VOBS", "VTST Audio attributes array",
};

} // namespace

void appendTitleSetAttributes(DVDFieldDesc& group, const TitleSetAttributeTexts& texts) {
    group.addIntField(2, "video_attr_menu", texts.videoAttrMenu, noOffset());
    group.addPaddingField(1, noOffset());
    group.addIntField(1, "num_audio_menu", "Number of audio streams in VTSM_VOBS", noOffset());
    group.addArrayField("audio_array_menu", texts.audioArrayMenu, 8,
                        DVDFieldDesc::intField(8, "audio_attr", "VTSM Audio attributes"), noOffset());
    group.addPaddingField(17, noOffset());
    group.addIntField(1, "num_subpic_menu", "Number of sub-picture streams in VTSM_VOBS", noOffset());
    group.addIntField(6, "subpic_attr", texts.subpicAttr, noOffset());
    group.addPaddingField(164, noOffset());
    group.addIntField(2, "video_attr_title", texts.videoAttrTitle, noOffset());
    group.addPaddingField(1, noOffset());
    group.addIntField(1, "num_audio_title", texts.numAudioTitle, noOffset());
    group.addArrayField("audio_array_title", texts.audioArrayTitle, 8,
                        DVDFieldDesc::intField(8, "audio_attr", "VTST Audio attributes"), noOffset());
    group.addPaddingField(17, noOffset());
    group.addIntField(1, "num_subpic_title", "Number of sub-picture streams in VTST_VOBS", noOffset());
    group.addArrayField("title_sub_attr", "VTST Sub-picture Attributes", 32,
                        DVDFieldDesc::intField(6, "", "VTST Sub-picture Attribute"), noOffset());
    group.addPaddingField(2, noOffset());
    group.addArrayField("multi_channel_ext", "Multi Channel Extension", 4,
                        DVDFieldDesc::intField(8, "", "Multi Channel Extension"), noOffset());
}

void createVTSI_MAT(DVDFieldDesc& desc) {
    desc = DVDFieldDesc::fieldsField("vtsi_mat", "Video Title Set Information Management");
    desc.addStringField(12, "", "Video Title Set VTS Identifier DVDVIDEO_VTS", noOffset())->defaultString =
        "DVDVIDEO-VTS";
    desc.addIntField(4, "last_sector_vts", "Last sector of VTS", noOffset());
    desc.addPaddingField(12, noOffset());
    desc.addIntField(4, "last_sector_vtsi", "Last sector of VTSI", noOffset());
    desc.addIntField(2, "", "DVD Specifications version 1.1", noOffset())->defaultValue = kSpecVersion;
    desc.addIntField(4, "", "VTS Category 0", noOffset());
    desc.addPaddingField(90, noOffset());
    // Not named "last_byte": the last-byte pass would otherwise shrink it to the table's 823.
    desc.addIntField(4, "last_byte_set", "End byte address of VTSI_MAT", noOffset())->defaultValue =
        kVtsiMatEndByte;
    desc.addPaddingField(60, noOffset());
    desc.addIntField(4, "sector_vtsm_vobs", "Start sector of VTSM_VOBS", noOffset());
    desc.addIntField(4, "sector_vtst_vobs", "Start sector of VTST_VOBS", noOffset());
    desc.addIntField(4, "sector_vts_ptt_srpt", "Start sector of VTS_PTT_SRPT", noOffset());
    desc.addIntField(4, "sector_vts_pgci_ut", "Start sector of VTS_PGCI_UT", noOffset());
    desc.addIntField(4, "sector_vtsm_pgci_ut", "Start sector of VTSM_PGCI_UT", noOffset());
    desc.addIntField(4, "sector_vts_tmapt", "Start sector of VTS_TMAPT", noOffset());
    desc.addIntField(4, "sector_vtsm_c_adt", "Start sector of VTSM_C_ADT", noOffset());
    desc.addIntField(4, "sector_vtsm_vobu_admap", "Start sector of VTSM_VOBU_ADMAP", noOffset());
    desc.addIntField(4, "sector_vts_c_adt", "Start sector of VTS_C_ADT", noOffset());
    desc.addIntField(4, "sector_vts_vobu_admap", "Start sector of VTS_VOBU_ADMAP", noOffset());
    desc.addPaddingField(24, noOffset());
    appendTitleSetAttributes(desc, kVtsiMatAttributeTexts);
}

void createVTS_PTT_SRPT(DVDFieldDesc& desc) {
    desc = DVDFieldDesc::fieldsField("vts_ptt_srpt", "Part Title Search");
    desc.addIntField(2, "num_titles", "Number of Titles", noOffset())->marker = true;
    desc.addPaddingField(2, noOffset());
    desc.addIntField(4, "last_byte", "Last Byte of VTS_PTT", noOffset());

    DVDFieldDesc pttFull = DVDFieldDesc::fieldsField("ptt_full", "PTT Full");
    pttFull.addIntField(4, "offset", "Offset to PTT", noOffset());
    DVDFieldDesc ptt = DVDFieldDesc::fieldsField("ptt", "PTT");
    ptt.addIntField(2, "pgcn", "Program Chain (PGCN)", noOffset());
    ptt.addIntField(2, "pgn", "Program (PGN)", noOffset());
    pttFull.addField(ptt, DVDOffset("offset", "num_titles", OffsetByte, true));

    desc.addArrayField("ptt_array", "PTT Array", ArraySize("num_titles"), pttFull, noOffset());
}

void createVTS_VOBU_ADMAP(DVDFieldDesc& desc) {
    desc = DVDFieldDesc::fieldsField("vts_vobu_admap", "Video Title Set VOB Unit Address");
    desc.addIntField("last_byte", "last byte of last_entry", 4, noOffset());
    // Layout stores 4n + 4 here as the count; the last-byte pass then overwrites it with 4n + 3,
    // the end address players read, from which a reader gets n back.
    desc.addArrayField("vob_sectors", "VOB Sector Array", ArraySize("last_byte", 4, 4, 0),
                       DVDFieldDesc::intField("vob_start_sector", "VOB unit start sector address", 4),
                       noOffset());
}

void createVTS_TMAPT(DVDFieldDesc& desc) {
    desc = DVDFieldDesc::fieldsField("vts_tmapt", "Time Map Table");
    desc.addIntField(2, "num_pc", "Number of Program Chains", noOffset())->marker = true;
    desc.addPaddingField(2, noOffset());
    desc.addIntField(4, "last_byte", "last byte of last VTS_TMAP", noOffset());

    DVDFieldDesc tmap = DVDFieldDesc::fieldsField("tmap", "Time Map Table");
    tmap.addIntField(1, "time_unit", "Timer Unit (Seconds)", noOffset());
    tmap.addPaddingField(1, noOffset());
    tmap.addIntField(2, "num_entries", "number of entries in map", noOffset());
    tmap.addArrayField("sector_offsets", "sector offset within VOBS of vobu", ArraySize("num_entries"),
                       DVDFieldDesc::intField(4, "offset", "offset"), noOffset());

    DVDFieldDesc tmapFull = DVDFieldDesc::fieldsField("tmap_full", "Time Map Table Full");
    tmapFull.addIntField(4, "offset", "offset to VTS_TMAP", noOffset());
    tmapFull.addField(tmap, DVDOffset("offset", "num_pc", OffsetByte, true));

    desc.addArrayField("tmaps", "Array Of TMAPs", ArraySize("num_pc"), tmapFull, noOffset());
}
