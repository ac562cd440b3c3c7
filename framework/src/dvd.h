// The DVD authoring engine: everything one DVD-Video disc is made of, the tables computed from
// it, and the writing of its VIDEO_TS folder and ISO image.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dvd_field.h"
#include "dvd_field_io.h"
#include "dvd_model.h"
#include "highlight_image.h"
#include "task_runner.h"

class ISOImageWriter;
class JXFileDescImpl;
class JXFileManager;
class JXLogger;
class JXParser;
class JXWriter;

// A title set's file name, "VTS_%02d_%d.%s": title set from 1, part, extension.
std::string vtsName(int vts, int part, const char* extension);

// One engine per disc. Title sets are added in order from 1, each set's menu VOB before its
// title VOB, and buttons and sub-pictures before the tables are computed. Everything but the
// cancel flag and the ISO progress belongs to the thread that drives the engine.
class DVD : public DVDFieldIO, public MXTaskCallback {
public:
    static constexpr int kSectorSize = 2048;
    // A title VOB continues in the next part number before a part would pass this many bytes
    // (one sector short of 1 GiB); a menu VOB is never split.
    static constexpr uint64_t kSplitLimit = 0x3FFFF800;
    // Each of the navigation pack's two button groups (wide, letterbox) holds this many.
    static constexpr int kMaxButtons = 18;

    static constexpr const char* kVMGName = "VIDEO_TS.IFO";
    static constexpr const char* kVTSName = "V_xx_0.IFO";

    // The logger may be null: then nothing is logged.
    explicit DVD(JXLogger* logger);
    ~DVD() override = default;
    DVD(const DVD&) = delete;
    DVD& operator=(const DVD&) = delete;

    // --- Title-set assembly ---------------------------------------------------------------

    // Creates title set vts_index (from 1) with the file as its menu VOB and takes the file.
    // A title set that exists already is left alone and the caller keeps the file.
    void addMenuVOB(int vts_index, std::unique_ptr<JXFileDescImpl>& file, MovieFormat format,
                    MovieRatio ratio, MovieSize size, MovieAudioCodec audioCodec, MovieSampleRate sampleRate);
    // Appends the file as a title VOB to the last title set (creating set vts_index when it is
    // the next one) and takes the file. titleID must be 1.
    void addTitleVOB(int vts_index, int titleID, std::unique_ptr<JXFileDescImpl>& file, MovieFormat format,
                     MovieRatio ratio, MovieSize size, MovieAudioCodec audioCodec,
                     MovieSampleRate sampleRate);
    // Buttons of a title set's menu VOB; vts from 1, index from 0. The two that hand out a
    // button throw JXException "Button does not exist" when the set has no menu VOB.
    int getMenuButtonCount(int vts) const;
    DVDButton& getMenuButton(int vts, int index);
    DVDButton& addMenuButton(int vts);

    // The highlight of image inside the rectangle (DVD-frame pixels, cut to the image and the
    // frame) as two sub-pictures of title set vts's menu VOB: stream 0 for a wide display, stream
    // 1 for letterbox. Throws JXException when the set has no menu VOB, the rectangle misses the
    // picture or the highlight is too detailed for a unit; then neither is added.
    void addMenuSubPicture(int vts, const HighlightImage& image, double x, double y, double width,
                           double height, const HighlightColours& colours,
                           const double alphas[SubPicture::kPaletteSize]);
    // A solid rectangle (every pixel value 3) as one sub-picture of the menu VOB.
    void addMenuSubPicture(int vts, double x, double y, double width, double height,
                           const HighlightColours& colours, const double alphas[SubPicture::kPaletteSize]);
    // Title set 1's format decides the letterbox geometry of every menu.
    bool menusAreNTSC() const {
        return videoTitleSets.empty() || videoTitleSets.front().format == kMovieFormatNTSC;
    }

    void setAutoStart(bool on) { bAutoStart = on; }
    bool getAutoStart() const { return bAutoStart; }

    // --- MPEG-2 program-stream headers (ISO/IEC 13818-1) ------------------------------------

    // With the parser just past the pack start code: reads the pack header and its stuffing.
    void readPackHeader(JXParser& parser, double& scr, unsigned& muxRate);
    // With the parser just past the PES packet length: reads the header up to the first payload
    // byte; true when it carries a PTS (stored through pts when not null).
    bool readPESHeader(JXParser& parser, uint64_t* pts);
    // The 14-byte pack header after the start code the caller wrote.
    void writePackHeader(JXWriter& writer, double scr);
    // Start code, length and header of a PES packet with at most requestedPayload bytes of
    // payload, a PTS when one is given; returns the payload granted within the 2048-byte pack.
    int writePESHeader(JXWriter& writer, uint32_t startCode, int requestedPayload,
                       std::optional<uint64_t> pts);
    // The 36-bit time stamp form.
    void writePTS(JXWriter& writer, uint64_t value);
    // A padding packet that completes the pack to 2048 bytes; false (nothing written) when fewer
    // than the packet's 6 header bytes are left.
    bool writePaddingPacket(JXWriter& writer);

