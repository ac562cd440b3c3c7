// The plain value types the authoring engine DVD is made of: title sets, their VOB files, the
// video object units the scan finds in them, and the encoded highlight sub-pictures of a menu.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dvd_button.h"
#include "dvd_field.h"

class JXFileDescImpl;
class JXWriter;

// Stream-attribute codes. Each travels with every VOB as a plain integer, is copied into the
// title set and ends up in the IFO attribute words (bit positions of the DVD-Video standard).
using MovieFormat = int32_t;     // bits 13-12 of the video attribute word
using MovieRatio = int32_t;      // bits 11-10 of the video attribute word
using MovieSize = int32_t;       // bits 5-3 of the video attribute word
using MovieAudioCodec = int32_t; // bits 63-61 of the audio attribute
using MovieSampleRate = int32_t; // from bit 52 of the audio attribute

// 0 is NTSC (30 frames a second, a two-frame step of 6006 ticks); any other value is PAL.
constexpr MovieFormat kMovieFormatNTSC = 0;
constexpr MovieFormat kMovieFormatPAL = 1;
constexpr MovieRatio kMovieRatio16x9 = 3;
constexpr MovieSize kMovieSize720 = 0;
constexpr MovieAudioCodec kMovieAudioAC3 = 0;
constexpr MovieAudioCodec kMovieAudioMPEG = 3;
constexpr MovieAudioCodec kMovieAudioNone = 10; // the VOB has no audio stream
constexpr MovieSampleRate kMovieSampleRate48k = 0;

// One video object unit found by the VOB scan. Sectors count the VOB as it is written, the
// sub-picture packs inserted after its second pack included; offsets count packs from the
// unit's navigation pack (which is offset 0).
struct VOBU {
    int32_t startSector = 0;
    int32_t sectorCount = 0;
    uint64_t firstPTS = 0; // 90 kHz ticks
    uint64_t lastPTS = 0;  // 90 kHz ticks
    double scr = 0;        // of the navigation pack, in seconds
    // Packs holding the 2nd, 3rd and 4th picture coding extension; 0 when not reached.
    int32_t firstRefEnd = 0;
    int32_t secondRefEnd = 0;
    int32_t thirdRefEnd = 0;
    bool hasVideo = false;        // at least one picture coding extension lies in the unit
    int32_t firstAudioOffset = 0; // first private-stream-1 or MPEG-audio pack; 0 when none
};

// One encoded highlight sub-picture: a DVD-Video sub-picture unit (two run-length coded
// interlaced fields and one control sequence) with the palette it is shown with.
struct SubPicture {
    static constexpr int kUnitSize = 10240;
    static constexpr int kFieldBufferSize = 5008;
    static constexpr int kPaletteSize = 16;
    // Bytes of a unit the VOB copy puts into the first pack (with a PTS) and into every later one.
    static constexpr uint32_t kFirstPackPayload = 2016;
    static constexpr uint32_t kNextPackPayload = 2024;

    int32_t x = 0; // pixels of the DVD frame, origin top left
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t colours[kPaletteSize] = {}; // 0x00YYCrCb
    double alphas[kPaletteSize] = {};    // 0 transparent to 1 opaque
    uint8_t unit[kUnitSize] = {};
    uint32_t length = 0;      // bytes of unit in use
    uint64_t attribute = 0;   // always 0; the IFO's sub-picture attribute
    uint32_t sectorCount = 0; // 2048-byte packs the unit occupies in the VOB

    // Bitmap form: pixels holds width x height values 0 to 3, row by row.
    void create(int x_, int y_, int width_, int height_, const uint8_t* pixels,
                const uint32_t colours_[kPaletteSize], const double alphas_[kPaletteSize]);
    // Solid form: every pixel has value 3.
    void create(int x_, int y_, int width_, int height_, const uint32_t colours_[kPaletteSize],
                const double alphas_[kPaletteSize]);
    // The run code(s) of value repeated runLength times; returns the bits written.
    static int writeValue(JXWriter& writer, int value, int runLength);
};

// One input VOB: an MPEG-2 program stream on disk and what the engine knows about it.
struct VOBFile {
    std::string path;
    // Bytes as written: the file plus 2048 for every pack of each attached sub-picture.
    uint64_t size = 0;
    std::vector<VOBU> vobus;
    double duration = 0; // seconds: the SCR of the VOB's last pack
    std::vector<SubPicture> subPictures;
    MovieAudioCodec audioCodec = kMovieAudioAC3;
    MovieSampleRate sampleRate = kMovieSampleRate48k;
    MovieRatio ratio = kMovieRatio16x9;
    MovieFormat format = kMovieFormatNTSC;
    MovieSize movieSize = kMovieSize720;
    std::vector<DVDButton> buttons;

    VOBFile() = default;
    // Takes the description over, keeps its path and size, and deletes it.
    explicit VOBFile(std::unique_ptr<JXFileDescImpl> file);
    void setFile(std::unique_ptr<JXFileDescImpl> file);

    // Appends a sub-picture, encodes it in place and adds its packs to the size.
    SubPicture& addPicture(int x, int y, int width, int height, const uint8_t* pixels,
                           const uint32_t colours[SubPicture::kPaletteSize],
                           const double alphas[SubPicture::kPaletteSize]);
    SubPicture& addPicture(int x, int y, int width, int height,
                           const uint32_t colours[SubPicture::kPaletteSize],
                           const double alphas[SubPicture::kPaletteSize]);

    // Packs of all attached sub-pictures: what the copy inserts after the second pack.
    uint32_t subPictureSectors() const;
    // Whole 2048-byte sectors the VOB occupies, rounded up.
    uint64_t sectors() const { return (size + 2047) / 2048; }
    // The path, then "\n%lld bytes\n%lu subpictures".
    std::string dump() const;
};

// One title set: a menu VOB and/or a title VOB with the IFO values computed for them.
struct VideoTitleSet {
    std::vector<VOBFile> vobs; // the menu VOB first when there is one
    uint8_t firstTitle = 0;    // index of the first title VOB in vobs: 1 with a menu, else 0
    DVDField ifo;              // built from the title-set IFO description
    int32_t numTitles = 1;
    int32_t ifoSectors = 0;
    int32_t menuSectors = 0;
    int32_t titleSectors = 0;
    // Those of the last VOB added.
    MovieRatio ratio = kMovieRatio16x9;
    MovieFormat format = kMovieFormatNTSC;
    MovieSize movieSize = kMovieSize720;

    bool hasMenu() const { return firstTitle != 0; }
    // The menu VOB, or null when the set has none.
    VOBFile* menuVOB() { return hasMenu() && !vobs.empty() ? &vobs[0] : nullptr; }
    const VOBFile* menuVOB() const { return hasMenu() && !vobs.empty() ? &vobs[0] : nullptr; }
    // The first title VOB, or null when the set has none.
    const VOBFile* firstTitleVOB() const { return firstTitle < vobs.size() ? &vobs[firstTitle] : nullptr; }

    // Seconds of all title VOBs together.
    double getDurationSecondsT() const;
    // The first and last VOBU of the first title VOB; null without a title VOB or VOBUs.
    const VOBU* firstVobuT() const;
    const VOBU* lastVobuT() const;
};
