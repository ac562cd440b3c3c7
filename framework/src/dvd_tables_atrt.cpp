#include "dvd_tables_atrt.h"

#include "dvd_tables_vts.h"

namespace {

const TitleSetAttributeTexts kAtrtAttributeTexts = {
    "Video attributes of menu VTSM_VOBS",
    "Audio Array",
    "Sub-picture 1 attribute",
    "Video attributes of title VTST_VOBS",
    "Number of audio streams in title VTST_VOBS",
    "VTST Audio Array",
};

// Pads each entry to its 776 bytes after the attribute block.
constexpr int kEntryTailPadding = 200;

} // namespace

void createVMG_VTS_ATRT(DVDFieldDesc& desc) {
    desc = DVDFieldDesc::fieldsField("vmg_vts_atrt", "Video Title Set Attributes");
    desc.addIntField(2, "num_vts", "Number of video title sets", noOffset())->marker = true;
    desc.addPaddingField(2, noOffset());
    desc.addIntField(4, "last_byte", "Address of last byte (length of table-1)", noOffset());

    DVDFieldDesc atrt = DVDFieldDesc::fieldsField("vts_atrt", "Video Title Set Attribute Table");
    atrt.addIntField(4, "last_byte", "Address of last byte (length of table-1)", noOffset());
    atrt.addIntField(4, "application_type", "Application type", noOffset());
    appendTitleSetAttributes(atrt, kAtrtAttributeTexts);
    atrt.addPaddingField(kEntryTailPadding, noOffset());

    DVDFieldDesc entry = DVDFieldDesc::fieldsField("vts_atrt_full", "Video Title Set Attribute Table");
    entry.addIntField(4, "start_byte", "Start byte to VTS_ATRT", noOffset());
    entry.addField(atrt, DVDOffset("start_byte", "num_vts", OffsetByte, true));

    desc.addArrayField("vts_atrt_full", "", ArraySize("num_vts"), entry, noOffset());
}
