// The two structures of a DVD-Video NAV pack, declared as field descriptions: the presentation
// control information (PCI, substream 0) and the data search information (DSI, substream 1).
// Byte 0 of each is the first byte after the packet's substream identifier. Only the leading
// part of each packet is described (790 and 546 bytes); a value written over a packet leaves
// every other byte as it was.
#pragma once

#include "dvd_field.h"

// Names of the PCI's fields, all direct children of the root: each is its own path.
namespace PCIField {
inline constexpr const char* kRoot = "pci";
inline constexpr const char* kSectorNum = "sector_num";
inline constexpr const char* kCategory = "category";
inline constexpr const char* kProhibited = "prohibited";
inline constexpr const char* kVobuStartTime = "vobu_start_time"; // 90 kHz
inline constexpr const char* kVobuEndTime = "vobu_end_time";     // 90 kHz
inline constexpr const char* kVobuSeqEndTime = "vobu_se_e_ptm";
inline constexpr const char* kPlaybackTime = "playback_time";         // cell elapsed time, a PlaybackTime
inline constexpr const char* kNonSeamlessAngles = "nsml_agl_c1_dsta"; // array of 9, element of the same name
inline constexpr const char* kHighlightStatus = "hli_ss";
inline constexpr const char* kHighlightStart = "hli_s_ptm";
inline constexpr const char* kHighlightEnd = "hli_e_ptm";
inline constexpr const char* kButtonSelectEnd = "btn_sl_e_ptm";
// Four nibbles, most significant first: the group count in the low 2 bits of the first, the
// display types of groups 1 to 3 in the low 3 bits of the others.
inline constexpr const char* kButtonMode = "btn_md";
inline constexpr const char* kButtonStart = "btn_sn";
inline constexpr const char* kButtonCount = "btn_ns";
inline constexpr const char* kNumericButtonCount = "nsl_btn_ns";
inline constexpr const char* kForcedSelect = "fosl_btnn";
inline constexpr const char* kForcedAction = "foac_btnn";
// Colour entries 1 to 3: selection colours and contrasts in the high 32 bits, action ones in
// the low 32, each half four 4-bit colour numbers then four 4-bit contrasts.
inline constexpr const char* kColour1 = "SL_COLI_1";
inline constexpr const char* kColour2 = "SL_COLI_2";
inline constexpr const char* kColour3 = "SL_COLI_3";
// 36 "button" entries (dvd_button.h); with two groups, entries 0-17 and 18-35.
inline constexpr const char* kButtons = "button_array";
inline constexpr int kButtonEntries = 36;
} // namespace PCIField

// Names of the DSI's fields, all direct children of the root: each is its own path.
namespace DSIField {
inline constexpr const char* kRoot = "dsi";
inline constexpr const char* kTimestamp = "timestamp"; // system clock reference, 90 kHz
inline constexpr const char* kSectorNum = "sector_num";
inline constexpr const char* kVobuEnd = "vobu_end_offset"; // sectors, relative
inline constexpr const char* kFirstRefEnd = "vobu_1stref_ea";
inline constexpr const char* kSecondRefEnd = "vobu_2ndref_ea";
inline constexpr const char* kThirdRefEnd = "vobu_3rdref_ea";
inline constexpr const char* kVobId = "vob_id";
inline constexpr const char* kCellId = "cell_id";
inline constexpr const char* kPlaybackTime = "playback_time"; // cell elapsed time, a PlaybackTime
inline constexpr const char* kIlvu = "ilvu";
inline constexpr const char* kIlvuEnd = "ilvu_ea";
inline constexpr const char* kNextIlvuStart = "nxt_ilvu_sa";
inline constexpr const char* kNextIlvuSize = "nxt_ilvu_sz";
inline constexpr const char* kVobFirstPtm = "vob_first_ptm";
inline constexpr const char* kVobLastPtm = "vob_last_ptm";
inline constexpr const char* kAudioGapStart = "vob_a_stp_ptmx"; // array of 16 "gap"
inline constexpr const char* kAudioGapLength = "vob_a_gap_len"; // array of 16 "gap"
inline constexpr const char* kSeamlessAngles = "sml_agl_c1";    // array of 9 six-byte "x"
inline constexpr const char* kNextVideo = "sri_nvwv";
inline constexpr const char* kForward = "sri_fwda_array"; // array of 19 "sri_fwda"
inline constexpr const char* kNextVobu = "sri_nv";
inline constexpr const char* kPreviousVobu = "sri_pv";
inline constexpr const char* kBackward = "sri_bwda_array"; // array of 19 "sri_bwda"
inline constexpr const char* kPreviousVideo = "sri_pvwv";
inline constexpr const char* kAudioSync = "a_synca";       // array of 8, element of the same name
inline constexpr const char* kSubpictureSync = "sp_synca"; // array of 32, element of the same name
inline constexpr int kSearchEntries = 19;
} // namespace DSIField

// Each replaces desc with its structure's root group; they keep no state.
void createPCI(DVDFieldDesc& desc);
void createDSI(DVDFieldDesc& desc);
