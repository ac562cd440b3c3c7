#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dvd_tables_atrt.h"
#include "dvd_tables_vts.h"
#include "table_bytes.h"

namespace {

using namespace table_bytes;
using Bytes = std::vector<uint8_t>;

// The attribute fields the engine sets in both a title set's VTSI_MAT and its VTS_ATRT entry.
const char* const kAttributeFields[] = {
    "video_attr_menu",  "num_audio_menu",   "audio_array_menu",  "num_subpic_menu",
    "subpic_attr",      "video_attr_title", "num_audio_title",   "audio_array_title",
    "num_subpic_title", "title_sub_attr",   "multi_channel_ext",
};

// Gives every attribute field, and every element of the arrays, a value of its own.
void fillAttributes(DVDField& group) {
    uint64_t k = 0;
    auto next = [&k]() { return static_cast<int64_t>(0x0807060504030201ull * ++k); };
    for (const char* name : kAttributeFields) {
        DVDField* field = group.getNamedValue(name);
        ASSERT_NE(field, nullptr) << name;
        if (field->desc.kind == Array) {
            for (DVDField& element : field->children)
                element.value = next();
        } else {
            field->value = next();
        }
    }
}

DVDField tableFor(int titleSets) {
    DVDFieldDesc desc;
    createVMG_VTS_ATRT(desc);
    DVDField table(desc, true);
    for (int i = 0; i < titleSets; ++i) {
        DVDField* entry = table.getNamedValue("vts_atrt_full")->appendElement();
        entry->setNamedInt("vts_atrt.application_type", 0);
    }
    return table;
}

TEST(VmgVtsAtrt, EntriesFollowTheirOffsetsAndPassLibdvdreadChecks) {
    struct Case {
        int titleSets;
        std::vector<uint64_t> startBytes;
        int lastByte;
    } cases[] = {{0, {}, 7}, {1, {12}, 787}, {2, {16, 792}, 1567}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titleSets);
        DVDField table = tableFor(c.titleSets);
        table.setNamedInt("num_vts", 5); // layout counts the title sets itself
        Bytes bytes = layOutAndWrite(table);
        ASSERT_EQ(bytes.size(), static_cast<size_t>(c.lastByte + 1));
        EXPECT_EQ(bigEndianAt(bytes, 0, 2), static_cast<uint64_t>(c.titleSets));
        EXPECT_EQ(bigEndianAt(bytes, 4, 4), static_cast<uint64_t>(c.lastByte));
        for (int i = 0; i < c.titleSets; ++i) {
            uint64_t start = bigEndianAt(bytes, 8 + 4 * static_cast<size_t>(i), 4);
            EXPECT_EQ(start, c.startBytes[static_cast<size_t>(i)]);
            uint64_t entryLast = bigEndianAt(bytes, start, 4);
            EXPECT_EQ(entryLast, 775u);
            // libdvdread's checks when it reads the table.
            EXPECT_GE(entryLast + 1, 356u);
            EXPECT_LT(start + 356, static_cast<uint64_t>(c.lastByte) + 1);
        }
    }
}

TEST(VmgVtsAtrt, OffsetsCountFromTheTableNotTheFile) {
    DVDFieldDesc file = DVDFieldDesc::fieldsField("VIDEO_TS.IFO", "");
    file.addIntField(4, "sector_vmg_vts_atrt", "", noOffset());
    DVDField table = tableFor(2);
    file.addField(table.desc, DVDOffset("sector_vmg_vts_atrt", OffsetSector, false));
    DVDField value(file, true);
    value.children.back() = table;
    Bytes bytes = layOutAndWrite(value);
    ASSERT_EQ(bytes.size(), 2048u + 1568u);
    EXPECT_EQ(bigEndianAt(bytes, 0, 4), 1u);
    EXPECT_EQ(slice(bytes, 2048, 16), (Bytes{0, 2, 0, 0, 0, 0, 0x06, 0x1F, 0, 0, 0, 16, 0, 0, 0x03, 0x18}));
}

TEST(VmgVtsAtrt, EntriesMirrorTheTitleSetAttributeBlock) {
    DVDFieldDesc matDesc;
    createVTSI_MAT(matDesc);
    DVDField mat(matDesc, true);
    fillAttributes(mat);
    Bytes matBytes = layOutAndWrite(mat);

    DVDField table = tableFor(1);
    DVDField* entry = table.getNamedArrayValue("vts_atrt_full", 0);
    fillAttributes(*entry->getNamedValue("vts_atrt"));
    Bytes bytes = layOutAndWrite(table);
    size_t start = bigEndianAt(bytes, 8, 4);

    EXPECT_EQ(slice(bytes, start + 8, 568), slice(matBytes, 256, 568));
    EXPECT_EQ(slice(bytes, start + 576, 200), Bytes(200, 0));
}

TEST(VmgVtsAtrt, SharedAttributeFieldsKeepEachTablesLabels) {
    struct Case {
        const char* path;
        const char* inVtsiMat;
        const char* inVtsAtrt;
    } cases[] = {
        {"video_attr_menu", "Video attributes of VTSM_VOBS", "Video attributes of menu VTSM_VOBS"},
        {"num_audio_menu", "Number of audio streams in VTSM_VOBS", "Number of audio streams in VTSM_VOBS"},
        {"audio_array_menu", "VTSM Audio attributes array", "Audio Array"},
        {"subpic_attr", "VTSM Sub-picture 1 attributes", "Sub-picture 1 attribute"},
        {"video_attr_title", "Video attributes of VTST_VOBS", "Video attributes of title VTST_VOBS"},
        {"num_audio_title", "Number of audio streams in VTST_VOBS",
         "Number of audio streams in title VTST_VOBS"},
        {"audio_array_title", "VTST Audio attributes array", "VTST Audio Array"},
        {"title_sub_attr", "VTST Sub-picture Attributes", "VTST Sub-picture Attributes"},
    };
    DVDFieldDesc matDesc;
    createVTSI_MAT(matDesc);
    DVDField mat(matDesc, true);
    DVDField table = tableFor(1);
    DVDField* atrt = table.getNamedArrayValue("vts_atrt_full", 0)->getNamedValue("vts_atrt");
    for (const Case& c : cases) {
        EXPECT_EQ(mat.getNamedValue(c.path)->desc.description, c.inVtsiMat);
        EXPECT_EQ(atrt->getNamedValue(c.path)->desc.description, c.inVtsAtrt);
    }
}

} // namespace
