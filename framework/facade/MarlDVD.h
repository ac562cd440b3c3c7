// The DVD framework's programming interface, and all of it the application sees: the facade
// MarlDVD that authors one disc, the delegate it reports to, the palette type ColourTable and
// the plain value types that cross the boundary. Nothing of the engine shows here.
//
// A production: create a MarlDVD with a delegate; add the menu VOB, its buttons and their joins,
// the highlight sub-picture, the title VOBs and the volume name; startWriteDVD and wait for
// finishedWrite; startWriteISO and wait for finishedISO; destroy the facade. Each write runs on a
// thread of the facade, and the delegate is called on that thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#define MARLDVD_EXPORT __attribute__((visibility("default")))

class MarlDVD;

// Why a write failed, as the delegate receives it.
struct DVDError {
    static constexpr const char* kDomain = "Domain";
    static constexpr const char* kErrorKey = "error"; // userInfo key of the failure's text
    static constexpr int kWriteCode = 1;              // the DVD folder write
    static constexpr int kISOCode = 2;                // the ISO image write

    std::string domain;
    int code = 0;
    std::map<std::string, std::string> userInfo;

    // The text under "error"; empty when there is none.
    std::string message() const {
        auto found = userInfo.find(kErrorKey);
        return found == userInfo.end() ? std::string() : found->second;
    }
};

// A rectangle in pixels of the DVD frame (720 wide, 480 or 576 high), origin at the top left.
struct MarlRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

// A view of an RGBA8888 picture (not premultiplied: red, green, blue, alpha, one byte each),
// row by row from the top. The pixels stay the caller's and must outlive the call.
struct MarlImage {
    int width = 0;
    int height = 0;
    int bytesPerLine = 0;
    const uint8_t* pixels = nullptr;
};

// A colour with red, green and blue from 0 to 1.
struct MarlColour {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// A call refused at once: a button or title set that does not exist, a highlight that misses
// the picture or is too detailed for one sub-picture unit, a tool that cannot be run.
class MARLDVD_EXPORT MarlDVDException : public std::runtime_error {
public:
    explicit MarlDVDException(const std::string& message);
    ~MarlDVDException() override;
};

// The highlight palette: a colour per entry, any entry may be missing. The framework reads
// entries 0 to 15; a missing one stands for colour value 0.
class MARLDVD_EXPORT ColourTable {
public:
    static constexpr unsigned kEntries = 16;

    ColourTable();
    std::optional<MarlColour> colourAt(unsigned index) const;
    // Stores the colour under index; an empty colour removes the entry.
    void setColour(const std::optional<MarlColour>& colour, unsigned index);

private:
    std::map<unsigned, MarlColour> colours;
};

// Told when a write has ended, on the write's own thread. A null error is a success.
class MARLDVD_EXPORT MarlDVDDelegate {
public:
    virtual ~MarlDVDDelegate();
    virtual void finishedWrite(MarlDVD& dvd, const DVDError* error) = 0;
    virtual void finishedISO(MarlDVD& dvd, const DVDError* error) = 0;
};

class MARLDVD_EXPORT MarlDVD {
public:
    static constexpr int kPaletteSize = 16;
    using Alphas = std::array<double, kPaletteSize>; // 0 transparent to 1 opaque, per entry

    // Write stages of getWriteStage.
    static constexpr int kStageNone = 0;
    static constexpr int kStageISO = 9;      // from startWriteISO until the ISO write ends
    static constexpr int kStageISODone = 10; // the ISO write has ended

    // Stream codes of addMenuVOB and addTitleVOB.
    static constexpr int kFormatNTSC = 0; // any other format is PAL
    static constexpr int kFormatPAL = 1;
    static constexpr int kRatio16x9 = 3;
    static constexpr int kSize720 = 0;
    static constexpr int kAudioAC3 = 0;
    static constexpr int kAudioMPEG = 3;
    static constexpr int kAudioNone = 10; // the VOB has no audio stream
    static constexpr int kSampleRate48k = 0;

    // The delegate is not owned and may be null; it must outlive the facade.
    explicit MarlDVD(MarlDVDDelegate* delegate);
    // Stops a running ISO write as cancel does, and waits for any write to end.
    ~MarlDVD();
    MarlDVD(const MarlDVD&) = delete;
    MarlDVD& operator=(const MarlDVD&) = delete;

    // The disc starts with title 1 instead of the menu.
    void setAutoStart(bool on);

    // Title sets are added in order from 1, each set's menu before its title; the title index
    // is always 1. A path names an MPEG-2 program stream with navigation packs.
    void addMenuVOB(const std::string& path, int vts, int format, int ratio, int size, int audioCodec,
                    int sampleRate);
    void addTitleVOB(const std::string& path, int vts, int index, int format, int ratio, int size,
                     int audioCodec, int sampleRate);

    // A button on the menu of title set vts that plays title set playVTS; the rectangle is cut
    // to the frame. Returns the button's number, counted from 1. Its neighbours are button 1
    // until setButtonJoins. The play index and the attributes are not used.
    int addMenuButton(const MarlRect& rect, int vts, int playVTS, int playIndex,
                      const std::map<std::string, std::string>* attributes = nullptr);
    // The buttons (numbers from 1) that up, down, left and right move to from button.
    void setButtonJoins(int vts, int button, int up, int down, int left, int right);

    // The highlight image inside rect as the menu's sub-pictures, wide and letterbox. Pixels
    // with alpha 0 are transparent; the rest are sorted by their red and green into green
    // (value 1), black (2) and red (3), each shown with the palette entries of its value.
    void addMenuSubPicture(const MarlImage& image, const MarlRect& rect, int vts, const ColourTable& colours,
                           const Alphas& alphas);
    // A solid rectangle as the menu's sub-picture.
    void addMenuSubPicture(const MarlRect& rect, int vts, const ColourTable& colours, const Alphas& alphas);
    // 0x00YYCrCb of a colour, each component times 255 truncated.
    static uint32_t rgb2yuv(const MarlColour& colour);

    // Keeps letters, digits, blank and , . - _ + = ( ) [ ] : ? of the name; with no letter or
    // digit among them the name is "Tavlo", as it is when none is set.
    void setVolumeName(const std::string& name);
    static std::string filterVolumeName(const std::string& name);

    // Writes AUDIO_TS and VIDEO_TS into the folder (which must not hold them yet) on a thread of
    // the facade, then calls finishedWrite. Returns at once; a write still running is waited
    // for first. The content must not change while a write runs.
    void startWriteDVD(const std::string& folder);
    // Has mkisofs make a DVD-Video image of the folder, then calls finishedISO.
    void startWriteISO(const std::string& isoPath, const std::string& root);
    // Stage 0 before an ISO write, 9 during it with the tool's progress, 10 and 1.0 after it.
    void getWriteStage(int& stage, double& progress);
    // Stops a running mkisofs; a DVD folder write is not interrupted.
    void cancel();

    // The whole current log text.
    std::string logs() const;
    // The log text kept after the last successful DVD write.
    std::string result() const;
    // What mkisofs answers to "-dvd-video" alone, showing that it can be run.
    std::string testMKISOFS();

    // Diagnostics, each on the calling thread with the log cleared first; the log text becomes
    // the result. readVOB lists the first packs of a VOB; readDVD loads the VIDEO_TS folder
    // under folder into the facade and lists its structure.
    void readVOB(const std::string& path);
    void readDVD(const std::string& folder);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
