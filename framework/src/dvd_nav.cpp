#include "dvd_nav.h"

#include "dvd_button.h"

// Every field follows its predecessor, so neither structure needs a placement rule.

void createPCI(DVDFieldDesc& desc) {
    using namespace PCIField;
    desc = DVDFieldDesc::fieldsField(kRoot, "PCI");
    // General information.
    desc.addIntField(4, kSectorNum, "Logical Block Number (sector) of this block", DVDOffset());
    desc.addIntField(2, kCategory, "including APS (Analog Protection System)", DVDOffset());
    desc.addPaddingField(2, DVDOffset());
    desc.addIntField(4, kProhibited, "bitmask for prohibited user operations", DVDOffset());
    desc.addIntField(4, kVobuStartTime, "Vobu Start Presentation Time (90KHz clk)", DVDOffset());
    desc.addIntField(4, kVobuEndTime, "Vobu End Presentation Time (PTM)", DVDOffset());
    desc.addIntField(4, kVobuSeqEndTime, "End PTM of VOBU if Sequence_End_Code", DVDOffset());
    desc.addIntField(4, kPlaybackTime, "cell elapsed time, BCD, hh:mm:ss:ff", DVDOffset());
    desc.addPaddingField(32, DVDOffset());
    // Non-seamless angle information.
    desc.addArrayField(kNonSeamlessAngles, "non-seamless angle 1 relative offset to VOBU for CURRENT ILVU", 9,
                       DVDFieldDesc::intField(kNonSeamlessAngles, kNonSeamlessAngles, 4), DVDOffset());
    // Highlight general information.
    desc.addIntField(2, kHighlightStatus, "Highlight status (lower 2 bits only) ", DVDOffset());
    desc.addIntField(4, kHighlightStart, "Highlight start time", DVDOffset());
    desc.addIntField(4, kHighlightEnd, "Highlight end time", DVDOffset());
    desc.addIntField(4, kButtonSelectEnd, "Button selection end time (ignore user after this)", DVDOffset());
    desc.addIntField(2, kButtonMode, "4 nibbles which describe the grouping of the buttons, see below",
                     DVDOffset());
    desc.addIntField(1, kButtonStart, "starting button number", DVDOffset());
    desc.addIntField(1, kButtonCount, "number of buttons", DVDOffset());
    desc.addIntField(1, kNumericButtonCount, "number of numerically selected buttons", DVDOffset());
    desc.addPaddingField(1, DVDOffset());
    desc.addIntField(1, kForcedSelect, "force select button number", DVDOffset());
    desc.addIntField(1, kForcedAction, "force action button number", DVDOffset());
    // Colour table and button entries.
    for (const char* colour : {kColour1, kColour2, kColour3})
        desc.addIntField(8, colour, "selection and action color and contrast values ", DVDOffset());
    DVDFieldDesc button;
    createButton(button);
    desc.addArrayField(kButtons, "Buttons", kButtonEntries, button, DVDOffset());
}

void createDSI(DVDFieldDesc& desc) {
    using namespace DSIField;
    desc = DVDFieldDesc::fieldsField(kRoot, "DSI");
    // General information.
    desc.addIntField(4, kTimestamp, "system clock reference", DVDOffset());
    desc.addIntField(4, kSectorNum, "Logical Block Number (sector) of this block", DVDOffset());
    desc.addIntField(4, kVobuEnd, "VOBU end address | relative offset to last sector of VOBU", DVDOffset());
    desc.addIntField(4, kFirstRefEnd, "first reference frame end block, relative | used for fast playing",
                     DVDOffset());
    desc.addIntField(4, kSecondRefEnd, "second reference frame end block, relative | used for fast playing",
                     DVDOffset());
    desc.addIntField(4, kThirdRefEnd, "third reference frame end block, relative | used for fast playing",
                     DVDOffset());
    desc.addIntField(2, kVobId, "VOB number", DVDOffset());
    desc.addPaddingField(1, DVDOffset());
    desc.addIntField(1, kCellId, "CELL number within VOB", DVDOffset());
    desc.addIntField(4, kPlaybackTime, "cell elapsed time, BCD, hh:mm:ss:ff", DVDOffset());
    // Seamless playback information.
    desc.addIntField(2, kIlvu, "Interleaved Unit flags", DVDOffset());
    desc.addIntField(4, kIlvuEnd, "ILVU end address ", DVDOffset());
    desc.addIntField(4, kNextIlvuStart,
                     "relative offset to the next ILVU block (not VOBU) for this angle or scene.",
                     DVDOffset());
    desc.addIntField(2, kNextIlvuSize, "size of the next ILVU block for this angle or scene.", DVDOffset());
    desc.addIntField(4, kVobFirstPtm, "PTM of first video frame in first GOP of VOB", DVDOffset());
    desc.addIntField(4, kVobLastPtm, "PTM of last video frame in last GOP of VOB", DVDOffset());
    DVDFieldDesc gap = DVDFieldDesc::intField("gap", "gap", 4);
    desc.addArrayField(kAudioGapStart, "PTM of first audio gap in stream 0", 16, gap, DVDOffset());
    desc.addArrayField(kAudioGapLength, "duration, in 90KHz clocks, of first audio gap in stream 0", 16, gap,
                       DVDOffset());
    // Seamless angle information.
    desc.addArrayField(kSeamlessAngles, "Seemless ANgle Stuff Combined", 9,
                       DVDFieldDesc::intField("x", "x", 6), DVDOffset());
    // VOBU search information.
    desc.addIntField(4, kNextVideo, "offset to the next VOBU with video ", DVDOffset());
    desc.addArrayField(kForward, "offset to VOBU in future", kSearchEntries,
                       DVDFieldDesc::intField("sri_fwda", "sri_fwda", 4), DVDOffset());
    desc.addIntField(4, kNextVobu, "offset to the next VOBU ", DVDOffset());
    desc.addIntField(4, kPreviousVobu, "offset to the previous VOBU", DVDOffset());
    // The backward table has always carried the forward table's description.
    desc.addArrayField(kBackward, "offset to VOBU in future", kSearchEntries,
                       DVDFieldDesc::intField("sri_bwda", "sri_bwda", 4), DVDOffset());
    desc.addIntField(4, kPreviousVideo, "offset to the previous VOBU with video ", DVDOffset());
    // Synchronous information.
    desc.addArrayField(kAudioSync, "relative offset to 1st audio packet for this VOBU ", 8,
                       DVDFieldDesc::intField(kAudioSync, kAudioSync, 2), DVDOffset());
    desc.addArrayField(kSubpictureSync,
                       "relative offset to VOBU (NAV pack) containing subpicture data for this VOBU ", 32,
                       DVDFieldDesc::intField(kSubpictureSync, kSubpictureSync, 4), DVDOffset());
}