    // --- VOB scan ---------------------------------------------------------------------------

    // Fills the VOB's (empty) VOBU list and its duration; frameRate is 25.0 for PAL, else 30.0.
    void analyseVOB(VOBFile& vob, double frameRate);
    // Scans every VOB of every title set.
    void analyseAllVOBs();

    // --- Tables -----------------------------------------------------------------------------

    // Writes a title set's stream attributes into an attribute record ("vtsi_mat" or "vts_atrt").
    void setVTSAttributes(const VideoTitleSet& vts, DVDField& record);
    // Replaces the named command array of tree by the n commands.
    void addCommands(DVDField& tree, const std::string& name, int n, const uint64_t* commands);
    // Rebuilds the video manager's and every title set's values in full from their descriptions,
    // so that a computation starts from the builders' defaults.
    void resetTables();
    // Scans every VOB and computes every table of the disc into vmg (the engine's own, reset)
    // and the title sets.
    void calculateVMGIOffsets(DVDField& vmg);
    // The video manager's title menu chain into an element of "vtsm_lu.pgc_array".
    void construct_VMGM_PGC(DVDField& entry);
    // Fills and lays out title set index's (from 0) IFO values.
    void calculateVTSOffsets(int index);
    // One of a title set's three program chains: kind 0 title, 1 root menu, other chapter menu.
    void constructPGC(int vtsNumber, const VideoTitleSet& vts, DVDField& entry, int kind);

    // --- Writing ----------------------------------------------------------------------------

    // Writes AUDIO_TS and VIDEO_TS with every IFO, BUP and VOB under the manager's root.
    void writeDVD(JXFileManager& manager);
    // The files of VIDEO_TS in disc order, continuation parts of a split VOB left out.
    std::vector<std::string> videoFileNames() const;
    // Copies one VOB into VTS_tt_p.VOB in dir, rewriting its navigation packs, inserting its
    // sub-pictures and splitting a title VOB into parts.
    void copyVOB(VOBFile& vob, std::unique_ptr<JXFileDescImpl>& source, int vts, int part,
                 JXFileManager& manager, const JXFileDescImpl& dir);

    // --- ISO image --------------------------------------------------------------------------

    void writeISO(const std::string& isoPath, const std::string& folder, const std::string& volume);
    std::string testMKISOFS();
    // Asks a running mkisofs to stop; another thread may call it.
    void cancel() { bCancel = true; }
    double getISOProgress() const { return isoProgress; }
    void processOutput(MXRunTask& task, const std::string& output) override;
    bool shouldAbort(MXRunTask& task) override;

    // --- Reading and diagnostics ------------------------------------------------------------

    // Loads the VIDEO_TS folder under the manager's root.
    void readDVD(JXFileManager& manager);
    DVDField readVTS(int vts, const JXFileDescImpl& dir, JXFileManager& manager);
    // Logs the disc structure: files with their sectors, then the value trees.
    void dump();
    // Logs the first packs of a VOB.
    void readVOB(std::unique_ptr<JXFileDescImpl>& file);

    // --- The disc ---------------------------------------------------------------------------

    DVDFieldDesc vmgDesc;                      // "VIDEO_TS.IFO"
    DVDFieldDesc vtsDesc;                      // "V_xx_0.IFO"
    DVDField vmg;                              // the VIDEO_TS.IFO values
    VOBFile vmgMenu;                           // VIDEO_TS.VOB: empty unless an existing disc was read
    std::vector<VideoTitleSet> videoTitleSets; // element 0 is title set 1
    std::atomic<bool> bCancel{false};
    std::atomic<double> isoProgress{0.0};
    ISOImageWriter* isoWriter = nullptr; // the running ISO write, which processOutput feeds
    bool bAutoStart = false; // the disc starts with title 1 instead of the menu
    // Bytes a title VOB part may hold before the copy goes on in the next part; tests lower it.
    uint64_t splitLimit = kSplitLimit;

private:
    void composeIFODescriptions();
    VideoTitleSet& appendTitleSet();
    VideoTitleSet* titleSet(int vts);
    const VideoTitleSet* titleSet(int vts) const;
    VOBFile& menuVOBOrThrow(int vts);
    // Reads a whole IFO file with its description; failures name the file.
    DVDField readIFO(JXFileDescImpl& file, DVDFieldDesc& desc);
    // The named value of tree; throws JXException "Field <path> not found" when missing.
    static DVDField& namedField(DVDField& tree, const std::string& path);
    // The 32-bit playback time word at 30 frames (NTSC) or 25.
    static uint32_t playbackTime(double seconds, bool ntsc);
    void storeCodes(VideoTitleSet& vts, VOBFile& vob, MovieFormat format, MovieRatio ratio, MovieSize size,
                    MovieAudioCodec audioCodec, MovieSampleRate sampleRate);
};
